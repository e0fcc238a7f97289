// Folder, file-name and document helpers (see file_helpers.h).
#include "platform/file_helpers.h"

#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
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
    return Dir_WithSlash(result);
}

bool Dir_IsWritable(const QString& path)
{
    QString folder = File_FolderPart(Trim(path));
    if (folder.isEmpty())
        return false;
    folder = Dir_DeepestExisting(folder);
    if (folder.isEmpty())
        return false;
    const QByteArray probe = QFile::encodeName(FileName_Unique(folder + Dir_ProbeName()));
    // O_EXCL: the probe never opens a file that someone else created meanwhile.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

bool Dir_Force(const QString& path, bool probeFirst)
{
    const QString p = Trim(path);
    if (p.isEmpty())
        return false;
    if (probeFirst && !Dir_IsWritable(p))
        return false;
    const QString folder = Dir_WithSlash(p);
    QDir().mkpath(folder);
    return isFolder(folder);
}

QString File_FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool File_NameTaken(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString FileName_Unique(const QString& fullName)
{
    const QString name = Trim(fullName);
    const QString folder = File_FolderPart(name);
    const QString file = name.mid(folder.size());
    if (file.isEmpty())
        return name;
    if (!File_NameTaken(name))
        return name;
    // The extension starts at the last "." of the file name, as the old platform split names.
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString base = dot < 0 ? file : file.left(dot);
    const QString ext = dot < 0 ? QString() : file.mid(dot);
    for (int n = 1; n <= 999999; ++n) {
        const QString candidate = folder + base + u'-' + QString::number(n) + ext;
        if (!File_NameTaken(candidate))
            return candidate;
    }
    return name;
}

QString FileName_Sanitize(const QString& text, const QString& chars, QChar replacement)
{
    QString result = Trim(text);
    const QString set = chars.isEmpty() ? QStringLiteral(":\\/?*") : chars;
    for (QChar& c : result) {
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
    if (QFileInfo::exists(p) && ui.openDocument(p))
        return true;
    if (showErrors)
        ui.messageBox(QStringLiteral("Ошибка при открытии документа : ") + p);
    return false;
}

} // namespace ormivex
