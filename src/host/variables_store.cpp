// The text rules of the variables files, and saving under a lock with atomic replacement.
#include "host/variables_store.h"

#include "engine/string_list.h"
#include "platform/atomic_file.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <QHash>

#include <cstdio>
#include <vector>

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

// Blanks as Trim counts them.
QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// The next of an entry value's fields from position i on; runs of TAB and "|" separate, leading ones are
// skipped.
QStringView nextField(QStringView value, qsizetype& i)
{
    while (i < value.size() && isFieldSeparator(value[i]))
        ++i;
    const qsizetype start = i;
    while (i < value.size() && !isFieldSeparator(value[i]))
        ++i;
    return value.mid(start, i - start);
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
            struct stat locked {
            }, current{};
            if (::fstat(fd_, &locked) == 0 && ::stat(name.constData(), &current) == 0 && locked.st_dev == current.st_dev
                && locked.st_ino == current.st_ino)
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

// A name as the lookups compare it, without regard to case. Names are nearly always ASCII, which is
// lower-cased directly; the general case folding costs far more per call.
QString foldedName(QStringView name)
{
    QString key(name.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return name.toString().toCaseFolded();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return key;
}

// The first line of each name (the text before "=", compared without regard to case, as the list's name
// lookup does), so finding an entry's line costs one hash look-up instead of a pass over the file.
class NameIndex {
public:
    explicit NameIndex(const QStringList& lines)
    {
        index_.reserve(lines.size());
        keys_.resize(size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype eq = lines[i].indexOf(u'=');
            if (eq < 0)
                continue;
            keys_[size_t(i)] = foldedName(QStringView(lines[i]).left(eq));
            if (!index_.contains(keys_[size_t(i)]))
                index_.insert(keys_[size_t(i)], i);
        }
    }
    int indexOf(QStringView name) const { return index_.value(foldedName(name), -1); }
    // The same for the name of line i as it stands (untrimmed), without folding it again.
    int indexOfLine(int i) const { return index_.value(keys_[size_t(i)], -1); }

private:
    QHash<QString, int> index_;
    std::vector<QString> keys_;
};

std::optional<VarEntry> readEntry(const QStringList& lines, const NameIndex& names, int i)
{
    if (i < 0 || i >= lines.size())
        return std::nullopt;
    const qsizetype eq = lines[i].indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QStringView untrimmed = QStringView(lines[i]).left(eq);
    const QStringView name = trimmedView(untrimmed);
    if (name.isEmpty() || name.startsWith(u'*'))
        return std::nullopt;
    // The value is that of the first line of the name, as the list's Values[] gives it.
    const int first = name.size() == untrimmed.size() ? names.indexOfLine(i) : names.indexOf(name);
    if (first < 0)
        return std::nullopt;
    const QString& line = lines[first];
    const QStringView value = trimmedView(QStringView(line).mid(line.indexOf(u'=') + 1));
    if (value.isEmpty())
        return std::nullopt;
    qsizetype at = 0;
    const QStringView kind = nextField(value, at);
    const QStringView type = trimmedView(nextField(value, at));
    if (type.isEmpty())
        return std::nullopt;
    VarEntry entry;
    entry.name = name.toString();
    entry.kind = trimmedView(kind).toString();
    entry.type = type.toString();
    entry.value = nextField(value, at).toString();
    return entry;
}

// A list read once: its name index and the entry of every line.
struct ParsedList {
    explicit ParsedList(const QStringList& lines) : names(lines)
    {
        entries.reserve(size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            entries.push_back(readEntry(lines, names, i));
    }
    NameIndex names;
    std::vector<std::optional<VarEntry>> entries;
};

// The lists last read entry by entry (a run reads the global and the group list, each several times).
// Each slot holds a shared copy of its list: a change to the caller's list detaches it, so a changed or
// new list never matches a stale slot.
const ParsedList& parsedListOf(const QStringList& lines)
{
    struct Slot {
        QStringList list;
        std::optional<ParsedList> parsed;
    };
    thread_local Slot cache[2];
    thread_local int next = 0;
    for (Slot& slot : cache)
        if (slot.parsed && slot.list.constData() == lines.constData() && slot.list.size() == lines.size())
            return *slot.parsed;
    Slot& slot = cache[next];
    next = 1 - next;
    slot.parsed.reset();
    slot.list = lines;
    slot.parsed.emplace(lines);
    return *slot.parsed;
}

} // namespace

std::optional<VarEntry> readVarEntry(const QStringList& lines, int i)
{
    if (i < 0 || i >= lines.size())
        return std::nullopt;
    return parsedListOf(lines).entries[size_t(i)];
}

VarType varTypeOf(const QString& typeText)
{
    static const struct {
        QLatin1StringView name;
        VarType type;
    } types[] = {{QLatin1StringView("STRING"), VarType::String},
                 {QLatin1StringView("BOOLEAN"), VarType::Boolean},
                 {QLatin1StringView("INTEGER"), VarType::Integer},
                 {QLatin1StringView("EXTENDED"), VarType::Extended},
                 {QLatin1StringView("REAL"), VarType::Real}};
    for (const auto& t : types)
        if (typeText.compare(t.name, Qt::CaseInsensitive) == 0)
            return t.type;
    return VarType::Unknown;
}

QString varNameKey(QStringView name)
{
    return foldedName(name);
}

bool varTextToBool(const QString& text)
{
    const QString t = Trim(text).toUpper();
    if (t.isEmpty())
        return false;
    static const QStringList yes = {QStringLiteral("Y"),     QStringLiteral("YE"), QStringLiteral("YES"),
                                    QStringLiteral("TRUE"),  QStringLiteral("Д"),  QStringLiteral("ДА"),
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
    // Our own saves carry a byte-order mark; a file without one may come from the old system (Windows-1251).
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    else
        text = decodeAnsi(bytes);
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

namespace {

// Whether the line reads name=KIND<TAB>|Type<TAB>|text already, as a save would write it.
bool isEntryLine(QStringView line, const VarEntry& entry, const QString& text)
{
    const QStringView parts[] = {entry.name, u"=", entry.kind, u"\t|", entry.type, u"\t|", text};
    qsizetype at = 0;
    for (const QStringView part : parts) {
        if (at + part.size() > line.size() || line.sliced(at, part.size()) != part)
            return false;
        at += part.size();
    }
    return at == line.size();
}

} // namespace

bool saveVarsFile(const QString& path, const QStringList& loaded, const VarValueLookup& lookup,
                  const VarsNotice& notice)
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
    const ParsedList& before = parsedListOf(loaded);
    // Nearly always no other run wrote the file since this one read it: then the list read at the start
    // is parsed already (sharing it also lets a changed line detach from it).
    std::optional<ParsedList> reparsed;
    if (lines == loaded)
        lines = loaded;
    else
        reparsed.emplace(lines);
    const ParsedList& current = reparsed ? *reparsed : before;
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VarEntry>& entry = current.entries[size_t(i)];
        if (!entry || !entry->isVar())
            continue;
        // A later line of a name reads and writes the first line of it, which is done already.
        const int target = current.names.indexOf(entry->name);
        if (target != i)
            continue;
        const VarType type = varTypeOf(entry->type);
        QString text = entry->value;
        bool changed = false;
        if (!lookup(*entry, type, text, changed))
            continue;
        if (type == VarType::Unknown)
            text = entry->value;
        // Another process wrote a newer value while this run left the variable as it found it.
        const int loadedIndex = before.names.indexOf(entry->name);
        const std::optional<VarEntry>* was = loadedIndex < 0 ? nullptr : &before.entries[size_t(loadedIndex)];
        const bool known = was && was->has_value();
        const bool fileChanged = !known || (*was)->value != entry->value || (*was)->type != entry->type;
        if (fileChanged && !changed)
            continue;
        // Both changed it: the last writer wins, but not silently.
        if (known && fileChanged && entry->value != text)
            tell(QStringLiteral(
                     "Variable %1 in %2 was changed by another run to \"%3\"; that value is overwritten with \"%4\"")
                     .arg(entry->name, path, entry->value, text));
        if (!isEntryLine(lines[target], *entry, text))
            lines[target] =
                entry->name + u'=' + entry->kind + QStringLiteral("\t|") + entry->type + QStringLiteral("\t|") + text;
    }

    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString all;
    all.reserve(size);
    for (const QString& line : lines) {
        all += line;
        all += QLatin1StringView("\r\n");
    }
    const QByteArray bytes = "\xEF\xBB\xBF" + all.toUtf8();
    QString error;
    if (writeFileAtomically(path, bytes, &error))
        return true;
    tell(QStringLiteral("Variables not saved: ") + error);
    return false;
}

} // namespace ormivex
