// ormivex-run: runs, checks or parses one script file from a terminal, without any window.
#include "engine/ilparser.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: ormivex-run [options] SCRIPT");
        return argc < 2 ? 2 : 0;
    }
    // --syntax-tree FILE: the syntax tree as indented XML, or "Error in line:column -> message".
    if (std::strcmp(argv[1], "--syntax-tree") == 0) {
        if (argc != 3)
            return 2;
        QString output;
        const bool ok = ormivex::SyntaxTreeOfFile(QString::fromLocal8Bit(argv[2]), output);
        std::fputs((output + (output.endsWith(u'\n') ? "" : "\n")).toUtf8().constData(), stdout);
        return ok ? 0 : 1;
    }
    std::fputs("ormivex-run: not able to run scripts yet\n", stderr);
    return 1;
}
