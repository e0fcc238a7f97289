// The single-instance guard (see instance_guard.h).
#include "platform/instance_guard.h"

#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ormivex {

QString Instance_LockPath(const QString& fileName)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStringLiteral("/tmp");
    return folder + u'/' + fileName + QStringLiteral(".lock");
}

bool Instance_Guard(bool showMessages, const QString& name)
{
    QString path = Trim(name);
    if (path.isEmpty())
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    const QByteArray lock = QFile::encodeName(Instance_LockPath(fileName));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (showMessages)
            uiServices().messageBox(QStringLiteral("Ошибка выделения памяти"));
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
