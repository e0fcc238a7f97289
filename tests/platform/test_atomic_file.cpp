// Whole-file replacement: the old file survives any write that does not complete, and no temporary file
// is left behind.
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ormivex;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("vars.txt"));
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(path), 0666 & ~mask);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(path, "second, longer"));
    EXPECT_EQ(readBytes(path), QByteArray("second, longer"));
    EXPECT_EQ(modeOf(path), mode_t(0640));
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("vars.txt")});
}

TEST(AtomicFile, InterruptedWriteLeavesTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("hotkeys.txt"));
    ASSERT_TRUE(writeFileAtomically(path, "old content\r\n"));
    {
        AtomicFileWriter w(path);
        ASSERT_TRUE(w.isOpen());
        ASSERT_TRUE(w.write("new con"));
        // Interrupted here: the writer goes away without commit.
        EXPECT_EQ(readBytes(path), QByteArray("old content\r\n"));
    }
    EXPECT_EQ(readBytes(path), QByteArray("old content\r\n"));
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("hotkeys.txt")});
}

TEST(AtomicFile, FailuresSayWhyAndChangeNothing)
{
    QTemporaryDir tmp;
    QString error;
    EXPECT_FALSE(writeFileAtomically(tmp.filePath(QStringLiteral("no/such/folder.txt")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("folder.txt"))) << error.toStdString();
    // A folder in the way of the rename.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("taken")));
    error.clear();
    EXPECT_FALSE(writeFileAtomically(tmp.filePath(QStringLiteral("taken")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("taken"))).isDir());
    EXPECT_EQ(entries(tmp.path()), QStringList{QStringLiteral("taken")});
    // A read-only file is not replaced, not even by root, whom the rename would let through.
    const QString ro = tmp.filePath(QStringLiteral("frozen.ini"));
    ASSERT_TRUE(writeFileAtomically(ro, "frozen"));
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0444), 0);
    EXPECT_FALSE(writeFileAtomically(ro, "changed", &error));
    EXPECT_EQ(readBytes(ro), QByteArray("frozen"));
    EXPECT_EQ(entries(tmp.path()), (QStringList{QStringLiteral("frozen.ini"), QStringLiteral("taken")}));
}

TEST(AtomicFile, LinkKeepsPointingAtTheReplacedFile)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("real.ini"));
    const QString link = tmp.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(writeFileAtomically(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(writeFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("new"));
}

namespace {

// Runs body in a child process (as the unprivileged user 65534 when asUser) and gives its exit status;
// root's tests use it where permissions or process limits matter.
int inChild(bool asUser, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asUser
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

// Where a rename would change what the name is (a device, a file with other links, another owner's file,
// a folder the user may not write), the file is written in place and stays what it was.
TEST(AtomicFile, WritesInPlaceWhereARenameWouldChangeTheFile)
{
    QTemporaryDir tmp;
    // A hard link keeps sharing the content.
    const QString a = tmp.filePath(QStringLiteral("a.txt"));
    const QString b = tmp.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(writeFileAtomically(a, "old content that is long"));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    ASSERT_TRUE(writeFileAtomically(b, "new"));
    EXPECT_EQ(readBytes(a), QByteArray("new"));
    EXPECT_EQ(statOf(a).st_nlink, nlink_t(2));
    EXPECT_EQ(statOf(a).st_ino, statOf(b).st_ino);

    // A pipe is just written.
    const QString fifo = tmp.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray got;
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            got = f.readAll();
    });
    EXPECT_TRUE(writeFileAtomically(fifo, "through the pipe"));
    reader.join();
    EXPECT_EQ(got, QByteArray("through the pipe"));
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(entries(tmp.path()),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("pipe")}));

    if (::geteuid() != 0)
        GTEST_SKIP() << "device nodes, other owners and other users need root";
    // A device node stays a device (the null device, made here rather than touching /dev).
    const QString null = tmp.filePath(QStringLiteral("null"));
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_TRUE(writeFileAtomically(null, "discarded"));
    EXPECT_TRUE(S_ISCHR(statOf(null).st_mode));
    // Another user's file keeps its owner, group and mode.
    const QString theirs = tmp.filePath(QStringLiteral("theirs.txt"));
    ASSERT_TRUE(writeFileAtomically(theirs, "theirs"));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0604), 0);
    ASSERT_TRUE(writeFileAtomically(theirs, "changed by root"));
    EXPECT_EQ(readBytes(theirs), QByteArray("changed by root"));
    EXPECT_EQ(statOf(theirs).st_uid, uid_t(65534));
    EXPECT_EQ(statOf(theirs).st_gid, gid_t(65534));
    EXPECT_EQ(statOf(theirs).st_mode & 07777, mode_t(0604));
    // A writable file in a folder the user may not write: saved as an ordinary write would.
    const QString locked = tmp.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("locked")));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0755), 0);
    const QString shared = locked + QStringLiteral("/shared.txt");
    ASSERT_TRUE(writeFileAtomically(shared, "a long first version"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0666), 0);
    EXPECT_EQ(inChild(true, [&] { return writeFileAtomically(shared, "by the user") ? 0 : 1; }), 0);
    EXPECT_EQ(readBytes(shared), QByteArray("by the user"));
    EXPECT_EQ(statOf(shared).st_uid, uid_t(0));
    // A new file there cannot be made at all.
    EXPECT_EQ(inChild(true, [&] { return writeFileAtomically(locked + QStringLiteral("/new.txt"), "x") ? 0 : 1; }), 1);
}

