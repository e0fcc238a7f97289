// Fuzz target: the variables file. The input is the file: its lines are read as entries and their values
// converted by type; then the file is saved back with every VAR entry reported as changed to its own
// value text, and read again: the entries keep their names, kinds and types.
#include "fuzz_common.h"
#include "host/variables_store.h"

using namespace ormivex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzzing::writeScratch(QStringLiteral("qxFS_LVG.txt"),
                                               QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList lines;
    readVarsFile(file, lines);
    QStringList names;
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VarEntry> e = readVarEntry(lines, i);
        if (!e)
            continue;
        names << e->name + u'|' + e->kind + u'|' + e->type;
        switch (varTypeOf(e->type)) {
        case VarType::Boolean: (void)varTextToBool(e->value); break;
        case VarType::Integer: (void)varTextToInt(e->value); break;
        case VarType::Extended:
        case VarType::Real: (void)varFloatToText(varTextToFloat(e->value)); break;
        default: break;
        }
    }
    const bool saved = saveVarsFile(file, lines, [](const VarEntry& entry, VarType, QString& text, bool& changed) {
        text = entry.value;
        changed = true;
        return true;
    });
    if (!saved)
        return 0;
    QStringList again;
    readVarsFile(file, again);
    QStringList namesAgain;
    for (int i = 0; i < again.size(); ++i)
        if (const std::optional<VarEntry> e = readVarEntry(again, i))
            namesAgain << e->name + u'|' + e->kind + u'|' + e->type;
    if (namesAgain != names)
        std::abort();
    return 0;
}
