// The script host through real runs: run protocol, variables files, library names, constants and result
// variables, message functions and re-entry.
#include "app/function_families.h"
#include "data/grid.h"
#include "engine/script.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "library/messages.h"
#include "library/system_functions.h"
#include "platform/headless_ui.h"
#include "platform/ui_services.h"

#include "host_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

using namespace ormivex;
using ormivex::test::readBytes;
using ormivex::test::writeBytes;

namespace {

// Builds the function table once, with only the message and system families, and returns the same
// instance on every call. The fixture's host and the second host in OtherProcessDuringRun both
// point at it, so it must outlive them, which a function-local static does.
const FunctionTable& testTable()
{
    // The lambda runs on the first call only; later calls return the table already filled, so no
    // family is registered twice.
    static FunctionTable table = [] {
        FunctionTable t;
        registerMessageFunctions(t);
        registerSystemFunctions(t);
        return t;
    }();
    return table;
}

// A program folder with a scripts subfolder, a host pointed at it and the message lines of a run.
class HostRun : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so variables files and scripts from one test never
    // reach another. The program folder also serves as the variables folder, which puts the global
    // file qxFS_LVG.txt at its top level. Scripts and the group file qxFS_LVGrp.txt live in
    // Scripts/.
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before any path is built from a folder that could not be
        // made.
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: in the constants test the folder constants the script sees
        // must equal these strings exactly.
        program = dir.path() + u'/';
        scripts = program + QStringLiteral("Scripts/");
        QDir().mkpath(scripts);
        host.setProgramFolder(program);
        host.setVarsFolder(program);
        // Message boxes (compile and initialisation failures) and run-time error reports are
        // collected apart, so a test can check that a failure produced one kind and not the other.
        host.setRunMessageHandler([this](const QString& text) { boxes << text; });
        host.setErrorReporter([this](const QString& text) { errors << text; });
    }

    // Writes the text as UTF-8 under Scripts/, replacing any file of that name. Returns the full
    // path, which the script later sees as its file name.
    QString script(const QString& name, const QString& text)
    {
        const QString path = scripts + name;
        writeBytes(path, text.toUtf8());
        return path;
    }

    // The main window's protocol: one call that reads, compiles and runs the file, writing to the
    // fixture's message lines.
    bool run(const QString& name, const QString& text) { return host.Script_RunFile(script(name, text), &messages); }

    // The editor's protocol on a text, debug mode on.
    bool runDebug(const QString& name, const QString& text, bool save = true)
    {
        // The file is still written so the script has a file name and folder, but the engine gets
        // the text split on line feeds. With save false the run does not write the variables files
        // back.
        const QString path = script(name, text);
        QStringList lines = text.split(u'\n');
        host.Host_SetScriptFile(path);
        host.Host_SetScriptLines(&lines);
        host.setMessageLines(&messages);
        // Debug mode stays on after this call, so a test that alternates with run must turn it off
        // itself.
        host.setDebugMode(true);
        return host.Host_CompileAndExecute(save);
    }

    QTemporaryDir dir;
    QString program, scripts;
    // Bound to the shared table, so only the message and system functions are known to this host.
    ScriptHost host{&testTable()};
    // The lines the Msg_ functions read and change; tests seed and clear them between runs.
    MessageLines messages;
    QStringList boxes, errors;
};

} // namespace

TEST_F(HostRun, VariablesAreDeclaredAndWrittenBackAfterACompletedRun)
{
    // Each entry is Name=Kind|Type|Value, optionally padded with tabs before the bars. The entries
    // cover an untouched constant, a line starting with a star, a name also in the group file, a
    // Boolean not written as TRUE, a decimal comma, an unknown type name and two names the host
    // already owns.
    writeBytes(program + QStringLiteral("qxFS_LVG.txt"), "Counter=VAR\t|Integer\t|5\r\n"
                                                         "Limit=CONST\t|Integer\t|10\r\n"
                                                         "*Off=VAR|Integer|1\r\n"
                                                         "Shared=VAR|String|global\r\n"
                                                         "Flag=VAR|Boolean|ДА\r\n"
                                                         "Ratio=VAR|Extended|1,5\r\n"
                                                         "Odd=VAR|Int|3\r\n"
                                                         "Script_Result=VAR|Boolean|TRUE\r\n"
                                                         "Msg_Count=VAR|Integer|3\r\n");
    // The group file sits in the script's folder. Shared collides with a global entry; Local
    // exists only here.
    writeBytes(scripts + QStringLiteral("qxFS_LVGrp.txt"), "Shared=VAR|String|group\r\nLocal=VAR|Integer|1\r\n");
    // Traced: Counter 5+1=6, Shared 'global' becomes 'global!', Local 1+Limit 10=11 and Ratio
    // 1,5×2=3. Script_Result stays at the host's own False despite the TRUE entry.
    ASSERT_TRUE(
        run(QStringLiteral("vars.pas"),
            QStringLiteral(
                "function B(x: Boolean): String;\nbegin\n  if x then Result := 'True' else Result := 'False';\nend;\n"
                "begin\n"
                "  Counter := Counter + 1;\n"
                "  Msg_Add(Shared);\n"
                "  Shared := Shared + '!';\n"
                "  Local := Local + Limit;\n"
                "  Ratio := Ratio * 2;\n"
                "  Msg_Add(B(Script_Result));\n"
                "end.")))
        << errors.join(u'\n').toStdString() << host.engineErrorMsg().toStdString();
    // A global entry wins over a group entry; the result variables cannot be replaced by an entry.
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("global"), QStringLiteral("False")}));
    // The file is written back with a UTF-8 byte-order mark. Each entry the host took over is
    // rewritten with tab padding, even Flag, which the script never touched and which now reads
    // TRUE. The constant, the starred line, the entry of type Int and Msg_Count keep their bytes,
    // and Script_Result carries the run's FALSE.
    EXPECT_EQ(readBytes(program + QStringLiteral("qxFS_LVG.txt")), QByteArray("\xEF\xBB\xBF"
                                                                              "Counter=VAR\t|Integer\t|6\r\n"
                                                                              "Limit=CONST\t|Integer\t|10\r\n"
                                                                              "*Off=VAR|Integer|1\r\n"
                                                                              "Shared=VAR\t|String\t|global!\r\n"
                                                                              "Flag=VAR\t|Boolean\t|TRUE\r\n"
                                                                              "Ratio=VAR\t|Extended\t|3\r\n"
                                                                              "Odd=VAR|Int|3\r\n"
                                                                              "Script_Result=VAR\t|Boolean\t|FALSE\r\n"
                                                                              "Msg_Count=VAR|Integer|3\r\n"));
    // Shared is written to the group file as well, with the value the global entry supplied, and
    // Local carries 11.
    EXPECT_EQ(readBytes(scripts + QStringLiteral("qxFS_LVGrp.txt")),
              QByteArray("\xEF\xBB\xBFShared=VAR\t|String\t|global!\r\nLocal=VAR\t|Integer\t|11\r\n"));
}

