// The single-instance guard: a second start is refused with the message, also from another process.
#include "platform/headless_ui.h"
#include "platform/instance_guard.h"

#include <QProcess>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ormivex;

TEST(InstanceGuard, SecondStartIsRefused)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString lock = Instance_LockPath(QStringLiteral("Ormivex.exe"));
    EXPECT_EQ(lock, runtime.path() + QStringLiteral("/Ormivex.exe.lock"));

    FILE* out = std::tmpfile();
    HeadlessUi ui(nullptr, out);
    setUiServices(&ui);
    EXPECT_TRUE(Instance_Guard(true, QStringLiteral(" /opt/x/Ormivex.exe ")));
    EXPECT_FALSE(Instance_Guard(true, QStringLiteral("/elsewhere/Ormivex.exe"))); // same file name
    EXPECT_TRUE(Instance_Guard(true, QStringLiteral("/opt/x/Other.exe")));
    setUiServices(nullptr);

    // Another process sees the lock held.
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), lock, QStringLiteral("true")}), 1);
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), runtime.filePath(QStringLiteral("free.lock")),
                                                    QStringLiteral("true")}),
        0);

    std::rewind(out);
    QByteArray printed(4096, '\0');
    printed.truncate(qsizetype(std::fread(printed.data(), 1, size_t(printed.size()), out)));
    std::fclose(out);
    EXPECT_EQ(QString::fromUtf8(printed), QStringLiteral("Одна копия приложения : \"Ormivex.exe\" - уже работает\n"));
}

// The lock lives in a folder of this user only; a link or another user's file in its place, or an unsafe
// folder, is refused with a clear error instead of being used.
TEST(InstanceGuard, RefusesLinksOtherUsersFilesAndUnsafeFolders)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    FILE* out = std::tmpfile();
    HeadlessUi ui(nullptr, out);
    setUiServices(&ui);
    const QString victim = runtime.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(victim, runtime.filePath(QStringLiteral("Linked.exe.lock"))));
    EXPECT_FALSE(Instance_Guard(true, QStringLiteral("/opt/Linked.exe")));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
    if (::geteuid() == 0) {
        const QString theirs = runtime.filePath(QStringLiteral("Theirs.exe.lock"));
        QFile t(theirs);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.close();
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        EXPECT_FALSE(Instance_Guard(true, QStringLiteral("/opt/Theirs.exe")));
    }
    // A runtime folder others may write is not used: the private folder in /tmp takes its place.
    QTemporaryDir open;
    ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    const QString lock = Instance_LockPath(QStringLiteral("Shared.exe"));
    EXPECT_EQ(lock, QStringLiteral("/tmp/ormivex-%1/Shared.exe.lock").arg(::geteuid()));
    setUiServices(nullptr);
    std::rewind(out);
    QByteArray printed(4096, '\0');
    printed.truncate(qsizetype(std::fread(printed.data(), 1, size_t(printed.size()), out)));
    std::fclose(out);
    EXPECT_TRUE(QString::fromUtf8(printed).contains(QStringLiteral("Linked.exe.lock"))) << printed.constData();
}
