// ormivex-run: runs, checks or parses one script file from a terminal, without any window.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: ormivex-run [options] SCRIPT");
        return argc < 2 ? 2 : 0;
    }
    std::fputs("ormivex-run: not able to run scripts yet\n", stderr);
    return 1;
}