TEST_F(HostRun, FailedRunsLeaveTheVariablesFilesUntouched)
{
    // Neither file has tab padding, so any write-back would change its bytes.
    const QByteArray global("Counter=VAR|Integer|5\r\n");
    const QByteArray group("Other=VAR|Integer|1\r\n");
    writeBytes(program + QStringLiteral("qxFS_LVG.txt"), global);
    writeBytes(scripts + QStringLiteral("qxFS_LVGrp.txt"), group);

    // An unhandled run-time error: reported, results still read back.
    EXPECT_FALSE(run(QStringLiteral("raise.pas"),
                     QStringLiteral("begin\n  Counter := 7;\n  Other := 2;\n  Script_Error_Code := 3;\n"
                                    "  RaiseException('boom');\nend.")));
    // The exception text reaches the error reporter and no message box appears.
    EXPECT_EQ(errors, QStringList{QStringLiteral("boom")});
    EXPECT_TRUE(boxes.isEmpty());
    // A Script_Error_Code set before the exception is still read back into the results.
    EXPECT_EQ(host.results().errorCode, 3);

    // A compile error: only the compile box.
    EXPECT_FALSE(run(QStringLiteral("broken.pas"), QStringLiteral("begin\n  Counter := 7\n  Counter := 8;\nend.")));
    // Exactly one box, the compile box; the earlier run-time error added none.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ошибка компиляции Скрипта")});
    EXPECT_FALSE(host.engineErrorPos().isEmpty());

    // The editor's protocol without saving.
    EXPECT_TRUE(runDebug(QStringLiteral("nosave.pas"), QStringLiteral("begin\n  Counter := 9;\nend."), false));

    // All three runs, two failed and one successful without saving, leave both files byte for byte
    // as written.
    EXPECT_EQ(readBytes(program + QStringLiteral("qxFS_LVG.txt")), global);
    EXPECT_EQ(readBytes(scripts + QStringLiteral("qxFS_LVGrp.txt")), group);
}

