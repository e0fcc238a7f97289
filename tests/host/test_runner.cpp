// ormivex-run as a user calls it: options, output streams, exit statuses and the example scripts.
#include "data/fb_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace ormivex;

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

class Runner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    Result run(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess process;
        process.setProgram(QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run"));
        process.setArguments(args);
        process.start();
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    QStringList withDir(QStringList args) { return QStringList{QStringLiteral("--program-dir"), dir.path()} + args; }

    QTemporaryDir dir;
};

} // namespace

TEST_F(Runner, ChecksRunsAndReportsWithExitStatuses)
{
    const QString bad = file(QStringLiteral("bad.pas"), "begin\n  Msg_Add('a');\n     x := 1;\nend.\n");
    Result r = run(withDir({QStringLiteral("--check"), bad}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("Error in 3:7 -> Undeclared identifier: 'x'\n"));

    // The main window's path: the compile box, then the runner's own error line.
    r = run(withDir({bad}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("Ошибка компиляции Скрипта\nError in 3:7 -> Undeclared identifier: 'x'\n"));

    const QString good = file(QStringLiteral("good.pas"),
                              "begin\n  Msg_Add('one');\n  Msg_Add_Debug('dbg');\n  if Script_Mode_ItsDebug then Msg_Add('True') else Msg_Add('False');\n"
                              "  Script_Action_Result := 'ok';\nend.\n");
    r = run(withDir({QStringLiteral("--check"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Ok\n"));

    r = run(withDir({QStringLiteral("--results"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\nFalse\nScript_Result=FALSE\nScript_Error_Code=-9999\n"
                                    "Script_Error_Msg=Неизвестная ошибка (unknown error)\nScript_Action_Result=ok\n"));
    EXPECT_EQ(r.err, QString());

    r = run(withDir({QStringLiteral("--debug"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\ndbg\nTrue\n"));

    const QString raising = file(QStringLiteral("raise.pas"),
                                 "begin\n  Msg_Add('start');\n  RaiseException('Something broke');\nend.\n");
    for (const QStringList& args : {QStringList{raising}, QStringList{QStringLiteral("--debug"), raising}}) {
        r = run(withDir(args));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, QStringLiteral("start\n"));
        EXPECT_EQ(r.err, QStringLiteral("Something broke\n"));
    }
}

TEST_F(Runner, UsageAndDialogsThroughStandardStreams)
{
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--frobnicate"), QStringLiteral("x.pas")},
                                    QStringList{QStringLiteral("--check"), QStringLiteral("--debug"), QStringLiteral("x.pas")},
                                    QStringList{QStringLiteral("--program-dir")}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Usage: ormivex-run"))) << r.err.toStdString();
    }
    Result r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("--program-dir")));

    const QString ask = file(QStringLiteral("ask.js"),
                             "#language JScript\nvar s = \"old\";\nif (InputQuery(\"Caption\", \"Name?\", s)) Msg_Add(\"got \" + s);\n"
                             "s = \"keep\";\nif (!InputQuery(\"Caption\", \"Again?\", s)) Msg_Add(\"kept \" + s);\n");
    r = run(withDir({ask}), "Anna\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("got Anna\nkept keep\n"));
}

TEST_F(Runner, ExamplesRunAndKeepTheirCounter)
{
    QFile::copy(QStringLiteral(ORMIVEX_SOURCE_DIR "/examples/qxFS_LVG.txt"), dir.filePath(QStringLiteral("qxFS_LVG.txt")));
    const char* names[] = {"demo.pas", "demo.cpp", "demo.js", "demo.vb"};
    int run_number = 0;
    for (const char* name : names) {
        ++run_number;
        const Result r = run(withDir({QStringLiteral("--results"),
                                      QStringLiteral(ORMIVEX_SOURCE_DIR "/examples/") + QString::fromLatin1(name)}));
        EXPECT_EQ(r.status, 0) << name << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("1. apple\n2. pear\n3. plum\n"))) << name << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Script_Action_Result=run ") + QString::number(run_number)))
            << name << r.out.toStdString();
    }
    QFile vars(dir.filePath(QStringLiteral("qxFS_LVG.txt")));
    ASSERT_TRUE(vars.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vars.readAll().contains("Demo_RunCount=VAR\t|Integer\t|4\r\n"));
}

TEST_F(Runner, TheDatabaseOfTheProgramFolderWithTheSettingsFileCharacterSet)
{
    FbSettings settings;
    settings.databaseName = dir.filePath(QStringLiteral("ORMIVEX.FDB"));
    settings.charset = QStringLiteral("UTF8");
    FbDatabase::createDatabase(settings);
    const QString script = file(QStringLiteral("db.pas"),
                                "begin\n"
                                "  if not fbDB_Connected then Msg_Add('disconnected at start');\n"
                                "  if fbDB_Connect(True) then Msg_Add('connected');\n"
                                "  if fbDB_SQL_Exec('create table T (A varchar(10))') then Msg_Add('created');\n"
                                "  if fbDB_SQL_Exec('insert into T values (''Жук Ω'')') then Msg_Add('inserted');\n"
                                "  Msg_Add(fbTable_Field_Value_AsString_Get('T', 'A', 'A is not null'));\n"
                                "end.\n");
    // Without settings the connection uses WIN1251; the settings file names another character set.
    file(QStringLiteral("Ormivex.ini"), "[FireBird]\r\nCharSet=UTF8\r\n");
    const Result r = run(withDir({script}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "disconnected at start\nconnected\ncreated\ninserted\nЖук Ω\n") << r.err.toStdString();
}
