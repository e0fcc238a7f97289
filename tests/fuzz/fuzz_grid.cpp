// Fuzz target: the grid file reader. The input is a grid file; what was read is written as lines and read
// back, and a section of the file is extracted by the name on its first line.
#include "data/grid.h"
#include "data/grid_file.h"
#include "fuzz_common.h"

using namespace ormivex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = fuzzing::writeScratch(QStringLiteral("grid.txt"), bytes);
    ScriptGrid grid;
    try {
        if (!StrGrid_LoadFromFile(grid, file))
            return 0;
    } catch (const GridError&) {
        return 0;
    }
    QStringList lines;
    StrGrid_ToStrings(grid, lines);
    ScriptGrid back;
    try {
        (void)StrGrid_FromStrings(back, lines);
    } catch (const GridError&) {
    }
    QStringList section = QString::fromUtf8(bytes).split(u'\n');
    if (!section.isEmpty())
        (void)StrGrid_Section_Extract(section.front(), section);
    return 0;
}