TEST_F(HostRun, ResultVariablesAndPredefinedConstants)
{
    // An empty script shows the result defaults: false, -9999, a fixed unknown-error text and an
    // empty action result.
    ASSERT_TRUE(run(QStringLiteral("idle.pas"), QStringLiteral("begin\nend.")));
    EXPECT_FALSE(host.results().result);
    EXPECT_EQ(host.results().errorCode, -9999);
    EXPECT_EQ(host.results().errorMessage, QStringLiteral("Неизвестная ошибка (unknown error)"));
    EXPECT_EQ(host.results().actionResult, QString());

    // One message per constant, in order, so the expected list pairs each constant with its value.
    const QString path = script(QStringLiteral("consts.pas"),
                                QStringLiteral("function B(x: Boolean): String;\n"
                                               "begin\n  if x then Result := 'True' else Result := 'False';\nend;\n"
                                               "begin\n"
                                               "  Msg_Add(B(Script_Mode_ItsDebug));\n"
                                               "  Msg_Add(Скрипт_ИмяФайла);\n"
                                               "  Msg_Add(Script_DirName);\n"
                                               "  Msg_Add(Program_Startup_Dir);\n"
                                               "  Msg_Add(ИмяПапки_ГлобПеременных);\n"
                                               "  Msg_Add(Program_Version);\n"
                                               "  Msg_Add(IntToStr(Grids_Count));\n"
                                               "  Msg_Add(String_EmptyValue);\n"
                                               "  Msg_Add(IntToStr(Length(String_SpecChars)));\n"
                                               "  Script_Result := True;\n"
                                               "  Script_Error_Code := 0;\n"
                                               "  Script_Error_Msg := '  none  ';\n"
                                               "  Script_Action_Result := ' done ';\n"
                                               "end."));
    ASSERT_TRUE(host.Script_RunFile(path, &messages));
    // In the main window's run the debug flag is False and the file name is the full path. The
    // folder constants are scripts, program and program again, since the variables folder was set
    // to the program folder. Grids_Count reads 100.
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("False"), path, scripts, program, program,
                                             QStringLiteral("0.18 [15.07.2015]"), QStringLiteral("100"),
                                             QStringLiteral("!<~EMPTY~>!"), QStringLiteral("6")}));
    // Results are trimmed when read back: '  none  ' gives none and ' done ' gives done.
    EXPECT_TRUE(host.results().result);
    EXPECT_EQ(host.results().errorCode, 0);
    EXPECT_EQ(host.results().errorMessage, QStringLiteral("none"));
    EXPECT_EQ(host.results().actionResult, QStringLiteral("done"));

    messages.clear();
    // Only the editor's protocol makes Script_Mode_ItsDebug true.
    ASSERT_TRUE(runDebug(QStringLiteral("debug.pas"),
                         QStringLiteral("begin\n  if Script_Mode_ItsDebug then Msg_Add('True');\nend.")));
    EXPECT_EQ(messages.lines(), QStringList{QStringLiteral("True")});
}

// The host declares its own variables and constants without looking their names up: none of them may be
// a name of the global program or of any host function, and each has the type that the global program
// gives its type name.
TEST_F(HostRun, OwnNamesAreFreeAndOfStandardTypes)
{
    // The full table holds every family, not only the two this host uses, so a clash with any host
    // function name is caught.
    FunctionTable all;
    registerAllFunctions(all);
    // An idle run is enough to make the host declare its own items.
    ASSERT_TRUE(run(QStringLiteral("idle.pas"), QStringLiteral("begin\nend.")));
    const TfsScript& program = host.program();
    // The host's own items number at least 22; the loop checks each one, whatever the count.
    ASSERT_GE(program.Count(), 22);
    for (int i = 0; i < program.Count(); ++i) {
        const TfsCustomVariable* item = program.Items(i);
        const std::string name = item->Name().toStdString();
        // Neither the global unit nor the full function table may know the name.
        EXPECT_EQ(fsGlobalUnit()->Find(item->Name()), nullptr) << name;
        EXPECT_EQ(all.find(item->Name()), nullptr) << name;
        // The declared type must be the one the global unit resolves from the item's type name.
        EXPECT_EQ(fsGlobalUnit()->TypeOf(item->TypeName), item->Typ) << name;
    }
}

TEST_F(HostRun, LibraryNamesInAnyLetterCaseReachTheSameFunction)
{
    // Six spellings of the message function, English and alias, in upper, lower and mixed case,
    // must each add exactly one line.
    ASSERT_TRUE(
        run(QStringLiteral("names.pas"),
            QStringLiteral(
                "var v: Variant;\n"
                "function B(x: Boolean): String;\nbegin\n  if x then Result := 'True' else Result := 'False';\nend;\n"
                "begin\n"
                "  Msg_Add('a');\n"
                "  MSG_ADD('b');\n"
                "  msg_add('c');\n"
                "  Сообщ_Добавить('d');\n"
                "  СООБЩ_ДОБАВИТЬ('e');\n"
                "  сообщ_добавить('f');\n"
                "  v := VarArray_Val_Get(1, 2);\n"
                "  Msg_Add(v);\n"
                "  Msg_Add(ВарМассив_Значение_Получить('x', 0) + 1);\n"
                "  Msg_Add(B(VariantOk(UnAssigned)));\n"
                "  Msg_Add(B(VariantOk(0)));\n"
                "  Msg_Add(B(VariantOk('')));\n"
                "  Application_ProcessMessages;\n"
                "  Msg_Add(B(Application_Memory_Usage > 0));\n"
                "end.")))
        << host.engineErrorPos().toStdString() << " " << host.engineErrorMsg().toStdString();
    // VarArray_Val_Get on the non-array 1 gives 0. On 'x' it also gives 0, so adding 1 prints 1.
    // VariantOk is false only for Unassigned, and true for 0 and ''. Memory usage is positive
    // after messages are processed.
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                             QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("False"),
                                             QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True")}));
    // Host_FindItem matches host names in any case. IntToStr belongs to the engine, not the host,
    // and a blank name finds nothing.
    EXPECT_GE(host.Host_FindItem(QStringLiteral("сообщ_ДОБАВИТЬ")), 0);
    EXPECT_EQ(host.Host_FindItem(QStringLiteral("IntToStr")), -1);
    EXPECT_EQ(host.Host_FindItem(QStringLiteral("  ")), -1);
}

