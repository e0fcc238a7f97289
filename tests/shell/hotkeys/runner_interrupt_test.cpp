// Ctrl+C in ormivex-run: the first SIGINT stops the running script (a failed run, exit status 1,
// "Script stopped" on standard error) with its finally parts run and its variables not saved; a second
// SIGINT ends the process at once.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Each test gets its own temporary directory, used as the runner's program directory, and one
// QProcess. The out member keeps all standard output read so far across calls, so the final checks
// compare the whole output.
class RunnerInterrupt : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
    // with EXPECT, and the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // The "<missing>" marker makes a deleted file compare unequal to any real content,
        // including empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void start(const QString& script)
    {
        // ORMIVEX_BINARY_DIR is joined to the rest of the path by string-literal concatenation at
        // compile time.
        runner.setProgram(QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run"));
        runner.setArguments({QStringLiteral("--program-dir"), dir.path(), script});
        runner.start();
        ASSERT_TRUE(runner.waitForStarted());
    }

    // Waits until standard output holds the text; what it read so far is kept in out.
    bool waitForOutput(const QByteArray& text)
    {
        // At most 200 rounds of up to 100 ms each, about 20 seconds in all. waitForReadyRead
        // returns early when data arrives, and the loop ends as soon as the text is seen.
        for (int i = 0; i < 200 && !out.contains(text); ++i) {
            runner.waitForReadyRead(100);
            out += runner.readAllStandardOutput();
        }
        return out.contains(text);
    }

    // The signal goes straight to the child's pid, as a terminal's Ctrl+C would deliver it. It
    // does not go through QProcess.
    void interrupt() { ::kill(pid_t(runner.processId()), SIGINT); }

    QTemporaryDir dir;
    QProcess runner;
    QByteArray out;
};

} // namespace

TEST_F(RunnerInterrupt, FirstCtrlCStopsTheScriptAsAFailedRun)
{
    // The script adds one to Counter, so a saved run would turn this 5 into 6.
    const QByteArray vars = "Counter=VAR\t|Integer\t|5\r\n";
    const QString varsFile = write(QStringLiteral("qxFS_LVG.txt"), vars);
    const QString script = write(QStringLiteral("loop.pas"), "begin\n"
                                                             "  Counter := Counter + 1;\n"
                                                             "  try\n"
                                                             "    try\n"
                                                             "      Msg_Add('looping');\n"
                                                             "      while True do ;\n"
                                                             "    except\n"
                                                             "      Msg_Add('caught');\n"
                                                             "    end;\n"
                                                             "  finally\n"
                                                             "    Msg_Add('cleanup');\n"
                                                             "  end;\n"
                                                             "end.\n");
    start(script);
    // The signal is sent only once the script is inside its endless loop.
    ASSERT_TRUE(waitForOutput("looping\n"));
    interrupt();
    ASSERT_TRUE(runner.waitForFinished(10000));
    // Output written after the last wait, such as "cleanup", is collected here before comparing.
    out += runner.readAllStandardOutput();
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 1);
    // "cleanup" is present and "caught" is absent, so the finally part ran and the except part did
    // not catch the stop.
    EXPECT_EQ(out, QByteArray("looping\ncleanup\n"));
    EXPECT_TRUE(runner.readAllStandardError().contains("Script stopped"));
    // The variables file is still byte for byte the same, so Counter's new value was not written
    // back.
    EXPECT_EQ(read(varsFile), vars);
}

TEST_F(RunnerInterrupt, SecondCtrlCEndsTheProcessAtOnce)
{
    // The finally part loops forever too, so stopping the script cannot finish it.
    const QString script = write(QStringLiteral("stubborn.pas"), "begin\n"
                                                                 "  try\n"
                                                                 "    Msg_Add('looping');\n"
                                                                 "    while True do ;\n"
                                                                 "  finally\n"
                                                                 "    Msg_Add('still looping');\n"
                                                                 "    while True do ;\n"
                                                                 "  end;\n"
                                                                 "end.\n");
    start(script);
    ASSERT_TRUE(waitForOutput("looping\n"));
    interrupt();
    // Seeing this text shows that the first SIGINT moved the script into its finally part and that
    // the process is still alive.
    ASSERT_TRUE(waitForOutput("still looping\n"));
    interrupt();
    ASSERT_TRUE(runner.waitForFinished(10000));
    // QProcess reports CrashExit when the child was ended by a signal rather than by exiting.
    EXPECT_EQ(runner.exitStatus(), QProcess::CrashExit);
}
