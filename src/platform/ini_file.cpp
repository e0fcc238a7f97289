// INI reading and writing (see ini_file.h).
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/file_helpers.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <optional>

namespace ormivex {

namespace {

// The lines of the file; nothing when it exists but cannot be read (a missing file has no lines).
std::optional<QStringList> readLines(const QString& file)
{
    QString text;
    if (!loadAnsiTextFile(file, text))
        return QFile::exists(file) ? std::nullopt : std::optional<QStringList>(QStringList());
    return splitLines(text);
}

// The section name of a header line ("[Name]"), or nothing for other lines.
std::optional<QString> sectionOf(const QString& line)
{
    const QString t = Trim(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return Trim(t.mid(1, close < 0 ? -1 : close - 1));
}

// The key of a "key=value" line, or nothing for comments, blanks and lines without "=".
std::optional<QString> keyOf(const QString& line)
{
    const QString t = Trim(line);
    if (t.isEmpty() || t.startsWith(u';'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return Trim(t.left(eq));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored value of the key, or nothing when the section or the key is missing. A value enclosed in a
// matching pair of quotes loses them, as the old platform's reader did.
std::optional<QString> readValue(const QString& file, const QString& section, const QString& key)
{
    bool inSection = false;
    bool seenSection = false;
    const auto lines = readLines(file);
    if (!lines)
        return std::nullopt;
    for (const QString& line : *lines) {
        if (const auto s = sectionOf(line)) {
            if (seenSection)
                break; // only the first section of a name counts
            inSection = sameName(*s, section);
            seenSection = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const auto k = keyOf(line);
        if (!k || !sameName(*k, key))
            continue;
        QString value = Trim(line.mid(line.indexOf(u'=') + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

QString Ini_ReadText(const QString& file, const QString& section, const QString& key, const QString& def,
                     bool trimResult)
{
    const QString f = Trim(file), s = Trim(section), k = Trim(key);
    QString result = def;
    if (!f.isEmpty() && !s.isEmpty() && !k.isEmpty()) {
        if (const auto v = readValue(f, s, k))
            result = *v;
    }
    return trimResult ? Trim(result) : result;
}

int Ini_ReadInt(const QString& file, const QString& section, const QString& key, int def)
{
    const QString f = Trim(file), s = Trim(section), k = Trim(key);
    if (f.isEmpty() || s.isEmpty() || k.isEmpty())
        return def;
    const auto v = readValue(f, s, k);
    return v ? Text_ToIntDef(*v, def) : def;
}

bool Ini_ReadBool(const QString& file, const QString& section, const QString& key, bool def)
{
    return Ini_ReadInt(file, section, key, def ? 1 : 0) != 0;
}

void Ini_WriteText(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString f = Trim(file), s = Trim(section), k = Trim(key);
    if (f.isEmpty() || s.isEmpty() || k.isEmpty() || !Dir_IsWritable(f))
        return;
    // A file that exists but cannot be read is left alone rather than replaced by the one key.
    const auto read = readLines(f);
    if (!read)
        return;
    QStringList lines = *read;
    const QString written = k + u'=' + Trim(value);
    qsizetype sectionLine = -1;
    qsizetype lastEntry = -1; // the last non-blank line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (sectionLine >= 0)
                break;
            if (sameName(*name, s)) {
                sectionLine = i;
                lastEntry = i;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (const auto name = keyOf(lines[i]); name && sameName(*name, k)) {
            lines[i] = written;
            replaced = true;
            break;
        }
        if (!Trim(lines[i]).isEmpty())
            lastEntry = i;
    }
    if (!replaced) {
        if (sectionLine >= 0) {
            lines.insert(lastEntry + 1, written);
        } else {
            if (!lines.isEmpty() && !Trim(lines.back()).isEmpty())
                lines << QString();
            lines << u'[' + s + u']' << written;
        }
    }
    // A failure here (a full disk, a file that is not ours) leaves the old file as it was; writes are
    // silent, as every settings write is.
    writeFileAtomically(f, encodeAnsi(joinLines(lines)));
}

void Ini_WriteBool(const QString& file, const QString& section, const QString& key, bool value)
{
    Ini_WriteText(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Ini_WriteInt(const QString& file, const QString& section, const QString& key, int value)
{
    Ini_WriteText(file, section, key, QString::number(value));
}

} // namespace ormivex