// A host function becomes an item of the program when a script names it, and then behaves as one
// declared in advance: a declaration of the same name is a redeclaration, a call in any letter case or
// alias reaches it.
TEST_F(HostRun, HostFunctionsAreDeclaredWhenNamed)
{
    // The lines are copied into a local list because Host_SetScriptLines takes a pointer to a
    // modifiable list.
    const auto recompile = [&](const QStringList& text) {
        QStringList lines = text;
        host.Host_SetScriptLines(&lines);
        return host.Host_Recompile();
    };
    ASSERT_TRUE(recompile({QStringLiteral("begin"), QStringLiteral("end.")}));
    // Item count of a program that names no host function, the base for the counts below.
    const int empty = host.program().Count();
    ASSERT_TRUE(recompile(
        {QStringLiteral("begin"), QStringLiteral("  Msg_Add('a'); MSG_ADD('b'); Msg_Clear;"), QStringLiteral("end.")}));
    // Msg_Add and MSG_ADD share one item and Msg_Clear adds a second, so the count rises by 2.
    EXPECT_EQ(host.program().Count(), empty + 2);
    // Looking up the alias Сообщ_Добавить adds a third item, of kind Method, instead of reusing
    // the Msg_Add item.
    EXPECT_EQ(host.program().Find(QStringLiteral("Сообщ_Добавить"))->Kind(), TfsItemKind::Method);
    EXPECT_EQ(host.program().Count(), empty + 3);

    struct Case {
        QStringList text;
        const char* report;
    };
    // Each report gives line:column of the place just after the offending identifier; for example,
    // '  Msg_Ad(' puts it at 2:9. The name is quoted as written.
    const Case cases[] = {
        {{QStringLiteral("var Msg_Add: Integer;"), QStringLiteral("begin"), QStringLiteral("end.")},
         "1:12 -> Identifier redeclared: 'Msg_Add'"},
        {{QStringLiteral("procedure msg_count; begin end;"), QStringLiteral("begin"), QStringLiteral("end.")},
         "1:20 -> Identifier redeclared: 'msg_count'"},
        {{QStringLiteral("begin"), QStringLiteral("  Msg_Ad('x');"), QStringLiteral("end.")},
         "2:9 -> Undeclared identifier: 'Msg_Ad'"},
    };
    for (const Case& c : cases) {
        // A name held by a host function counts as a redeclaration even in another case, as
        // msg_count shows.
        EXPECT_FALSE(recompile(c.text)) << c.report;
        EXPECT_EQ(host.compileReport().text.toStdString(), c.report);
    }
}

TEST_F(HostRun, LanguageComesFromTheFirstLineNotTheExtension)
{
    // The .pas file runs as JScript because of its first line; the .txt file runs as BasicScript.
    ASSERT_TRUE(run(QStringLiteral("js.pas"),
                    QStringLiteral("#language JScript\nvar i = 2;\nif (i == 2) { Msg_Add(\"js\"); }\n")))
        << host.engineErrorMsg().toStdString();
    ASSERT_TRUE(run(QStringLiteral("basic.txt"), QStringLiteral("#language BasicScript\nMsg_Add(\"vb\")")))
        << host.engineErrorMsg().toStdString();
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("js"), QStringLiteral("vb")}));
}

TEST_F(HostRun, MessageFunctionsFollowTheirSwitches)
{
    // Each line: the script's statements, then the message lines expected from the main window's run and
    // from the editor's run (debug mode), both starting from the lines old0, old1, old2.
    struct Case {
        const char* code;
        QStringList normal;
        QStringList debug;
    };
    const QStringList start{QStringLiteral("old0"), QStringLiteral("old1"), QStringLiteral("old2")};
    // A false last argument makes Msg_Add, Msg_Change, Msg_Delete and Msg_Clear skip their work in
    // the main window's run but not in debug mode. Msg_Add trims both ends and returns the new
    // count 4. Msg_Change trims only the right side and returns the replaced line, or '' for
    // indexes -1 and 3, which lie outside 0..2. Msg_Delete returns the removed line, or '' when
    // out of range.
    const Case cases[] = {
        {"Msg_Add(IntToStr(Msg_Add('  text  ')))",
         {"old0", "old1", "old2", "text", "4"},
         {"old0", "old1", "old2", "text", "4"}},
        {"Msg_Add(IntToStr(Msg_Add('x', true, false)), true, true)",
         {"old0", "old1", "old2", "3"},
         {"old0", "old1", "old2", "x", "4"}},
        {"Msg_Add(IntToStr(Msg_Add_Debug('d')))", {"old0", "old1", "old2", "3"}, {"old0", "old1", "old2", "d", "4"}},
        {"Msg_Add(Msg_Change(0, '  new  '))", {"  new", "old1", "old2", "old0"}, {"  new", "old1", "old2", "old0"}},
        {"Msg_Add('[' + Msg_Change(-1, 'x') + Msg_Change(3, 'y') + ']')",
         {"old0", "old1", "old2", "[]"},
         {"old0", "old1", "old2", "[]"}},
        {"Msg_Add('[' + Msg_Change(1, 'y', true, false) + ']')",
         {"old0", "old1", "old2", "[]"},
         {"old0", "y", "old2", "[old1]"}},
        {"Msg_Add(Msg_Delete(0))", {"old1", "old2", "old0"}, {"old1", "old2", "old0"}},
        {"Msg_Add('[' + Msg_Delete(0, true, false) + Msg_Delete(5) + ']')",
         {"old0", "old1", "old2", "[]"},
         {"old1", "old2", "[old0]"}},
        {"Msg_Clear(false)", {"old0", "old1", "old2"}, {}},
        {"Msg_Clear", {}, {}},
        {"Msg_Clear_Debug", {"old0", "old1", "old2"}, {}},
        {"Msg_Add(IntToStr(Msg_Count))", {"old0", "old1", "old2", "3"}, {"old0", "old1", "old2", "3"}},
    };
    for (const Case& c : cases) {
        // Wraps the single statement into a complete program.
        const QString text = QStringLiteral("begin\n  ") + QString::fromUtf8(c.code) + QStringLiteral(";\nend.");
        // Seeds old0..old2 before each protocol so both runs start from the same three lines.
        for (const QString& line : start)
            messages.append(line);
        ASSERT_TRUE(run(QStringLiteral("msg.pas"), text)) << c.code << " " << host.engineErrorMsg().toStdString();
        EXPECT_EQ(messages.lines(), c.normal) << c.code;
        messages.clear();
        for (const QString& line : start)
            messages.append(line);
        ASSERT_TRUE(runDebug(QStringLiteral("msg.pas"), text))
            << c.code << " " << host.compileReport().text.toStdString();
        EXPECT_EQ(messages.lines(), c.debug) << c.code << " (debug)";
        messages.clear();
        // runDebug leaves debug mode on, so it is turned off before the next case's main-window
        // run.
        host.setDebugMode(false);
    }
}

