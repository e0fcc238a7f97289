// Atomic file replacement (see atomic_file.h).
#include "platform/atomic_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The temporary name: "." + file name + "." + six characters of mkstemp, so a left-over stays out of listings.
QByteArray temporaryTemplate(const QString& target)
{
    const QFileInfo t(target);
    return QFile::encodeName(t.absolutePath() + QLatin1String("/.") + t.fileName() + QLatin1String(".XXXXXX"));
}

bool writeAll(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int removeStaleTemporaries(const QString& target)
{
    const QFileInfo t(target);
    const QByteArray prefix = QFile::encodeName(QLatin1String(".") + t.fileName() + QLatin1String("."));
    const QByteArray folder = QFile::encodeName(t.absolutePath());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    const int dfd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const size_t len = std::strlen(e->d_name);
        if (len != size_t(prefix.size()) + 6 || std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        bool pattern = true;
        for (size_t i = size_t(prefix.size()); i < len; ++i) {
            const char c = e->d_name[i];
            pattern = pattern && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        struct stat st;
        if (!pattern || ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < kStaleTemporarySeconds)
            continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

AtomicFileWriter::AtomicFileWriter(const QString& path)
{
    QFileInfo info(path);
    target_ = path;
    if (info.isSymLink())
        target_ = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray target = QFile::encodeName(target_);
    struct stat st;
    if (::stat(target.constData(), &st) != 0) {
        // A new file: nothing to keep, the rename is always sound.
        removeStaleTemporaries(target_);
        openTemporary(nullptr);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(QStringLiteral("a folder has the name of "), EISDIR);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        // A device, a pipe or a socket: replacing it would lose what it is, so it is just written.
        fd_ = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            fail(QStringLiteral("cannot open "), errno);
            return;
        }
        state_ = State::Stream;
        return;
    }
    // A read-only file (no write bit in its mode) stays as it is, as it would for an ordinary write; the
    // rename alone would replace it even so.
    if ((st.st_mode & 0222) == 0) {
        fail(QStringLiteral("the file is read-only: "), EACCES);
        return;
    }
    removeStaleTemporaries(target_);
    if (st.st_nlink == 1 && openTemporary(&st))
        return;
    // Written in place; opened now, so a file the user may not write fails before any work. Read access
    // lets a failed write put the old bytes back.
    error_.clear();
    fd_ = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0 && errno == EACCES)
        fd_ = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        fail(QStringLiteral("cannot open "), errno);
        return;
    }
    state_ = State::InPlace;
}

bool AtomicFileWriter::openTemporary(const struct ::stat* existing)
{
    tempPath_ = temporaryTemplate(target_);
    fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail(QStringLiteral("cannot create a file in the folder of "), errno);
        tempPath_.clear();
        return false;
    }
    // The new file must keep the old one's owner, group and mode; where it cannot (another owner, a group
    // the user is not in), the rename would change them, so the file is written in place instead.
    mode_t mode = 0666 & ~currentUmask();
    if (existing) {
        mode = existing->st_mode & 07777;
        struct stat mine;
        const bool sameOwner =
            ::fstat(fd_, &mine) == 0 && mine.st_uid == existing->st_uid && mine.st_gid == existing->st_gid;
        if (!sameOwner && ::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
            abandon();
            return false;
        }
    }
    if (::fchmod(fd_, mode) != 0) {
        fail(QStringLiteral("cannot write "), errno);
        abandon();
        return false;
    }
    state_ = State::Temporary;
    return true;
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
    if (state_ == State::InPlace) {
        pending_ += data;
        return true;
    }
    if (!writeAll(fd_, data.constData(), data.size())) {
        fail(QStringLiteral("cannot write "), errno);
        abandon();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commitInPlace()
{
    // The old bytes are kept aside: a write that fails (a full disk where the file grows) puts them back
    // over the blocks the file already had, so the old file survives.
    QByteArray old;
    struct stat st;
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        old.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < old.size()) {
            const ssize_t n = ::pread(fd_, old.data() + got, size_t(old.size() - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        old.truncate(got);
    }
    const bool haveOld = old.size() == qsizetype(st.st_size);
    if (::lseek(fd_, 0, SEEK_SET) == 0 && writeAll(fd_, pending_.constData(), pending_.size())
        && ::ftruncate(fd_, pending_.size()) == 0 && ::fsync(fd_) == 0)
        return true;
    const int err = errno;
    if (haveOld && ::lseek(fd_, 0, SEEK_SET) == 0 && writeAll(fd_, old.constData(), old.size()))
        (void)!::ftruncate(fd_, old.size());
    fail(QStringLiteral("cannot write "), err);
    abandon();
    return false;
}

bool AtomicFileWriter::commit()
{
    if (fd_ < 0)
        return false;
    if (state_ == State::InPlace && !commitInPlace())
        return false;
    if (state_ == State::Temporary && ::fsync(fd_) != 0) {
        fail(QStringLiteral("cannot write "), errno);
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    const State state = state_;
    state_ = State::Failed;
    pending_.clear();
    if (::close(fd) != 0) {
        fail(QStringLiteral("cannot write "), errno);
        if (state == State::Temporary)
            ::unlink(tempPath_.constData());
        return false;
    }
    if (state != State::Temporary)
        return true;
    const QByteArray target = QFile::encodeName(target_);
    if (::rename(tempPath_.constData(), target.constData()) != 0) {
        fail(QStringLiteral("cannot replace "), errno);
        ::unlink(tempPath_.constData());
        return false;
    }
    // Make the rename itself durable.
    const QByteArray folder = QFile::encodeName(folderOf(target_));
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFileWriter::abandon()
{
    pending_.clear();
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (state_ == State::Temporary)
        ::unlink(tempPath_.constData());
    state_ = State::Failed;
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
