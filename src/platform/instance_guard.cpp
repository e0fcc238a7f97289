// The single-instance guard (see instance_guard.h).
#include "platform/instance_guard.h"

#include "platform/file_helpers.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ormivex {

QString Instance_LockPath(const QString& fileName, QString* error)
{
    const QString folder = Dir_PrivateRuntime(QString(), error);
    return folder.isEmpty() ? QString() : folder + fileName + QStringLiteral(".lock");
}

bool Instance_Guard(bool showMessages, const QString& name)
{
    QString path = Trim(name);
    if (path.isEmpty())
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    QString error;
    const QString lockPath = Instance_LockPath(fileName, &error);
    // The lock file lives in a folder of this user only; a link or another user's file in its place is
    // refused, so nobody else can hold the lock.
    int fd = -1;
    if (!lockPath.isEmpty()) {
        fd =
            ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        struct stat st;
        if (fd < 0) {
            error = QStringLiteral("Cannot open the lock file %1: %2")
                        .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            error = QStringLiteral("The lock file %1 is not this user's own file").arg(lockPath);
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        if (showMessages)
            uiServices().messageBox(QStringLiteral("Ошибка выделения памяти") + QStringLiteral("\n") + error);
        return false;
    }
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (showMessages)
            uiServices().messageBox(held ? QStringLiteral("Одна копия приложения : \"") + fileName
                                               + QStringLiteral("\" - уже работает")
                                         : QStringLiteral("Ошибка выделения памяти"));
        return false;
    }
    // The descriptor stays open on purpose: it holds the lock until the process ends.
    return true;
}

} // namespace ormivex