TEST_F(HostRun, MessageCallbackAndRunsWithoutMessageLines)
{
    // Collects each callback value; -1 marks a call to the first run's callback.
    QList<int> calls;
    // A callback of an earlier run is not called by the next one.
    ASSERT_TRUE(host.Script_RunFile(script(QStringLiteral("first.pas"), QStringLiteral("begin\nend.")), &messages,
                                    [&](int) { calls << -1; }));
    ASSERT_TRUE(host.Script_RunFile(
        script(QStringLiteral("cb.pas"), QStringLiteral("begin\n  Msg_Add('a');\n  Msg_Add('b', false);\n"
                                                        "  Msg_Change(0, 'c');\n  Msg_Delete(5);\nend.")),
        &messages, [&](int value) { calls << value; }));
    // Four message calls in the second run give a single callback call, with 999, and the first
    // run's callback is never called.
    EXPECT_EQ(calls, QList<int>{999});
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("c"), QStringLiteral("b")}));

    // Without message lines: counts are -1 and nothing fails.
    ASSERT_TRUE(host.Script_RunFile(
        script(QStringLiteral("none.pas"),
               QStringLiteral("begin\n  Script_Error_Code := Msg_Count * 10 + Msg_Add('x');\n"
                              "  Script_Error_Msg := '[' + Msg_Delete(0) + Msg_Change(0, 'y') + ']';\n"
                              "  Msg_Clear;\nend."))));
    EXPECT_EQ(host.results().errorCode, -11);
    EXPECT_EQ(host.results().errorMessage, QStringLiteral("[]"));
}

namespace {

// A user who presses a hot key while a script lets window messages be handled: the hot key asks the host
// to run another script.
class HotKeyDuringRun : public HeadlessUi {
public:
    // Replaces the UI services for a run; a script's Application_ProcessMessages reaches
    // processEvents.
    explicit HotKeyDuringRun(ScriptHost& host, QString other) : host_(host), other_(std::move(other)) {}
    void processEvents() override
    {
        // Each call tries all three entry points (file run, editor run with saving, recompile) and
        // keeps their answers. An empty path turns the hook off.
        if (!other_.isEmpty())
            answers << host_.Script_RunFile(other_) << host_.Host_CompileAndExecute(true) << host_.Host_Recompile();
    }
    QList<bool> answers;

private:
    ScriptHost& host_;
    QString other_;
};

} // namespace

TEST_F(HostRun, ARunRequestDuringARunIsRefused)
{
    // Counter starts at 1: the refused run would set 100, while the running one adds 1.
    writeBytes(program + QStringLiteral("qxFS_LVG.txt"), "Counter=VAR|Integer|1\r\n");
    const QString other = script(QStringLiteral("other.pas"), QStringLiteral("begin\n  Counter := 100;\nend."));
    // ui lives on the stack, so it is unregistered right after the run, before any ASSERT can
    // leave the test with a dangling pointer.
    HotKeyDuringRun ui(host, other);
    setUiServices(&ui);
    const bool ok =
        run(QStringLiteral("first.pas"), QStringLiteral("begin\n  Msg_Add('before');\n  Application_ProcessMessages;\n"
                                                        "  Counter := Counter + 1;\n  Msg_Add('after');\nend."));
    setUiServices(nullptr);
    ASSERT_TRUE(ok) << errors.join(u'\n').toStdString();
    // The hook was reached at least once and every nested request was refused.
    EXPECT_FALSE(ui.answers.isEmpty());
    EXPECT_FALSE(ui.answers.contains(true));
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    // Only the outer run's increment, 1+1=2, reaches the file.
    EXPECT_EQ(readBytes(program + QStringLiteral("qxFS_LVG.txt")), QByteArray("\xEF\xBB\xBF"
                                                                              "Counter=VAR\t|Integer\t|2\r\n"));
    EXPECT_FALSE(host.running());
    // After the run the host takes requests again.
    EXPECT_TRUE(host.Script_RunFile(other, &messages));
}

