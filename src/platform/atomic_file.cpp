// Atomic file replacement (see atomic_file.h).
#include "platform/atomic_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ormivex {

namespace {

mode_t currentUmask()
{
    const mode_t m = umask(0);
    umask(m);
    return m;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path)
{
    QFileInfo info(path);
    target_ = path;
    if (info.isSymLink())
        target_ = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QFileInfo t(target_);
    // A read-only file (no write bit in its mode) stays as it is, as it would for an ordinary write; the
    // rename alone would replace it even so.
    struct stat st;
    if (::stat(QFile::encodeName(target_).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        fail(QStringLiteral("the file is read-only: "), EACCES);
        return;
    }
    // The temporary name starts with "." so that a left-over (after a power cut) stays out of listings.
    tempPath_ = QFile::encodeName(t.absolutePath() + QLatin1String("/.") + t.fileName() + QLatin1String(".XXXXXX"));
    fd_ = mkstemp(tempPath_.data());
    if (fd_ < 0)
        fail(QStringLiteral("cannot create a file in the folder of "), errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

void AtomicFileWriter::fail(const QString& what, int err)
{
    error_ = what + target_ + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(err));
}

bool AtomicFileWriter::write(const QByteArray& data)
{
    if (fd_ < 0)
        return false;
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("cannot write "), errno);
            abandon();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0)
        return false;
    struct stat st;
    const QByteArray target = QFile::encodeName(target_);
    const mode_t mode = ::stat(target.constData(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        fail(QStringLiteral("cannot write "), errno);
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(tempPath_.constData(), target.constData()) != 0) {
        fail(QStringLiteral("cannot replace "), errno);
        ::unlink(tempPath_.constData());
        return false;
    }
    // Make the rename itself durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFileWriter::abandon()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.constData());
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    AtomicFileWriter w(path);
    const bool ok = w.write(data) && w.commit();
    if (!ok && error)
        *error = w.errorString();
    return ok;
}

} // namespace ormivex