// A disk that fills up during the write fails the save and keeps the old file, by either path.
TEST(AtomicFile, FullDiskKeepsTheOldFileAndFails)
{
    QTemporaryDir tmp;
    const QString single = tmp.filePath(QStringLiteral("single.txt"));
    const QString linked = tmp.filePath(QStringLiteral("linked.txt"));
    ASSERT_TRUE(writeFileAtomically(single, "good old content"));
    ASSERT_TRUE(writeFileAtomically(linked, "good old content"));
    ASSERT_EQ(
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(linked + QStringLiteral(".2")).constData()), 0);
    for (const QString& path : {single, linked}) {
        const int status = inChild(false, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            const bool ok = writeFileAtomically(path, QByteArray(100000, 'x'), &error);
            return ok ? 0 : (error.contains(QStringLiteral("cannot write")) ? 1 : 2);
        });
        EXPECT_EQ(status, 1) << path.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("good old content")) << path.toStdString();
    }
    EXPECT_EQ(entries(tmp.path()).size(), 3);
    // The null device's full twin reports every write as failed.
    QString error;
    EXPECT_FALSE(writeFileAtomically(QStringLiteral("/dev/full"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
}

TEST(AtomicFile, RemovesOnlyOurOwnStaleTemporaries)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("qxFS_LVG.txt"));
    const auto make = [&](const QString& name, int ageSeconds) {
        const QString p = tmp.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
        f.close();
        const struct timespec t[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), t, 0);
    };
    make(QStringLiteral(".qxFS_LVG.txt.a1B2c3"), kStaleTemporarySeconds + 60); // stale: removed
    make(QStringLiteral(".qxFS_LVG.txt.d4E5f6"), 10);                          // may be another run's save
    make(QStringLiteral(".qxFS_LVG.txt.keep"), kStaleTemporarySeconds + 60);   // not our pattern
    make(QStringLiteral(".other.txt.a1B2c3"), kStaleTemporarySeconds + 60);    // another file's
    ASSERT_TRUE(writeFileAtomically(path, "saved"));
    EXPECT_EQ(entries(tmp.path()),
              (QStringList{QStringLiteral(".other.txt.a1B2c3"), QStringLiteral(".qxFS_LVG.txt.d4E5f6"),
                           QStringLiteral(".qxFS_LVG.txt.keep"), QStringLiteral("qxFS_LVG.txt")}));
    if (::geteuid() != 0)
        return;
    // Another user's file of the same pattern stays.
    make(QStringLiteral(".qxFS_LVG.txt.g7H8i9"), kStaleTemporarySeconds + 60);
    ASSERT_EQ(
        ::chown(QFile::encodeName(tmp.filePath(QStringLiteral(".qxFS_LVG.txt.g7H8i9"))).constData(), 65534, 65534), 0);
    ASSERT_TRUE(writeFileAtomically(path, "saved again"));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral(".qxFS_LVG.txt.g7H8i9"))));
}