TEST_F(HostRun, PreparationFailuresAndVariablesFolder)
{
    // An empty path and a missing file both fail before any box is shown.
    EXPECT_FALSE(host.Script_RunFile(QString()));
    EXPECT_FALSE(host.Script_RunFile(scripts + QStringLiteral("missing.pas")));
    EXPECT_TRUE(boxes.isEmpty());
    // A file with no text fails with the initialisation box.
    EXPECT_FALSE(run(QStringLiteral("empty.pas"), QString()));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Ошибка инициализации Скрипта")});

    // The variables folder does not exist, and Host_VarsFolder then answers with the program
    // folder.
    host.setVarsFolder(program + QStringLiteral("gone/"));
    host.setProgramFolder(program);
    EXPECT_EQ(host.Host_VarsFolder(), program);
    // With no database set, the database calls fail, and Host_FreeGrids is called with no grids
    // created.
    EXPECT_FALSE(host.Host_DbConnect(true));
    EXPECT_FALSE(host.Host_SetDatabase(nullptr, false));
    EXPECT_FALSE(host.Host_DbSwitch(QStringLiteral("/nonexistent.fdb"), true));
    host.Host_FreeGrids();
}

TEST_F(HostRun, SystemFunctionsThroughTheUiServicesAndObjects)
{
    HeadlessUi ui;
    setUiServices(&ui);
    struct Case {
        const char* argument;
        int cursor;
    };
    // Cursor names match in any case and ignore surrounding blanks; an unknown name or no argument
    // gives crDefault.
    const Case cases[] = {{"'crhourglass'", UiServices::crHourGlass},
                          {"'  CRHANDPOINT '", UiServices::crHandPoint},
                          {"'crSQLWait'", UiServices::crSQLWait},
                          {"'nonsense'", UiServices::crDefault},
                          {"", UiServices::crDefault}};
    for (const Case& c : cases) {
        // Each case starts from crNo, so a case expecting crDefault proves that the call set it.
        ui.setScreenCursor(UiServices::crNo);
        // With an argument the alias is called; without one, the English name is called with no
        // parentheses.
        const QString call = *c.argument ? QStringLiteral("Экран_Курсор(%1)").arg(QString::fromUtf8(c.argument))
                                         : QStringLiteral("Screen_Cursor");
        EXPECT_TRUE(run(QStringLiteral("cursor.pas"), QStringLiteral("begin\n  ") + call + QStringLiteral(";\nend.")))
            << call.toStdString();
        EXPECT_EQ(ui.screenCursor(), c.cursor) << call.toStdString();
    }
    setUiServices(nullptr);

    // FreeAndNil frees the object; the variable still refers to it, and using it is a script error.
    ASSERT_TRUE(run(QStringLiteral("free.pas"), QStringLiteral("var l: TStringList;\n"
                                                               "begin\n"
                                                               "  l := TStringList.Create;\n"
                                                               "  l.Add('x');\n"
                                                               "  FreeAndNil(l);\n"
                                                               "  try\n"
                                                               "    l.Add('y');\n"
                                                               "    Msg_Add('still alive');\n"
                                                               "  except\n"
                                                               "    Msg_Add('freed');\n"
                                                               "  end;\n"
                                                               "  FreeAndNil(nil);\n"
                                                               "end.")))
        << host.engineErrorMsg().toStdString() << errors.join(u'\n').toStdString();
    EXPECT_EQ(messages.lines(), QStringList{QStringLiteral("freed")});
}

