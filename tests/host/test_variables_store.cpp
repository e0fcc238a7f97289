// The variables file under concurrent runs: real ormivex-run processes on one program folder.
#include "host_files.h"
#include "host/variables_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace ormivex;
using namespace ormivex::test;

namespace {

const QString runner = QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run");

std::unique_ptr<QProcess> startRun(const QString& programDir, const QString& script)
{
    auto p = std::make_unique<QProcess>();
    p->start(runner, {QStringLiteral("--program-dir"), programDir, script});
    return p;
}

// The value of name in the variables file.
QString storedValue(const QString& path, const QString& name)
{
    QStringList lines;
    readVarsFile(path, lines);
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VarEntry> e = readVarEntry(lines, i);
        if (e && e->name == name)
            return e->value;
    }
    return QStringLiteral("<none>");
}

} // namespace

// N runners, each adding 1 to its own variable M times, and all of them adding 1 to their own counter
// while the others save: every increment is kept.
TEST(VariablesStore, ConcurrentRunsKeepEveryIncrement)
{
    constexpr int runners = 8, increments = 5;
    QTemporaryDir dir;
    QByteArray vars("\xEF\xBB\xBF");
    for (int k = 0; k < runners; ++k)
        vars += "Count" + QByteArray::number(k) + "=VAR\t|Integer\t|0\r\n";
    const QString varsPath = dir.filePath(QStringLiteral("qxFS_LVG.txt"));
    writeBytes(varsPath, vars);
    std::vector<QString> scripts;
    for (int k = 0; k < runners; ++k) {
        scripts.push_back(dir.filePath(QStringLiteral("inc%1.pas").arg(k)));
        writeBytes(scripts.back(),
                   "begin\n  Count" + QByteArray::number(k) + " := Count" + QByteArray::number(k) + " + 1;\nend.\n");
    }
    for (int round = 0; round < increments; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int k = 0; k < runners; ++k)
            running.push_back(startRun(dir.path(), scripts[size_t(k)]));
        for (auto& p : running) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
            EXPECT_EQ(p->readAllStandardError(), QByteArray());
        }
    }
    for (int k = 0; k < runners; ++k)
        EXPECT_EQ(storedValue(varsPath, QStringLiteral("Count%1").arg(k)), QString::number(increments)) << k;
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("LVG")),
              QStringList{QStringLiteral("qxFS_LVG.txt")});
}

// Two runs that both change one variable: the later save wins, as designed, and says which value it
// overwrote, on standard error and in the message lines (printed by the runner).
TEST(VariablesStore, OverwritingAnotherRunsChangeIsReported)
{
    QTemporaryDir dir;
    const QString varsPath = dir.filePath(QStringLiteral("qxFS_LVG.txt"));
    writeBytes(varsPath, "Shared=VAR\t|Integer\t|0\r\nOther=VAR\t|String\t|a\r\n");
    const QString slow = dir.filePath(QStringLiteral("slow.pas"));
    writeBytes(slow, "begin\n  Shared := 100;\n  Msg_Add('ready');\n  InputBox('Wait', 'Go on?', '');\nend.\n");
    const QString quick = dir.filePath(QStringLiteral("quick.pas"));
    writeBytes(quick, "begin\n  Shared := 7;\n  Other := 'b';\nend.\n");

    QProcess a;
    a.start(runner, {QStringLiteral("--program-dir"), dir.path(), slow});
    ASSERT_TRUE(a.waitForStarted());
    // The slow run has loaded the file once it asks its question.
    QByteArray out;
    while (!out.contains("ready\n") && a.waitForReadyRead(60000))
        out += a.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n"));
    auto b = startRun(dir.path(), quick);
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(b->exitCode(), 0);
    EXPECT_EQ(b->readAllStandardError(), QByteArray());
    EXPECT_EQ(storedValue(varsPath, QStringLiteral("Shared")), QStringLiteral("7"));

    a.write("\n");
    a.closeWriteChannel();
    ASSERT_TRUE(a.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(a.readAllStandardError());
    out += a.readAllStandardOutput();
    const QString notice = QStringLiteral("Variable Shared in %1 was changed by another run to \"7\"; that value is "
                                          "overwritten with \"100\"")
                               .arg(varsPath);
    // The question of the slow run's input box comes first on standard error.
    EXPECT_TRUE(err.endsWith(u'\n' + notice + u'\n')) << err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(out).contains(notice)) << out.constData();
    EXPECT_EQ(storedValue(varsPath, QStringLiteral("Shared")), QStringLiteral("100"));
    // The variable only the other run changed keeps its value, without a word.
    EXPECT_EQ(storedValue(varsPath, QStringLiteral("Other")), QStringLiteral("b"));
}

// A completed run whose save fails says so instead of dropping the values silently.
TEST(VariablesStore, AFailedSaveIsReported)
{
    QTemporaryDir dir;
    const QString varsPath = dir.filePath(QStringLiteral("qxFS_LVG.txt"));
    const QByteArray comment = "# " + QByteArray(100, '-') + "\r\n";
    writeBytes(varsPath, comment + "Shared=VAR\t|Integer\t|0\r\n");
    // The disk fills up (the file-size limit of the process, with its signal ignored as a full disk
    // raises none) while the file is written.
    const QString script = dir.filePath(QStringLiteral("s.pas"));
    writeBytes(script, "begin\n  Shared := 5;\nend.\n");
    QProcess p;
    p.start(QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; exec prlimit --fsize=40 \"$@\""),
             QStringLiteral("bash"), runner, QStringLiteral("--program-dir"), dir.path(), script});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.startsWith(QStringLiteral("Variables not saved: cannot write ") + varsPath)) << err.toStdString();
    EXPECT_EQ(storedValue(varsPath, QStringLiteral("Shared")), QStringLiteral("0"));
}
