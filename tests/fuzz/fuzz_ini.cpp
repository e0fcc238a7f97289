// Fuzz target: the settings (INI) file reader and writer. The input is the file; a section, key and value
// taken from its first line are read, then written and read back: a value that the format can hold must
// come back as written (trimmed).
#include "fuzz_common.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::Input in(data, size);
    const QString section = in.text('\n').left(40);
    const QString key = in.text('\n').left(40);
    const QString value = in.text('\n').left(80);
    const QString file = fuzzing::writeScratch(QStringLiteral("settings.ini"),
                                               QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)ormivex::Ini_ReadText(file, section, key, QStringLiteral("def"));
    (void)ormivex::Ini_ReadText(file, section, key, QStringLiteral(" def "), false);
    (void)ormivex::Ini_ReadInt(file, section, key, -1);
    (void)ormivex::Ini_ReadBool(file, section, key, true);

    auto plain = [](const QString& s, const char* forbidden) {
        for (QChar c : s)
            if (c.unicode() < 32 || c.unicode() == 0x7F || c.isSurrogate() || c.unicode() == 0xFFFD
                || std::strchr(forbidden, char(c.unicode() < 128 ? c.unicode() : 'a')))
                return false;
        return true;
    };
    ormivex::Ini_WriteText(file, section, key, value);
    const QString s = section.trimmed(), k = key.trimmed(), v = value.trimmed();
    const bool quoted = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    if (!s.isEmpty() && !k.isEmpty() && plain(s, "[]") && plain(k, "=[;") && plain(v, "") && !quoted) {
        const QString back = ormivex::Ini_ReadText(file, s, k, QStringLiteral("\x01missing"));
        if (back != v)
            std::abort();
    }
    return 0;
}