TEST_F(HostRun, DispatchByNameGivesTheSameFunctionAsTheBoundCall)
{
    ASSERT_TRUE(run(QStringLiteral("count.pas"), QStringLiteral("begin\n  Msg_Add('a');\nend.")));
    // Lib_Dispatch is called outside a run here, so the message lines are attached directly.
    host.setMessageLines(&messages);
    Variant args[3] = {Variant(QStringLiteral("  b ")), Variant(true), Variant(true)};
    // The mixed-case alias with "  b ", true and true adds b and returns the count 2, as the bound
    // Msg_Add would.
    EXPECT_EQ(host.Lib_Dispatch(QStringLiteral("сООбщ_добавить"), args, 3).toInt(), 2);
    EXPECT_EQ(host.Lib_Dispatch(QStringLiteral("MSG_COUNT"), nullptr, 0).toInt(), 2);
    EXPECT_EQ(messages.lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // VarArray_Val_Get on a string argument returns integer 0, matching the script-side result on
    // a non-array.
    const Variant unknown = host.Lib_Dispatch(QStringLiteral("VarArray_Val_Get"), args, 2);
    EXPECT_TRUE(unknown.isInteger());
    EXPECT_EQ(unknown.toInt(), 0);
    // An unknown name gives 0 instead of failing; with the lines detached, Msg_Count gives -1.
    EXPECT_EQ(host.Lib_Dispatch(QStringLiteral("No_Such_Function"), nullptr, 0).toInt(), 0);
    host.setMessageLines(nullptr);
    EXPECT_EQ(host.Lib_Dispatch(QStringLiteral("Msg_Count"), nullptr, 0).toInt(), -1);
}

namespace {

// Another process (here a second host on the same program folder) completes a run while this one runs.
class OtherProcessDuringRun : public HeadlessUi {
public:
    // A second host on the same program folder, sharing the global variables file with the
    // fixture's host.
    OtherProcessDuringRun(const QString& program, QString other) : other_(std::move(other))
    {
        host_.setProgramFolder(program);
        host_.setVarsFolder(program);
    }
    void processEvents() override
    {
        // std::exchange empties the path, so only the first processEvents call runs the other
        // script.
        if (!other_.isEmpty())
            ran = host_.Script_RunFile(std::exchange(other_, QString()));
    }
    bool ran = false;

private:
    ScriptHost host_{&testTable()};
    QString other_;
};

} // namespace

TEST_F(HostRun, TwoRunsThatChangeDifferentVariablesBothKeepTheirChanges)
{
    // Mine, Theirs and Both start at 1, 1 and start.
    writeBytes(program + QStringLiteral("qxFS_LVG.txt"),
               "Mine=VAR|Integer|1\r\nTheirs=VAR|Integer|1\r\nBoth=VAR|String|start\r\n");
    // The other run writes Theirs 50, Both theirs and Mine unchanged at 1, and it finishes before
    // the fixture's run writes.
    const QString other = script(QStringLiteral("other.pas"),
                                 QStringLiteral("begin\n  Theirs := 50;\n  Both := 'theirs';\n  Mine := Mine;\nend."));
    OtherProcessDuringRun ui(program, other);
    setUiServices(&ui);
    const bool ok = run(QStringLiteral("mine.pas"),
                        QStringLiteral("begin\n  Application_ProcessMessages;\n  Mine := 7;\n  Both := 'mine';\nend."));
    setUiServices(nullptr);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(ui.ran);
    // Mine 7 and Both mine come from the later write, and Theirs 50 from the other run survives.
    // The write-back therefore merges into the file's current contents instead of replacing them
    // with what this run read.
    EXPECT_EQ(
        readBytes(program + QStringLiteral("qxFS_LVG.txt")),
        QByteArray("\xEF\xBB\xBFMine=VAR\t|Integer\t|7\r\nTheirs=VAR\t|Integer\t|50\r\nBoth=VAR\t|String\t|mine\r\n"));
}

TEST_F(HostRun, TheEditorsCheckGivesTheErrorPosition)
{
    // In "     x := 1;" x sits at column 6, and the report points just after it, 3:7.
    QStringList lines{QStringLiteral("var i: Integer;"), QStringLiteral("begin"), QStringLiteral("     x := 1;"),
                      QStringLiteral("end.")};
    host.Host_SetScriptLines(&lines);
    EXPECT_FALSE(host.Host_Recompile());
    EXPECT_FALSE(host.compiled());
    EXPECT_EQ(host.compileReport().text, QStringLiteral("3:7 -> Undeclared identifier: 'x'"));
    EXPECT_EQ(host.compileReport().line, 3);
    EXPECT_EQ(host.compileReport().column, 7);

    lines[2] = QStringLiteral("  i := 1;");
    host.Host_SetScriptLines(&lines);
    // Once i is declared the text compiles, the report text is empty and its line is 0.
    EXPECT_TRUE(host.Host_Recompile());
    EXPECT_TRUE(host.compiled());
    EXPECT_EQ(host.compileReport().text, QString());
    EXPECT_EQ(host.compileReport().line, 0);

    // Without a script file name the script sees empty names.
    QStringList names{QStringLiteral("begin"),
                      QStringLiteral("  Msg_Add('[' + Script_FileName + Скрипт_ИмяПапки + ']');"),
                      QStringLiteral("end.")};
    // Host_SetScriptFile was never called in this test, so both name constants are empty.
    host.Host_SetScriptLines(&names);
    host.setMessageLines(&messages);
    EXPECT_TRUE(host.Host_CompileAndExecute(false));
    EXPECT_EQ(messages.lines(), QStringList{QStringLiteral("[]")});

    // A language the engine does not know is reported without a position.
    QStringList unknown{QStringLiteral("#language Cobol"), QStringLiteral("x")};
    // The report names the unknown language instead of giving a line and column.
    host.Host_SetScriptLines(&unknown);
    EXPECT_FALSE(host.Host_Recompile());
    EXPECT_TRUE(host.compileReport().text.contains(QStringLiteral("Cobol"))) << host.compileReport().text.toStdString();
}

// A file read as one text (as the runner and Script_RunFile keep it) holds the lines the file read line
// by line holds, whatever its line ends, and compiles to the same result and error place.
TEST_F(HostRun, AScriptFileReadAsOneTextHoldsTheSameLines)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* text;  // the text as read, line ends made line feeds
        const char* error; // the error position, "" when the script compiles
    };
    const Case cases[] = {
        {"LF", "begin\n  Msg_Add('a');\nend.\n", "begin\n  Msg_Add('a');\nend.\n", ""},
        {"CR LF, an empty line", "begin\r\n\r\n  x := 1;\r\nend.\r\n", "begin\n\n  x := 1;\nend.\n", "3:4"},
        {"CR alone", "begin\r\r  x := 1;\rend.", "begin\n\n  x := 1;\nend.\n", "3:4"},
        {"mixed, no line end after the last line", "begin\r\n  Msg_Add('a');\nend.\r  x",
         "begin\n  Msg_Add('a');\nend.\n  x\n", ""},
        {"error on the last line, no line end", "var i: Integer;\nbegin\n  i := 1;\n  i := j; end.",
         "var i: Integer;\nbegin\n  i := 1;\n  i := j; end.\n", "4:9"},
        {"empty lines at the end", "begin\nend.\n\n\n", "begin\nend.\n\n\n", ""},
        {"byte-order mark", "\xEF\xBB\xBF" "begin\n  y := 2;\nend.", "begin\n  y := 2;\nend.\n", "2:4"},
        {"one line break only", "\r\n", "\n", "2:1"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message inside the loop.
        SCOPED_TRACE(c.name);
        const QString path = scripts + QStringLiteral("t.pas");
        writeBytes(path, c.bytes);
        QString text;
        QStringList lines;
        // Both overloads must read the same file, one into a single text and one into lines.
        ASSERT_TRUE(readScriptText(path, text));
        ASSERT_TRUE(readScriptText(path, lines));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        QString joined;
        for (const QString& line : lines)
            joined += line + u'\n';
        // The lines joined with a feed after each must equal the single text.
        EXPECT_EQ(text, joined);

        host.Host_SetScriptFile(path);
        host.Host_SetScriptLines(&lines);
        // Compiling from lines and then from text must agree on success, report and error
        // position.
        const bool byLines = host.Host_Recompile();
        const CompileReport fromLines = host.compileReport();
        const QString posFromLines = host.engineErrorPos();
        host.Host_SetScriptText(text);
        EXPECT_EQ(host.Host_Recompile(), byLines);
        EXPECT_EQ(host.compileReport().text, fromLines.text);
        EXPECT_EQ(host.engineErrorPos(), posFromLines);
        EXPECT_EQ(host.engineErrorPos(), QString::fromLatin1(c.error)) << fromLines.text.toStdString();
        // A case compiles exactly when it expects no error position.
        EXPECT_EQ(byLines, *c.error == 0) << fromLines.text.toStdString();
    }
    // An empty file has no lines to run.
    writeBytes(scripts + QStringLiteral("empty.pas"), QByteArray());
    // The stale content shows that readScriptText clears the target for an empty file.
    QString text = QStringLiteral("stale");
    ASSERT_TRUE(readScriptText(scripts + QStringLiteral("empty.pas"), text));
    EXPECT_TRUE(text.isEmpty());
    // An empty file has nothing to run, so the run fails.
    EXPECT_FALSE(host.Script_RunFile(scripts + QStringLiteral("empty.pas"), &messages));
    // A run from the file reads it as one text.
    EXPECT_TRUE(run(QStringLiteral("r.pas"), QStringLiteral("begin\r\n  Msg_Add('ran');\r\nend.")));
    EXPECT_EQ(messages.lines(), QStringList{QStringLiteral("ran")});
}

