// The single-instance guard: a second start is refused with the message, also from another process.
#include "platform/headless_ui.h"
#include "platform/instance_guard.h"

#include <QProcess>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(Instance_Guard(true, QStringLiteral("/elsewhere/Ormivex.exe")));   // same file name
    EXPECT_TRUE(Instance_Guard(true, QStringLiteral("/opt/x/Other.exe")));
    setUiServices(nullptr);

    // Another process sees the lock held.
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), lock, QStringLiteral("true")}), 1);
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"),
                                {QStringLiteral("-n"), runtime.filePath(QStringLiteral("free.lock")),
                                 QStringLiteral("true")}), 0);

    std::rewind(out);
    QByteArray printed(4096, '\0');
    printed.truncate(qsizetype(std::fread(printed.data(), 1, size_t(printed.size()), out)));
    std::fclose(out);
    EXPECT_EQ(QString::fromUtf8(printed), QStringLiteral("Одна копия приложения : \"Ormivex.exe\" - уже работает\n"));
}
