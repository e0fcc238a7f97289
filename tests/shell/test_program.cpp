// The ormivex executable as a user starts it (offscreen platform): copied alone into an empty folder it
// makes that folder its program folder; a second start ends with the single-instance message; a killed
// instance leaves no lock behind; a read-only program folder gets nothing written into it.
#include "shell_fixture.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace ormivex;
using namespace ormivex::test;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Readable by an unprivileged user too.
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup);
        runtime = tmp.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        // A private runtime folder per test, so tests that run at once never share the single-instance lock.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        program = tmp.path() + QStringLiteral("/prog/");
        QDir().mkpath(program);
        exe = program + QStringLiteral("ormivex");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex"), exe));
        QFile::setPermissions(exe, QFileDevice::Permissions(0x7555));
    }
    std::unique_ptr<QProcess> launch(const QStringList& prefix = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p->setProcessEnvironment(env);
        if (prefix.isEmpty())
            p->start(exe, {});
        else
            p->start(prefix.first(), prefix.mid(1) + QStringList{exe});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    QString ini() const { return program + QStringLiteral("Ormivex.ini"); }
    bool waitForStartupStep()
    {
        return QTest::qWaitFor([&] { return !Ini_ReadText(ini(), "ABOUT", "Date_Open", QString()).isEmpty(); }, 60000);
    }
    static void terminate(QProcess& p)
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }

    QTemporaryDir tmp;
    QString runtime, program, exe;
};

} // namespace

TEST_F(ProgramTest, CopiedAloneItMakesItsFolderTheProgramFolderAndASecondStartEnds)
{
    auto first = launch();
    ASSERT_TRUE(waitForStartupStep());
    EXPECT_TRUE(QFileInfo(program + QStringLiteral("Scripts")).isDir());
    EXPECT_EQ(Ini_ReadText(ini(), "ABOUT", "Dir_Start", QString()), program);

    auto second = launch();
    const QString message = QStringLiteral("Одна копия приложения : \"ormivex\" - уже работает");
    QByteArray said;
    const bool told = QTest::qWaitFor(
        [&] {
            said += second->readAllStandardError();
            return QString::fromUtf8(said).contains(message) || second->state() == QProcess::NotRunning;
        },
        15000);
    EXPECT_TRUE(told);
    EXPECT_TRUE(QString::fromUtf8(said).contains(message)) << said.toStdString();
    // Its box waits for a user; nobody answers it here.
    second->kill();
    second->waitForFinished(5000);
    EXPECT_EQ(first->state(), QProcess::Running) << "the running instance is not touched";

    terminate(*first);
    EXPECT_FALSE(Ini_ReadText(ini(), "ABOUT", "Date_Close", QString()).isEmpty());
    EXPECT_EQ(Ini_ReadText(ini(), "HotKeys", "Yes", QString()), u"0");
    EXPECT_TRUE(QFileInfo(program + QStringLiteral("qxFS_HotKeys.txt")).isFile());
}

TEST_F(ProgramTest, AKilledInstanceNeverBlocksTheNextStart)
{
    auto first = launch();
    ASSERT_TRUE(waitForStartupStep());
    first->kill();
    first->waitForFinished(5000);
    QFile::remove(ini());
    auto next = launch();
    ASSERT_TRUE(waitForStartupStep()) << next->readAllStandardError().toStdString();
    terminate(*next);
    EXPECT_FALSE(Ini_ReadText(ini(), "ABOUT", "Date_Close", QString()).isEmpty());
}

TEST_F(ProgramTest, AReadOnlyProgramFolderGetsNothingWritten)
{
    QStringList prefix;
    if (::geteuid() == 0)
        prefix = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups")};
    else
        QFile::setPermissions(program, QFileDevice::Permissions(0x5555));
    auto p = launch(prefix);
    // Nothing appears in the folder to wait for: give the start-up step ample time, then close.
    QTest::qWait(3000);
    ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
    terminate(*p);
    QFile::setPermissions(program, QFileDevice::Permissions(0x7755));
    EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"ormivex"});
}
