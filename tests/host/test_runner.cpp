// ormivex-run as a user calls it: options, output streams, exit statuses and the example scripts.
#include "app/function_families.h"
#include "data/fb_database.h"
#include "host/function_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace ormivex;

namespace {

// The exit code of one run, or -1 when the process did not exit normally (for example killed by a
// signal), together with its decoded standard output and error.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Each test gets a fresh temporary folder, which holds the script files and serves as the program
// folder through withDir.
class Runner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the bytes to a file in the test folder and returns its full path. A failed open is
    // recorded as a test failure, but the path is still returned.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Runs the built ormivex-run with the given arguments. inChild runs in the child process
    // before the program starts, so limits set there apply only to the child.
    Result run(const QStringList& args, const QByteArray& input = QByteArray(), const QString& workingDir = QString(),
               const std::function<void()>& inChild = {})
    {
        QProcess process;
        if (inChild)
            process.setChildProcessModifier(inChild);
        if (!workingDir.isEmpty())
            process.setWorkingDirectory(workingDir);
        process.setProgram(QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run"));
        process.setArguments(args);
        process.start();
        // The input is written and the channel closed before waiting, so a script that reads
        // standard input meets end of input instead of blocking.
        process.write(input);
        process.closeWriteChannel();
        // A run that does not finish within 60 seconds fails the test.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Points the runner at the test folder, so settings, variables files and the database are
    // looked up there.
    QStringList withDir(QStringList args) { return QStringList{QStringLiteral("--program-dir"), dir.path()} + args; }

    QTemporaryDir dir;
};

} // namespace

TEST_F(Runner, ChecksRunsAndReportsWithExitStatuses)
{
    const QString bad = file(QStringLiteral("bad.pas"), "begin\n  Msg_Add('a');\n     x := 1;\nend.\n");
    // Under --check a compile error exits with 1 and prints only "file:line:column: message" to
    // standard error.
    Result r = run(withDir({QStringLiteral("--check"), bad}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, bad + QStringLiteral(":3:7: Undeclared identifier: 'x'\n"));

    // The main window's path: the compile box, then the error with its place.
    r = run(withDir({bad}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("Ошибка компиляции Скрипта\n") + bad
                         + QStringLiteral(":3:7: Undeclared identifier: 'x'\n"));

    const QString good =
        file(QStringLiteral("good.pas"), "begin\n  Msg_Add('one');\n  Msg_Add_Debug('dbg');\n  if Script_Mode_ItsDebug "
                                         "then Msg_Add('True') else Msg_Add('False');\n"
                                         "  Script_Action_Result := 'ok';\nend.\n");
    r = run(withDir({QStringLiteral("--check"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Ok\n"));
    EXPECT_EQ(r.err, QString());

    // --results prints the messages and then the Script_ values. Script_Action_Result is the one
    // the script set; the others are left as they started. Msg_Add_Debug prints nothing outside
    // --debug, and Script_Mode_ItsDebug is false.
    r = run(withDir({QStringLiteral("--results"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\nFalse\nScript_Result=FALSE\nScript_Error_Code=-9999\n"
                                    "Script_Error_Msg=Неизвестная ошибка (unknown error)\nScript_Action_Result=ok\n"
                                    "Script_Error_Pos=\n"));
    EXPECT_EQ(r.err, QString());

    // Under --debug the debug message appears and Script_Mode_ItsDebug is true.
    r = run(withDir({QStringLiteral("--debug"), good}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\ndbg\nTrue\n"));

    // A run-time error names the file, line and column of the statement that was executing; the values
    // the script leaves stay as they are.
    const QString raising =
        file(QStringLiteral("raise.pas"),
             "begin\n  Msg_Add('start');\n  Script_Error_Msg := 'mine'; RaiseException('Something broke');\nend.\n");
    for (const QStringList& args : {QStringList{raising}, QStringList{QStringLiteral("--debug"), raising}}) {
        r = run(withDir(QStringList{QStringLiteral("--results")} + args));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, QStringLiteral("start\nScript_Result=FALSE\nScript_Error_Code=-9999\nScript_Error_Msg=mine\n"
                                        "Script_Action_Result=\nScript_Error_Pos=3:31\n"));
        EXPECT_EQ(r.err, raising + QStringLiteral(":3:31: Something broke\n"));
    }
}

TEST_F(Runner, VisualClassesCompileButWindowsNeedTheDesktopProgram)
{
    const QString script = file(QStringLiteral("form.pas"),
                                "var t: TTimer; f: TForm; sl: TStringList;\nbegin\n  sl := TStringList.Create;\n"
                                "  sl.Add('list works');\n  Msg_Add(sl[0]);\n  sl.Free;\n  f := TForm.Create(nil);\n"
                                "  Msg_Add('not reached');\nend.\n");
    // --check accepts window classes, because they compile. Only creating one at run time fails.
    Result r = run(withDir({QStringLiteral("--check"), script}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Ok\n"));
    r = run(withDir({QStringLiteral("--debug"), script}));
    // The string list works, and TForm.Create raises at 7:3, so the message after it never runs
    // and the exit status is 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringLiteral("list works\n"));
    EXPECT_EQ(r.err.toStdString(),
              (script
               + QStringLiteral(":7:3: Cannot create TForm: windows, controls and graphics objects need the "
                                "desktop program (ormivex); ormivex-run has no windows\n"))
                  .toStdString());
}

TEST_F(Runner, ErrorsInsideAnIncludedUnitNameTheUnitsFile)
{
    file(QStringLiteral("_unit.js"),
         "#language JScript\nfunction Fail(s) {\n  Msg_Add(\"in unit\");\n  RaiseException(s);\n}\n");
    file(QStringLiteral("_broken.js"), "#language JScript\nfunction Broken() {\n  x = ;\n}\n");
    const QString main =
        file(QStringLiteral("main.js"), "#language JScript\nimport \"_unit.js\";\nFail(\"from the unit\");\n");
    // Unit names are looked up from the working folder.
    Result r = run(withDir({QStringLiteral("--results"), main}), {}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("_unit.js:4:3: from the unit\n"));
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Script_Error_Pos=4:3\n"))) << r.out.toStdString();

    const QString broken = file(QStringLiteral("broken.js"), "#language JScript\nimport \"_broken.js\";\nBroken();\n");
    // A compile error inside an imported unit is also reported against the unit's file under
    // --check.
    r = run(withDir({QStringLiteral("--check"), broken}), {}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("_broken.js:3:7: Expression expected\n"));
}

TEST_F(Runner, DeepRecursionStopsWithinTheProcessStackLimit)
{
    // Each activation evaluates a long expression before its call, so a small main stack fills long before
    // the call limit: the run must end in the script error, never in a crash.
    QByteArray body = "n";
    // The body becomes "n" followed by 39 "+ n", 40 terms in all, evaluated in each call before
    // the recursive F(n + 1).
    for (int i = 0; i < 39; ++i)
        body += " + n";
    const QByteArray deepText = "#language PascalScript\nfunction F(n: Integer): Integer;\nbegin\n  Result := " + body
                                + " + F(n + 1);\nend;\nbegin\n  F(0);\nend.\n";
    const QString deep = file(QStringLiteral("deep.pas"), deepText);
    const QString shallow =
        file(QStringLiteral("shallow.pas"), "#language PascalScript\nfunction F(n: Integer): Integer;\nbegin\n"
                                            "  if n = 0 then Result := 0 else Result := 1 + F(n - 1);\nend;\n"
                                            "begin\n  Msg_Add(IntToStr(F(10)));\nend.\n");
    // Stack limits of 256 KiB, 512 KiB and unlimited. With no limit the recursion is bounded only
    // by the engine's own call limit.
    for (const rlim_t kib : {rlim_t(256), rlim_t(512), RLIM_INFINITY}) {
        const auto limitStack = [kib] {
            // Soft limit in bytes (256 << 10 gives 262144), hard limit left unlimited;
            // RLIM_INFINITY is passed through unshifted.
            const rlimit limit{kib == RLIM_INFINITY ? kib : kib << 10, RLIM_INFINITY};
            setrlimit(RLIMIT_STACK, &limit);
        };
        const Result r = run(withDir({deep}), QByteArray(), QString(), limitStack);
        EXPECT_EQ(r.status, 1) << kib;
        // The error is placed at 4:3, the Result assignment inside F.
        EXPECT_EQ(r.err.toStdString(), (deep + QStringLiteral(":4:3: Stack overflow\n")).toStdString()) << kib;
        // Ten levels of recursion must still run under every limit, printing F(10) = 10.
        const Result ok = run(withDir({shallow}), QByteArray(), QString(), limitStack);
        EXPECT_EQ(ok.status, 0) << kib;
        EXPECT_EQ(ok.out.toStdString(), "10\n") << kib;
    }
}

TEST_F(Runner, ErrorCasesAreWordedOneWayWithTheirExitStatuses)
{
    const QString missing = dir.filePath(QStringLiteral("missing.pas"));
    const QString folder = dir.filePath(QStringLiteral("folder.pas"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString nope = file(QStringLiteral("nope.pas"), "#language Nope\nx := 1;\n");
    const QString nopeText =
        nope + QStringLiteral(": Language 'Nope' not found\n") + nope
        + QStringLiteral(":1:1: note: \"Nope\" is not a language: the first line must be \"#language\" "
                         "followed by PascalScript, C++Script, JScript or BasicScript\n");
    const QString usage = QStringLiteral("Try 'ormivex-run --help' for more information.\n");
    struct Case {
        QStringList args;
        int status;
        QString err;
    };
    QList<Case> cases;
    // In every mode, including the default and --syntax-tree, a missing file and a folder exit
    // with 1 and their own one-line message.
    for (const QString& mode :
         {QString(), QStringLiteral("--check"), QStringLiteral("--debug"), QStringLiteral("--syntax-tree")}) {
        const QStringList m = mode.isEmpty() ? QStringList() : QStringList{mode};
        cases.append({m + QStringList{missing}, 1, QStringLiteral("ormivex-run: no such file: ") + missing + u'\n'});
        cases.append(
            {m + QStringList{folder}, 1, QStringLiteral("ormivex-run: ") + folder + QStringLiteral(" is a folder\n")});
    }
    // An unknown language gives an error line without a position, then a note at 1:1 that lists
    // the four languages.
    cases.append({{nope}, 1, nopeText});
    cases.append({{QStringLiteral("--check"), nope}, 1, nopeText});
    // Usage mistakes exit with 2 and add the "--help" hint line.
    cases.append({{QStringLiteral("--frobnicate"), nope},
                  2,
                  QStringLiteral("ormivex-run: unknown option --frobnicate\n") + usage});
    cases.append({{}, 2, QStringLiteral("ormivex-run: no script file given\n") + usage});
    cases.append({{QStringLiteral("--check"), QStringLiteral("--debug"), nope},
                  2,
                  QStringLiteral("ormivex-run: --debug, --check and --syntax-tree exclude each other\n") + usage});
    cases.append(
        {{QStringLiteral("--program-dir")}, 2, QStringLiteral("ormivex-run: --program-dir needs a folder\n") + usage});
    for (const Case& c : cases) {
        // None of the cases has "--program-dir" first with more arguments, so each is run through
        // withDir; the lone "--program-dir" case therefore ends with that option and no folder
        // after it.
        const Result r = c.args.size() > 1 && c.args[0] == u"--program-dir" ? run(c.args) : run(withDir(c.args));
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString()) << c.args.join(u' ').toStdString();
        // No error case writes anything to standard output.
        EXPECT_EQ(r.out, QString()) << c.args.join(u' ').toStdString();
    }

    // A file of another language without a "#language" line is read as PascalScript: the error says so
    // and how to choose the language; where it compiles anyway, --check warns.
    const QString js = file(QStringLiteral("plain.js"), "var x = 1;\nMsg_Add(\"a\");\n");
    // plain.js has no "#language" line, so it is read as PascalScript and fails. The note takes
    // the suggested language from the .js extension.
    Result r = run(withDir({QStringLiteral("--check"), js}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.endsWith(js
                       + QStringLiteral(":1:1: note: no \"#language\" line, so the script was read as PascalScript; "
                                        "to run it as JScript, make \"#language JScript\" its first line\n")))
        << r.err.toStdString();
    const QString vb = file(QStringLiteral("both.vb"), "begin\nend.\n");
    // "begin end." compiles as PascalScript, so the run succeeds, and the .vb extension turns the
    // note into a warning naming BasicScript.
    r = run(withDir({QStringLiteral("--check"), vb}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              vb
                  + QStringLiteral(":1:1: warning: no \"#language\" line, so the script was read as PascalScript; "
                                   "to run it as BasicScript, make \"#language BasicScript\" its first line\n"));

    r = run({QStringLiteral("--version")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("ormivex-run "))) << r.out.toStdString();
    r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.status, 0);
    // The help text must mention these options and phrases.
    for (const char* text : {"--program-dir", "--functions", "--version", "as in a plain run", "NoToAll"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text;
}

TEST_F(Runner, WarningsInCheckAndDebugRunsOnly)
{
    const QString script = file(QStringLiteral("typo.js"), "#language JScript\nMsg_Add(\"one\");\nMsg_Ad(\"two\");\n"
                                                           "Msg_Add(\"three\") +;\nMsg_Add(\"four\");\n");
    const QString warnings = script
                             + QStringLiteral(":3:1: warning: 'Msg_Ad' is not declared: taken as a new variable; "
                                              "a call through it does nothing\n")
                             + script
                             + QStringLiteral(":4:18: warning: reading stopped here: the text from here on is not "
                                              "part of the program and does not run\n");
    // Warnings go to standard error only under --check and --debug. They do not change the exit
    // status, and a plain run prints none of them.
    Result r = run(withDir({QStringLiteral("--check"), script}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Ok\n"));
    EXPECT_EQ(r.err.toStdString(), warnings.toStdString());
    r = run(withDir({QStringLiteral("--debug"), script}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\nthree\n"));
    EXPECT_EQ(r.err.toStdString(), warnings.toStdString());
    r = run(withDir({script}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("one\nthree\n"));
    EXPECT_EQ(r.err, QString());
}

TEST_F(Runner, FunctionReferenceFromTheRegistrationTable)
{
    FunctionTable table;
    registerAllFunctions(table);
    Result r = run({QStringLiteral("--functions")});
    EXPECT_EQ(r.status, 0);
    // Every registered row has a family, and the full listing shows its names joined by ", "
    // followed by two blanks and the family in brackets.
    for (const auto& row : table.rows()) {
        EXPECT_FALSE(row->family.isEmpty()) << row->names.join(u',').toStdString();
        EXPECT_TRUE(r.out.contains(row->names.join(QStringLiteral(", ")) + QStringLiteral("  [") + row->family + u']'))
            << row->names.join(u',').toStdString();
    }
    // A filter matches a name in any letter case and prints its row, plus the declaration of the
    // matched alias indented by four blanks.
    r = run({QStringLiteral("--functions"), QStringLiteral("time_compare")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("Время_Сравнить, Time_Compare  [Time and date]\n"
                                    "    function Time_Compare(sTimе1:string;sTimе2:string):integer;\n"));
    // A filter that matches nothing exits with 1 and prints an error.
    r = run({QStringLiteral("--functions"), QStringLiteral("no such thing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("ormivex-run: no host function matches no such thing\n"));
}

TEST_F(Runner, UsageAndDialogsThroughStandardStreams)
{
    // The questions and choices go to standard error also from a pipe, so the transcript is a dialogue.
    const QString ask =
        file(QStringLiteral("ask.js"),
             "#language JScript\nvar s = \"old\";\nif (InputQuery(\"Caption\", \"Name?\", s)) Msg_Add(\"got \" + s);\n"
             "s = \"keep\";\nif (!InputQuery(\"Caption\", \"Again?\", s)) Msg_Add(\"kept \" + s);\n"
             "Msg_Add(IntToStr(MessageDlg(\"Go on?\", mtConfirmation, mbYes + mbNo, 0)));\n");
    // The single input line answers the first InputQuery. The second meets end of input, returns
    // false and leaves s as "keep". The prompts go to standard error even though input is a pipe.
    Result r = run(withDir({ask}), "Anna\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("got Anna\nkept keep\nGo on?\n2\n"));
    EXPECT_EQ(r.err, QStringLiteral("Name?\nAgain?\nGo on? [YES/NO]\n"));
}

TEST_F(Runner, ExamplesInstalledOnceRunBesideTheUsersOwnVariables)
{
    // A user's own global variables file, which knows nothing of the examples.
    const QByteArray own = "My_Count=VAR\t|Integer\t|7\r\n";
    file(QStringLiteral("qxFS_LVG.txt"), own);
    // Installs the build into the test folder with cmake. This test therefore needs cmake and a
    // configured build tree.
    const auto install = [&] {
        QProcess process;
        process.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(ORMIVEX_BINARY_DIR),
                                                QStringLiteral("--prefix"), dir.path(), QStringLiteral("--strip")});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    install();
    const QString examples = dir.filePath(QStringLiteral("Scripts/Examples/"));
    const char* names[] = {"demo.pas", "demo.cpp", "demo.js", "demo.vb"};
    // The four examples share one run counter, so the Nth run, whatever its language, reports "run
    // N".
    int run_number = 0;
    for (const char* name : names) {
        ++run_number;
        const Result r = run(withDir({QStringLiteral("--results"), examples + QString::fromLatin1(name)}));
        EXPECT_EQ(r.status, 0) << name << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("1. apple\n2. pear\n3. plum\n"))) << name << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Script_Action_Result=run ") + QString::number(run_number)))
            << name << r.out.toStdString();
        // The examples declare every name they use: checking them warns of nothing.
        const Result check = run(withDir({QStringLiteral("--check"), examples + QString::fromLatin1(name)}));
        EXPECT_EQ(check.err, QString()) << name;
    }
    QFile group(examples + QStringLiteral("qxFS_LVGrp.txt"));
    ASSERT_TRUE(group.open(QIODevice::ReadOnly));
    // After four runs the shared counter stands at 4 in the examples' own group file.
    EXPECT_TRUE(group.readAll().contains("Demo_RunCount=VAR\t|Integer\t|4\r\n"));
    QFile global(dir.filePath(QStringLiteral("qxFS_LVG.txt")));
    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    const QByteArray globalText = global.readAll();
    // The user's global file keeps its own entry at the end and gains no Demo_ entries.
    EXPECT_TRUE(globalText.endsWith(own)) << globalText.toStdString();
    EXPECT_FALSE(globalText.contains("Demo_")) << globalText.toStdString();

    // Installing again brings back no example the user deleted and leaves the counter.
    ASSERT_TRUE(QFile::remove(examples + QStringLiteral("demo.vb")));
    // A second install does not bring back a deleted example and does not reset the counter.
    install();
    EXPECT_FALSE(QFileInfo::exists(examples + QStringLiteral("demo.vb")));
    group.close();
    ASSERT_TRUE(group.open(QIODevice::ReadOnly));
    EXPECT_TRUE(group.readAll().contains("Demo_RunCount=VAR\t|Integer\t|4\r\n"));
}

TEST_F(Runner, TheDatabaseOfTheProgramFolderWithTheSettingsFileCharacterSet)
{
    FbSettings settings;
    settings.databaseName = dir.filePath(QStringLiteral("ORMIVEX.FDB"));
    settings.charset = QStringLiteral("UTF8");
    // Creates a UTF8 database in the program folder before the run, so the script finds it there.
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
    // The script starts disconnected, connects, creates a table, inserts non-Latin text and reads
    // it back. The text can only come back unchanged if the connection uses the UTF8 character set
    // named in the settings file.
    const Result r = run(withDir({script}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "disconnected at start\nconnected\ncreated\ninserted\nЖук Ω\n")
        << r.err.toStdString();
}
