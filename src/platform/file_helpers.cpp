// Folder, file-name and document helpers (see file_helpers.h).
#include "platform/file_helpers.h"

#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ormivex {

const QString& FileName_NewNameChars()
{
    static const QString chars = QStringLiteral(":;,\\/?*.\"+{}<>`\u2116'");
    return chars;
}

const QString& Dir_ProbeName()
{
    static const QString name = QStringLiteral("~!789!~.~~~");
    return name;
}

namespace {

// Uses stat, which follows symbolic links, so a link to a folder counts as a folder; any stat
// failure, whether the path is missing or cannot be searched, gives false.
bool isFolder(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool Dir_Exists(const QString& path)
{
    const QString p = Trim(path);
    return !p.isEmpty() && isFolder(p);
}

QString Dir_WithSlash(const QString& path)
{
    QString p = Trim(path);
    if (!p.isEmpty() && !p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString Dir_DeepestExisting(const QString& path)
{
    const QString p = Dir_WithSlash(path);
    if (p.isEmpty())
        return QString();
    if (isFolder(p))
        return p;
    // An absolute path starts the walk from "/"; a relative one starts from nothing and is
    // resolved against the working folder. Example: for "/a/b/c" where only "/a" exists, the
    // candidates are "/a/" (kept) and "/a/b/" (stops the walk), so the result is "/a/".
    QString result = p.startsWith(u'/') ? QStringLiteral("/") : QString();
    if (!result.isEmpty() && !isFolder(result))
        return QString();
    const QStringList parts = p.split(u'/');
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        const QString candidate = result + part + u'/';
        if (!isFolder(candidate))
            break;
        result = candidate;
    }
    // An empty result stays empty; a non-empty one already ends in "/".
    return Dir_WithSlash(result);
}

bool Dir_IsWritable(const QString& path)
{
    // Only the folder part is probed, so "/a/b" probes "/a/" and a path without any "/" is
    // unwritable. A folder itself must be passed with its trailing "/".
    QString folder = File_FolderPart(Trim(path));
    if (folder.isEmpty())
        return false;
    folder = Dir_DeepestExisting(folder);
    if (folder.isEmpty())
        return false;
    // O_EXCL: the probe never opens a file that someone else created meanwhile. A name taken between the
    // choice and the open (another process probing the same folder) is no answer: the next free name is
    // tried, so a writable folder never reads as unwritable.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // FileName_Unique only checks with lstat, so the chosen name can still be taken before the
        // open; O_EXCL turns that race into EEXIST.
        const QByteArray probe = QFile::encodeName(FileName_Unique(folder + Dir_ProbeName()));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Any other error, such as EACCES or EROFS, means the folder is not writable. The 1000
            // attempts bound the loop when names keep being taken.
            if (errno == EEXIST || errno == EINTR)
                continue;
            return false;
        }
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    return false;
}

bool Dir_Force(const QString& path, bool probeFirst)
{
    const QString p = Trim(path);
    if (p.isEmpty())
        return false;
    if (probeFirst && !Dir_IsWritable(p))
        return false;
    const QString folder = Dir_WithSlash(p);
    // The mkpath result is ignored; success is judged by the folder existing afterwards, so a
    // folder that was already there also gives true.
    QDir().mkpath(folder);
    return isFolder(folder);
}

bool Dir_IsPrivate(const QString& path, QString* error)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    QString why;
    // lstat examines a link itself rather than its target, so a link is reported instead of being
    // followed.
    if (::lstat(p.constData(), &st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISLNK(st.st_mode))
        why = QStringLiteral("it is a symbolic link");
    else if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("it is not a folder");
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("it belongs to another user");
    else if (st.st_mode & 0077)
        why = QStringLiteral("other users may use it");
    if (why.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Unsafe private folder %1: %2").arg(path, why);
    return false;
}

QString Dir_PrivateRuntime(const QString& name, QString* error)
{
    QString base;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is absolute and passes the same privacy check;
    // otherwise a per-user folder under /tmp keyed by the effective uid is used.
    if (!runtime.isEmpty() && runtime.startsWith(u'/') && Dir_IsPrivate(runtime))
        base = runtime;
    else
        base = QStringLiteral("/tmp/ormivex-%1").arg(::geteuid());
    QStringList folders{base};
    // The base comes first so that the parent is created and checked before the named folder
    // inside it.
    if (!name.isEmpty())
        folders << base + u'/' + name;
    for (const QString& folder : folders) {
        // mkdir never follows a link and fails on anything that exists; what exists must then pass the check.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("Cannot create the private folder %1: %2")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return QString();
        }
        if (!Dir_IsPrivate(folder, error))
            return QString();
    }
    // This is the named folder, or the base when name is empty.
    return folders.last() + u'/';
}

QString File_FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool File_NameTaken(const QString& path)
{
    struct stat st;
    // Because lstat is used, a dangling link still counts as taken.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString FileName_Unique(const QString& fullName)
{
    const QString name = Trim(fullName);
    const QString folder = File_FolderPart(name);
    const QString file = name.mid(folder.size());
    // A name ending in "/" has no file part and is returned unchanged.
    if (file.isEmpty())
        return name;
    if (!File_NameTaken(name))
        return name;
    // The extension starts at the last "." of the file name, as the old platform split names.
    const qsizetype dot = file.lastIndexOf(u'.');
    // Example: a taken "/x/report.tar.gz" gives "/x/report.tar-1.gz", and ".hidden" gives
    // "-1.hidden", because the base before its only dot is empty.
    const QString base = dot < 0 ? file : file.left(dot);
    const QString ext = dot < 0 ? QString() : file.mid(dot);
    for (int n = 1; n <= 999999; ++n) {
        const QString candidate = folder + base + u'-' + QString::number(n) + ext;
        if (!File_NameTaken(candidate))
            return candidate;
    }
    // The loop found no free candidate, so the original name is returned.
    return name;
}

QString FileName_Sanitize(const QString& text, const QString& chars, QChar replacement)
{
    QString result = Trim(text);
    const QString set = chars.isEmpty() ? QStringLiteral(":\\/?*") : chars;
    for (QChar& c : result) {
        // Replacement is per UTF-16 unit, so the text keeps its length.
        if (set.contains(c))
            c = replacement;
    }
    return result;
}

bool Document_Open(const QString& path, bool showErrors)
{
    UiServices& ui = uiServices();
    const QString p = Trim(path);
    if (p.isEmpty()) {
        if (showErrors) {
            ui.beep();
            ui.messageDialog(QStringLiteral("НЕ указано имя файла документа"), UiServices::mtError,
                             UiServices::buttonBit(UiServices::mbOK));
        }
        return false;
    }
    // The existence check comes first, so a missing file reaches the same error message as a
    // failed open without asking the UI services.
    if (QFileInfo::exists(p) && ui.openDocument(p))
        return true;
    if (showErrors)
        ui.messageBox(QStringLiteral("Ошибка при открытии документа : ") + p);
    return false;
}

} // namespace ormivex
