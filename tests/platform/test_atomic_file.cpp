// Whole-file replacement: the old file survives any write that does not complete, and no temporary file
// is left behind.
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
