// Files and folders over POSIX: directory entries come from readdir (the entry type spares a stat per
// entry), so listing a folder of many thousands of files costs one pass.
#include "library/files.h"

#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "library/file_dialogs.h"
#include "platform/file_helpers.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ormivex {

namespace {

QString withSlash(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool statPath(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0;
}

bool isFolder(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

// The trimmed folder name with a trailing slash when it names an existing folder, else the empty text.
QString existingFolder(const QString& dir)
{
    const QString trimmed = Trim(dir);
    if (trimmed.isEmpty())
        return QString();
    const QString folder = withSlash(trimmed);
    return isFolder(folder) ? folder : QString();
}

bool modeIsReadOnly(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

enum class EntryKind { File, Folder };

// The device and inode of a folder, to notice a folder reached twice.
using FolderId = QPair<quint64, quint64>;

// Calls f(name, kind, dirFd) for every entry of the folder except "." and "..". A link is judged by
// what it points to; a dangling link is a file entry. False when the folder cannot be opened.
template <class F>
bool forEachEntry(const QString& folder, F&& f, FolderId* id = nullptr)
{
    DIR* d = ::opendir(nativePath(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!d)
        return false;
    const int fd = ::dirfd(d);
    if (id) {
        struct stat st;
        *id = ::fstat(fd, &st) == 0 ? FolderId(st.st_dev, st.st_ino) : FolderId(0, 0);
    }
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        EntryKind kind = EntryKind::File;
        if (e->d_type == DT_DIR) {
            kind = EntryKind::Folder;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode))
                kind = EntryKind::Folder;
        }
        f(QFile::decodeName(n), kind, fd);
    }
    ::closedir(d);
    return true;
}

// Upper-cases one code unit run for the case-blind mask test.
QString maskKey(QStringView s)
{
    return s.toString().toCaseFolded();
}

// Glob test with `*` and `?` over case-folded texts; `?` takes exactly one code unit.
bool globMatch(QStringView mask, QStringView name)
{
    qsizetype m = 0, n = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || (mask[m] != u'*' && mask[m] == name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool matchesAll(QStringView mask)
{
    return mask == u"*.*" || mask == u"*";
}

// One compiled mask, so that a listing folds the mask once.
class FileMask {
public:
    explicit FileMask(QStringView mask) : all_(matchesAll(mask)), key_(maskKey(mask)) {}
    bool matches(const QString& name) const { return all_ || globMatch(key_, name.toCaseFolded()); }

private:
    bool all_;
    QString key_;
};

QString namePart(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Copies the bytes of one open file into another.
bool copyBytes(int from, int to)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break; // not supported here: fall back to plain reads and writes
        }
    }
    if (::lseek(from, 0, SEEK_SET) < 0 || ::ftruncate(to, 0) != 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return false;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

bool fileMaskMatches(QStringView mask, QStringView name)
{
    return FileMask(mask).matches(name.toString());
}

QString pathFolderPart(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

void sortPathTexts(QStringList& lines)
{
    struct Keyed {
        QString key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString key = lines.at(i).toUpper();
        for (QChar& c : key) {
            if (c == u'/')
                c = u'\\';
        }
        keyed.push_back({std::move(key), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return QStringView(a.key).compare(QStringView(b.key), Qt::CaseSensitive) < 0;
    });
    QStringList sorted;
    sorted.reserve(lines.size());
    for (const Keyed& k : keyed)
        sorted.append(lines.at(k.index));
    lines = std::move(sorted);
}

bool fileIsReadOnly(const QString& fn)
{
    struct stat st;
    return statPath(fn, st) && modeIsReadOnly(st.st_mode);
}

bool Dir_Exist(const QString& sDir)
{
    return Dir_Exists(Trim(sDir));
}

bool Dir_Create(const QString& sDir, bool yesControl)
{
    return Dir_Force(Trim(sDir), yesControl);
}

bool File_Exist(const QString& fn)
{
    struct stat st;
    return statPath(Trim(fn), st) && !S_ISDIR(st.st_mode);
}

bool File_Delete(const QString& fn)
{
    const QString name = Trim(fn);
    struct stat st;
    if (!statPath(name, st) || S_ISDIR(st.st_mode) || modeIsReadOnly(st.st_mode))
        return false;
    return ::unlink(nativePath(name).constData()) == 0;
}

int Files_Delete(const QString& mask)
{
    const QString m = Trim(mask);
    const QString folder = pathFolderPart(m);
    const QString pattern = namePart(m);
    if (pattern.isEmpty())
        return 0;
    const FileMask fileMask(pattern);
    QStringList matched;
    forEachEntry(folder, [&](const QString& name, EntryKind kind, int) {
        if (kind == EntryKind::File && fileMask.matches(name))
            matched.append(name);
    });
    int deleted = 0;
    for (const QString& name : matched) {
        if (File_Delete(folder + name))
            ++deleted;
    }
    return deleted;
}

// Copies the source's bytes over an existing target from its start (a device or a pipe is just written,
// a regular file is cut to the new length afterwards), for targets that a rename would change.
static bool copyInPlace(int src, const QByteArray& target)
{
    const int dst = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (dst < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(dst, &st) == 0 && ::lseek(src, 0, SEEK_SET) == 0;
    off_t total = 0;
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = ::read(src, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(dst, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
        total += n;
    }
    if (ok && S_ISREG(st.st_mode))
        ok = ::ftruncate(dst, total) == 0 && ::fsync(dst) == 0;
    return (::close(dst) == 0) && ok;
}

bool File_Copy(const QString& fnFrom, const QString& fnTo, bool yesRewrite)
{
    const QString from = Trim(fnFrom);
    const QString to = Trim(fnTo);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return false;
    const int src = ::open(nativePath(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (src < 0)
        return false;
    struct stat srcSt;
    bool ok = ::fstat(src, &srcSt) == 0 && S_ISREG(srcSt.st_mode);

    // Only the same file refuses (same device and inode; a.txt and A.TXT are two files here).
    struct stat dstSt;
    const bool targetExists = ok && ::stat(nativePath(to).constData(), &dstSt) == 0;
    if (targetExists) {
        const bool sameFile = (dstSt.st_dev == srcSt.st_dev && dstSt.st_ino == srcSt.st_ino);
        // An existing target stays unless rewriting is asked for and it is a writable file.
        if (sameFile || !yesRewrite || S_ISDIR(dstSt.st_mode) || modeIsReadOnly(dstSt.st_mode))
            ok = false;
    }
    // A rename would turn a device or pipe into a file and detach other links: those are written in place.
    bool inPlace = ok && targetExists && (!S_ISREG(dstSt.st_mode) || dstSt.st_nlink > 1);

    // Written beside the target under a hidden temporary name, then moved into place whole.
    QByteArray tmp;
    int dst = -1;
    if (ok && !inPlace) {
        const QString folder = pathFolderPart(to);
        tmp = nativePath(folder + QStringLiteral(".~copy-") + namePart(to)) + ".XXXXXX";
        dst = ::mkostemp(tmp.data(), O_CLOEXEC);
        if (dst < 0) {
            tmp.clear(); // nothing was created under the template's name
            // A folder the user may not write: an existing file is still written as an ordinary copy would.
            inPlace = targetExists;
            ok = inPlace;
        } else if (targetExists) {
            // The copy keeps the replaced file's owner; where it cannot, the file is written in place.
            struct stat mine;
            if (::fstat(dst, &mine) == 0 && (mine.st_uid != dstSt.st_uid || mine.st_gid != dstSt.st_gid)
                && ::fchown(dst, dstSt.st_uid, dstSt.st_gid) != 0) {
                ::close(dst);
                dst = -1;
                ::unlink(tmp.constData());
                tmp.clear();
                inPlace = true;
            }
        }
    }
    if (ok && inPlace) {
        ok = copyInPlace(src, nativePath(to));
        ::close(src);
        return ok;
    }
    if (ok) {
        ok = copyBytes(src, dst);
        ::fchmod(dst, srcSt.st_mode & 0777);
        const struct timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
        ::futimens(dst, times);
        ok = (::fsync(dst) == 0) && ok;
        ok = (::close(dst) == 0) && ok;
        dst = -1;
    }
    if (ok) {
        const QByteArray target = nativePath(to);
        if (yesRewrite) {
            ok = ::rename(tmp.constData(), target.constData()) == 0;
            if (ok)
                tmp.clear();
        } else {
            // link() refuses an existing target, so a file that appeared meanwhile is not replaced; where
            // the file system has no links, the target is checked and the file moved.
            ok = ::link(tmp.constData(), target.constData()) == 0;
            if (!ok && errno != EEXIST && ::access(target.constData(), F_OK) != 0) {
                ok = ::rename(tmp.constData(), target.constData()) == 0;
                if (ok)
                    tmp.clear();
            }
        }
    }
    if (dst >= 0)
        ::close(dst);
    if (!tmp.isEmpty())
        ::unlink(tmp.constData());
    ::close(src);
    return ok;
}

int Files_Copy(const QString& fullNameMaskFrom, const QString& dirTo, bool yesRewrite)
{
    const QString m = Trim(fullNameMaskFrom);
    const QString sourceFolder = pathFolderPart(m);
    const QString targetFolder = pathFolderPart(Trim(dirTo));
    const QString pattern = namePart(m);
    if (pattern.isEmpty())
        return 0;
    const FileMask fileMask(pattern);
    QStringList matched;
    forEachEntry(sourceFolder, [&](const QString& name, EntryKind kind, int) {
        if (kind == EntryKind::File && !name.startsWith(u'.') && fileMask.matches(name))
            matched.append(name);
    });
    int copied = 0;
    for (const QString& name : matched) {
        if (File_Copy(sourceFolder + name, targetFolder + name, yesRewrite))
            ++copied;
    }
    return copied;
}

QStringList filesListGet(const QString& dir, const QString& mask, bool fileNamesOnly, const PumpMessages& pump)
{
    QStringList result;
    const QString folder = existingFolder(dir);
    if (folder.isEmpty())
        return result;
    QString pattern = Trim(namePart(Trim(mask)));
    if (pattern.isEmpty())
        pattern = QStringLiteral("*.*");
    const FileMask fileMask(pattern);
    forEachEntry(folder, [&](const QString& name, EntryKind kind, int) {
        if (kind == EntryKind::File && fileMask.matches(name))
            result.append(fileNamesOnly ? name : folder + name);
        if (pump)
            pump();
    });
    return result;
}

namespace {

// The sub-folders of an existing folder (ending in "/") whose name does not begin with ".".
bool listFolders(const QString& folder, bool fullName, const PumpMessages& pump, QStringList& out,
                 FolderId* id = nullptr)
{
    return forEachEntry(
        folder,
        [&](const QString& name, EntryKind kind, int) {
            if (kind == EntryKind::Folder && !name.startsWith(u'.'))
                out.append(fullName ? folder + name : name);
            if (pump)
                pump();
        },
        id);
}

} // namespace

QStringList dirsListGet(const QString& dir, bool fullName, bool sort, const PumpMessages& pump, bool* ok)
{
    QStringList result;
    const QString folder = existingFolder(dir);
    if (ok)
        *ok = false;
    if (folder.isEmpty())
        return result;
    const bool listed = listFolders(folder, fullName, pump, result);
    if (ok)
        *ok = listed;
    if (sort)
        sortPathTexts(result);
    return result;
}

QStringList dirsTreeGet(const QString& dir, bool withoutStartDir, bool levels, bool fullName, const PumpMessages& pump)
{
    QStringList result;
    const QString start = existingFolder(dir);
    if (start.isEmpty())
        return result;

    // The walk runs over a list that grows as it goes; each folder is listed by its full path. A folder
    // reached again through a link is not listed twice, so a link to an ancestor cannot loop.
    struct Line {
        QString path;
        int level;
    };
    std::vector<Line> lines{{start, 0}};
    QHash<QString, size_t> indexOf;
    QSet<FolderId> seen;
    QStringList subs;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString folder = withSlash(lines[i].path);
        const int level = lines[i].level;
        subs.clear();
        FolderId id;
        if (listFolders(folder, true, pump, subs, &id) && !seen.contains(id)) {
            seen.insert(id);
            for (const QString& sub : std::as_const(subs)) {
                if (levels) {
                    const auto found = indexOf.constFind(sub);
                    if (found != indexOf.constEnd()) {
                        lines[*found].level = level + 1;
                        continue;
                    }
                    indexOf.insert(sub, lines.size());
                }
                lines.push_back({sub, level + 1});
            }
        }
        if (pump)
            pump();
    }

    // Lines are cut relative to the start folder after sorting; the common prefix keeps their order.
    const bool relative = withoutStartDir || !fullName;
    result.reserve(qsizetype(lines.size()) - 1);
    for (size_t i = 1; i < lines.size(); ++i)
        result.append(levels ? lines[i].path + u'=' + QString::number(lines[i].level) : lines[i].path);
    sortPathTexts(result);
    if (relative) {
        QStringList cut;
        cut.reserve(result.size());
        for (const QString& line : result) {
            const QString rest = Trim(line.mid(start.size()));
            if (!rest.isEmpty() && !rest.startsWith(u'='))
                cut.append(rest);
        }
        result = std::move(cut);
    }
    return result;
}

namespace {

// Puts the lines into the script's list (cleared first) and returns its line count; 0 for nil.
int fillList(TStrings* list, const QStringList& lines)
{
    if (!list)
        return 0;
    list->clear();
    for (const QString& line : lines)
        list->add(line);
    return list->count();
}

void pumpMessages()
{
    uiServices().processEvents();
}

} // namespace

void registerFileFunctions(FunctionTable& table)
{
    const QString fn = QStringLiteral("function");
    const QString boolean = QStringLiteral("boolean");
    const QString integer = QStringLiteral("integer");

    table.addAliases(fn, boolean, QStringLiteral("sDir:string"), QStringLiteral("Каталог_Существует;Dir_Exist"),
                     [](CallContext& c) { c.setResult(Dir_Exist(c.text(0))); });
    table.addAliases(fn, boolean, QStringLiteral("sDir:string;YesControl:boolean=true"),
                     QStringLiteral("Каталог_Создать;Dir_Create"),
                     [](CallContext& c) { c.setResult(Dir_Create(c.text(0), c.boolean(1))); });
    table.addAliases(fn, QStringLiteral("string"), QStringLiteral("sDir:string='';sCaption:string='';sHead:string=''"),
                     QStringLiteral("Каталог_Выбрать;Dir_Select"),
                     [](CallContext& c) { c.setResult(Dir_Select(c.text(0), c.text(1), c.text(2))); });

    const QString dirsList =
        QStringLiteral("(sDir:string; List:TStrings; YesFullName:boolean=true; YesSort:boolean=true) : integer;");
    table.addDeclarations(
        {QStringLiteral("function Каталоги_Список_Получить") + dirsList,
         QStringLiteral("function Dirs_List_Get") + dirsList},
        [](CallContext& c) {
            TStrings* list = c.strings(1);
            if (!list)
                return c.setResult(0);
            list->clear();
            c.setResult(fillList(list, dirsListGet(c.text(0), c.boolean(2), c.boolean(3), pumpMessages)));
        },
        Pump::Yes);
    const QString dirsTree = QStringLiteral(
        "(sDir:string; List:TStrings; Yes_without_StartDir:boolean=false; Yes_LevHier_Add:boolean=false; "
        "YesFullName:boolean=true): integer;");
    table.addDeclarations(
        {QStringLiteral("function Каталоги_Дерево_Получить") + dirsTree,
         QStringLiteral("function Dirs_Tree_Get") + dirsTree},
        [](CallContext& c) {
            TStrings* list = c.strings(1);
            if (!list)
                return c.setResult(0);
            list->clear();
            c.setResult(fillList(list, dirsTreeGet(c.text(0), c.boolean(2), c.boolean(3), c.boolean(4), pumpMessages)));
        },
        Pump::Yes);
    const QString fileSelect =
        QStringLiteral("(sFileNameStart:string='';sFilter:string='';sOptions:string=''):string;");
    table.addDeclarations(
        {QStringLiteral("function Файл_Выбрать") + fileSelect, QStringLiteral("function File_Select") + fileSelect},
        [](CallContext& c) { c.setResult(File_Select(c.text(0), c.text(1), c.text(2))); });

    table.addAliases(fn, boolean, QStringLiteral("fn:string"), QStringLiteral("Файл_Существует;File_Exist;FileExists"),
                     [](CallContext& c) { c.setResult(File_Exist(c.text(0))); });
    table.addAliases(fn, integer,
                     QStringLiteral("sDir:string;List : TStrings;Mask:string='*.*';FileNamesOnly:boolean=true;"
                                    "YesProcMsg:boolean=true"),
                     QStringLiteral("Файлы_Список_Получить;Files_List_Get"), [](CallContext& c) {
                         TStrings* list = c.strings(1);
                         if (!list)
                             return c.setResult(0);
                         list->clear();
                         const PumpMessages pump = c.boolean(4) ? PumpMessages(pumpMessages) : PumpMessages();
                         c.setResult(fillList(list, filesListGet(c.text(0), c.text(2), c.boolean(3), pump)));
                     });
    table.addAliases(fn, boolean, QStringLiteral("fn:string"), QStringLiteral("Файл_Удалить;File_Delete;DeleteFile"),
                     [](CallContext& c) { c.setResult(File_Delete(c.text(0))); });
    // iFixParam is accepted and ignored.
    table.addAliases(fn, integer, QStringLiteral("Mask:string;iFixParam:integer"),
                     QStringLiteral("Файлы_Удалить;Files_Delete"),
                     [](CallContext& c) { c.setResult(Files_Delete(c.text(0))); });
    table.addAliases(fn, boolean, QStringLiteral("fnFrom:string;fnTo:string;YesRewrite:boolean=true"),
                     QStringLiteral("Файл_Копировать;File_Copy"),
                     [](CallContext& c) { c.setResult(File_Copy(c.text(0), c.text(1), c.boolean(2))); });
    table.addAliases(fn, integer,
                     QStringLiteral("iFixParam:integer;FullNameMaskFrom:string;DirTo:string;YesRewrite:boolean=true"),
                     QStringLiteral("Файлы_Копировать;Files_Copy"),
                     [](CallContext& c) { c.setResult(Files_Copy(c.text(1), c.text(2), c.boolean(3))); });
}

} // namespace ormivex
