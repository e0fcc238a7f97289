// The text rules of the variables files, and saving under a lock with atomic replacement.
#include "host/variables_store.h"

#include "engine/string_list.h"
#include "platform/atomic_file.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"
#include "platform/text_helpers.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ormivex {

namespace {

bool isFieldSeparator(QChar c)
{
    return c == u'\t' || c == u'|';
}

// The first three fields of an entry value; runs of TAB and "|" separate, leading ones are skipped.
QStringList entryFields(const QString& value)
{
    QStringList fields;
    qsizetype i = 0;
    while (fields.size() < 3) {
        while (i < value.size() && isFieldSeparator(value[i]))
            ++i;
        const qsizetype start = i;
        while (i < value.size() && !isFieldSeparator(value[i]))
            ++i;
        fields << value.mid(start, i - start);
        if (i >= value.size())
            break;
    }
    while (fields.size() < 3)
        fields << QString();
    return fields;
}

// An exclusive lock on the file at a path that stays valid across atomic replacement: after locking, the
// locked file must still be the one at the path, otherwise another process replaced it meanwhile.
class FileLock {
public:
    explicit FileLock(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        for (int attempt = 0; attempt < 50; ++attempt) {
            fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return;
            while (::flock(fd_, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    release();
                    return;
                }
            }
            struct stat locked {}, current {};
            if (::fstat(fd_, &locked) == 0 && ::stat(name.constData(), &current) == 0
                && locked.st_dev == current.st_dev && locked.st_ino == current.st_ino)
                return;
            release();
        }
    }
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    void release()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
        fd_ = -1;
    }
    int fd_ = -1;
};

} // namespace

std::optional<VarEntry> readVarEntry(const QStringList& lines, int i)
{
    if (i < 0 || i >= lines.size() || !lines[i].contains(u'='))
        return std::nullopt;
    VarEntry entry;
    entry.name = Trim(listLineName(lines[i]));
    if (entry.name.isEmpty() || entry.name.startsWith(u'*'))
        return std::nullopt;
    const QString value = Trim(listValue(lines, entry.name));
    if (value.isEmpty())
        return std::nullopt;
    const QStringList fields = entryFields(value);
    entry.kind = Trim(fields[0]);
    entry.type = Trim(fields[1]);
    entry.value = fields[2];
    if (entry.type.isEmpty())
        return std::nullopt;
    return entry;
}

VarType varTypeOf(const QString& typeText)
{
    const QString t = typeText.toUpper();
    if (t == u"STRING")
        return VarType::String;
    if (t == u"BOOLEAN")
        return VarType::Boolean;
    if (t == u"INTEGER")
        return VarType::Integer;
    if (t == u"EXTENDED")
        return VarType::Extended;
    if (t == u"REAL")
        return VarType::Real;
    return VarType::Unknown;
}

bool varTextToBool(const QString& text)
{
    const QString t = Trim(text).toUpper();
    if (t.isEmpty())
        return false;
    static const QStringList yes = {QStringLiteral("Y"), QStringLiteral("YE"), QStringLiteral("YES"),
                                    QStringLiteral("TRUE"), QStringLiteral("Д"), QStringLiteral("ДА"),
                                    QStringLiteral("ИСТИНА")};
    if (yes.contains(t))
        return true;
    return varTextToInt(t) > 0;
}

int varTextToInt(const QString& text)
{
    bool ok = false;
    const int v = Trim(text).toInt(&ok, 10);
    return ok ? v : 0;
}

double varTextToFloat(const QString& text)
{
    QString t = Trim(text);
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QString varFloatToText(double value)
{
    return FloatToStr(value, formatSettings());
}

bool readVarsFile(const QString& path, QStringList& lines)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return true;
}

bool saveVarsFile(const QString& path, const QStringList& loaded, const VarValueLookup& lookup)
{
    FileLock lock(path);
    QStringList lines;
    if (!readVarsFile(path, lines))
        lines = loaded;
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VarEntry> entry = readVarEntry(lines, i);
        if (!entry || !entry->isVar())
            continue;
        const VarType type = varTypeOf(entry->type);
        QString text = entry->value;
        bool changed = false;
        if (!lookup(*entry, type, text, changed))
            continue;
        if (type == VarType::Unknown)
            text = entry->value;
        // Another process wrote a newer value while this run left the variable as it found it.
        const int loadedIndex = listIndexOfName(loaded, entry->name);
        const std::optional<VarEntry> before =
            loadedIndex < 0 ? std::nullopt : readVarEntry(loaded, loadedIndex);
        const bool fileChanged = !before || before->value != entry->value || before->type != entry->type;
        if (fileChanged && !changed)
            continue;
        const int target = listIndexOfName(lines, entry->name);
        lines[target] = entry->name + u'=' + entry->kind + QStringLiteral("\t|") + entry->type
                        + QStringLiteral("\t|") + text;
    }

    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes);
}

} // namespace ormivex
