// The program folder's database used by real ormivex-run processes: several at once, scripts that end
// the transaction themselves, and a server named by the settings instead of the folder's file.
#include "../data/fb_server.h"
#include "data/fb_database.h"
#include "host_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace ormivex;
using namespace ormivex::test;

namespace {

const QString runner = QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run");

QByteArray waitForLine(QProcess& p, const QByteArray& line, QByteArray& seen)
{
    while (!seen.contains(line + '\n') && p.waitForReadyRead(60000))
        seen += p.readAllStandardOutput();
    return seen;
}

class SharedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbSettings s;
        s.databaseName = dir.filePath(QStringLiteral("ORMIVEX.FDB"));
        FbDatabase::createDatabase(s);
        FbDatabase db;
        db.settings() = s;
        db.connect();
        db.run({QStringLiteral("create table T (WHO varchar(10))")});
    }
    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        writeBytes(path, text);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

// Two runners connected at the same time both write, and each reads the rows the other committed.
TEST_F(SharedDatabase, TwoRunnersAtOnceReadEachOthersRows)
{
    const QString first = script(QStringLiteral("first.pas"),
                                 "begin\n"
                                 "  fbDB_Connect(True);\n"
                                 "  fbDB_SQL_Exec('insert into T values (''first'')');\n"
                                 "  Msg_Add('written');\n"
                                 "  InputBox('Wait', 'Go on?', '');\n"
                                 "  Msg_Add(fbTable_Field_Value_AsString_Get('T', 'WHO', 'WHO = ''second'''));\n"
                                 "end.\n");
    const QString second = script(QStringLiteral("second.pas"),
                                  "begin\n"
                                  "  fbDB_Connect(True);\n"
                                  "  fbDB_SQL_Exec('insert into T values (''second'')');\n"
                                  "  Msg_Add(fbTable_Field_Value_AsString_Get('T', 'WHO', 'WHO = ''first'''));\n"
                                  "end.\n");
    QProcess a;
    a.start(runner, {QStringLiteral("--program-dir"), dir.path(), first});
    QByteArray outA;
    ASSERT_TRUE(waitForLine(a, "written", outA).contains("written\n")) << a.readAllStandardError().constData();
    // The first runner is still connected while the second one runs.
    QProcess b;
    b.start(runner, {QStringLiteral("--program-dir"), dir.path(), second});
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();
    EXPECT_EQ(b.readAllStandardOutput(), QByteArray("first\n"));
    EXPECT_EQ(a.state(), QProcess::Running);
    a.write("\n");
    a.closeWriteChannel();
    ASSERT_TRUE(a.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    outA += a.readAllStandardOutput();
    EXPECT_EQ(outA, QByteArray("written\nsecond\n"));
}

// A script's COMMIT and ROLLBACK texts, and a failing statement caught by the script, leave the runner
// working to the end and nothing uncommitted behind.
TEST_F(SharedDatabase, ScriptsEndingTheTransactionThemselvesDoNotCrash)
{
    const QString s = script(QStringLiteral("tx.pas"),
                             "begin\n"
                             "  fbDB_Connect(True);\n"
                             "  fbDB_SQL_Exec('insert into T values (''kept'')');\n"
                             "  try fbDB_SQL_Exec('COMMIT'); except Msg_Add('commit: ' + ExceptionMessage); end;\n"
                             "  try fbDB_SQL_Exec('ROLLBACK'); except Msg_Add('rollback: ' + ExceptionMessage); end;\n"
                             "  try fbDB_SQL_Exec('insert into NO_SUCH values (1)'); except Msg_Add('caught'); end;\n"
                             "  fbDB_SQL_Exec('insert into T values (''after'')');\n"
                             "  Msg_Add(fbTable_Field_Value_AsString_Get('T', 'count(*)', '1=1'));\n"
                             "end.\n");
    QProcess p;
    p.start(runner, {QStringLiteral("--program-dir"), dir.path(), s});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("caught\n2\n"));
}

// With the settings naming a server, the program folder needs no database file of its own: a script
// connects to the server's database and works on it.
TEST_F(FbServer, RunnerConnectsToTheServerNamedByTheSettings)
{
    const QString remote = QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(dir.filePath(QStringLiteral("TEAM.FDB")));
    FbSettings s;
    s.databaseName = remote;
    FbDatabase::createDatabase(s);
    const QString program = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    writeBytes(program + QStringLiteral("/Ormivex.ini"), "[FireBird]\r\nDatabase=" + remote.toUtf8() + "\r\n");
    const QString script = dir.filePath(QStringLiteral("team.pas"));
    writeBytes(script, "begin\n"
                       "  if not fbDB_Connect(True) then Msg_Add('not connected');\n"
                       "  fbDB_SQL_Exec('create table T (WHO varchar(10))');\n"
                       "  fbDB_SQL_Exec('insert into T values (''team'')');\n"
                       "  Msg_Add(fbTable_Field_Value_AsString_Get('T', 'WHO', '1=1'));\n"
                       "end.\n");
    QProcess p;
    p.start(runner, {QStringLiteral("--program-dir"), program, script});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("team\n"));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/ORMIVEX.FDB")));
}