TEST_F(HostRun, GridsLiveOnlyDuringTheRun)
{
    // Full table with the grid functions, static so it is filled only once.
    static FunctionTable full = [] {
        FunctionTable t;
        registerAllFunctions(t);
        return t;
    }();
    ScriptHost withGrids(&full);
    withGrids.setProgramFolder(program);
    withGrids.setErrorReporter([this](const QString& text) { errors << text; });
    // Counts the slots holding a grid across all kGridCount indexes.
    auto slotsInUse = [&] {
        int n = 0;
        for (int i = 0; i < ScriptHost::kGridCount; ++i)
            n += withGrids.grid(i) ? 1 : 0;
        return n;
    };
    // A grid left from outside a run is gone after the next run.
    withGrids.grid(4) = std::make_shared<ScriptGrid>();
    // Grid_Create(5) returns true and sets the code to 1; the results of the other two calls are
    // not checked.
    const QString ok =
        script(QStringLiteral("grids.pas"), QStringLiteral("begin\n  if Grid_Create(5) then Script_Error_Code := 1;\n"
                                                           "  Grid_Create(1);\n  Grid_Create(100);\nend."));
    ASSERT_TRUE(withGrids.Script_RunFile(ok, &messages));
    EXPECT_EQ(withGrids.results().errorCode, 1);
    // After the run no slot holds a grid, including slot 4.
    EXPECT_EQ(slotsInUse(), 0);
    const QString failing = script(QStringLiteral("gridfail.pas"),
                                   QStringLiteral("begin\n  Grid_Create(7);\n  RaiseException('stop');\nend."));
    // A run that stops on an exception also leaves every slot empty and reports the exception
    // text.
    EXPECT_FALSE(withGrids.Script_RunFile(failing, &messages));
    EXPECT_EQ(errors, QStringList{QStringLiteral("stop")});
    EXPECT_EQ(slotsInUse(), 0);
}
