// The text rules of the variables files, and saving under a lock with atomic replacement.
#include "host/variables_store.h"

#include "engine/string_list.h"
#include "platform/atomic_file.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <QHash>

#include <cstdio>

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
        // Each retry follows another process's completed save, so the loop ends; giving up after some
        // number of tries would save without the lock and lose that process's values.
        const QByteArray name = QFile::encodeName(path);
        for (;;) {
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

// The first line of each name (the text before "=", compared without regard to case, as the list's name
// lookup does), so finding an entry's line costs one hash look-up instead of a pass over the file.
class NameIndex {
public:
    explicit NameIndex(const QStringList& lines)
    {
        index_.reserve(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype eq = lines[i].indexOf(u'=');
            if (eq < 0)
                continue;
            const QString key = QStringView(lines[i]).left(eq).toString().toCaseFolded();
            if (!index_.contains(key))
                index_.insert(key, i);
        }
    }
    int indexOf(const QString& name) const { return index_.value(name.toCaseFolded(), -1); }

private:
    QHash<QString, int> index_;
};

// The index of the list last read entry by entry. It holds a shared copy of that list: a change to the
// caller's list detaches it, so a changed or new list never matches a stale index.
struct CachedIndex {
    QStringList list;
    std::optional<NameIndex> index;
};

const NameIndex& nameIndexOf(const QStringList& lines)
{
    thread_local CachedIndex cache;
    if (!cache.index || cache.list.constData() != lines.constData() || cache.list.size() != lines.size()) {
        cache.index.reset();
        cache.list = lines;
        cache.index.emplace(lines);
    }
    return *cache.index;
}

std::optional<VarEntry> readEntry(const QStringList& lines, const NameIndex& names, int i)
{
    if (i < 0 || i >= lines.size() || !lines[i].contains(u'='))
        return std::nullopt;
    VarEntry entry;
    entry.name = Trim(listLineName(lines[i]));
    if (entry.name.isEmpty() || entry.name.startsWith(u'*'))
        return std::nullopt;
    // The value is that of the first line of the name, as the list's Values[] gives it.
    const int first = names.indexOf(entry.name);
    const QString value = first < 0 ? QString() : Trim(lines[first].mid(lines[first].indexOf(u'=') + 1));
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

} // namespace

std::optional<VarEntry> readVarEntry(const QStringList& lines, int i)
{
    if (i < 0 || i >= lines.size())
        return std::nullopt;
    return readEntry(lines, nameIndexOf(lines), i);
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

bool saveVarsFile(const QString& path, const QStringList& loaded, const VarValueLookup& lookup, const VarsNotice& notice)
{
    const auto tell = [&](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        if (notice)
            notice(text);
    };
    FileLock lock(path);
    QStringList lines;
    if (!readVarsFile(path, lines))
        lines = loaded;
    const NameIndex loadedNames(loaded);
    const NameIndex names(lines);
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VarEntry> entry = readEntry(lines, names, i);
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
        const int loadedIndex = loadedNames.indexOf(entry->name);
        const std::optional<VarEntry> before =
            loadedIndex < 0 ? std::nullopt : readEntry(loaded, loadedNames, loadedIndex);
        const bool fileChanged = !before || before->value != entry->value || before->type != entry->type;
        if (fileChanged && !changed)
            continue;
        // Both changed it: the last writer wins, but not silently.
        if (before && fileChanged && entry->value != text)
            tell(QStringLiteral("Variable %1 in %2 was changed by another run to \"%3\"; that value is overwritten with \"%4\"")
                     .arg(entry->name, path, entry->value, text));
        const int target = names.indexOf(entry->name);
        lines[target] = entry->name + u'=' + entry->kind + QStringLiteral("\t|") + entry->type
                        + QStringLiteral("\t|") + text;
    }

    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QString error;
    if (writeFileAtomically(path, bytes, &error))
        return true;
    tell(QStringLiteral("Variables not saved: ") + error);
    return false;
}

} // namespace ormivex
