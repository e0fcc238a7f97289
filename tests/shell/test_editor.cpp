// The script editor driven through its widgets: error check, run-time errors, execution in debug mode,
// the modified flag, New/Save and the questions of OK and Cancel.
#include "shell_fixture.h"

#include "host/script_host.h"
#include "shell/editor/editor_dialog.h"
#include "shell/editor/script_view.h"
#include "shell/ui/message_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace ormivex;
using namespace ormivex::test;

namespace {

// Each test gets its own temporary folder, used as both the host's program folder and its
// variables folder. Script files and the variables file qxFS_LVG.txt written by a test land there
// and are removed with the QTemporaryDir.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below depends on the temporary folder, so the test stops here if it could not
        // be created.
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash lets the tests build paths by plain concatenation, such as folder +
        // "Scripts/e.pas".
        folder = tmp.path() + u'/';
        // The tests write script files straight into Scripts/ and the save-dialog test expects
        // that folder as its start directory, so it has to exist before any editor opens.
        QDir(folder).mkpath(QStringLiteral("Scripts"));
        host.setProgramFolder(folder);
        host.setVarsFolder(folder);
    }
    // An editor shown without a modal loop, so the test can drive it step by step.
    std::unique_ptr<TDlg_fsEditor> open(const QString& path, const QString& text = QString())
    {
        // A null text means the file on disk is opened as it is; an empty but non-null text would
        // still overwrite it with nothing.
        if (!text.isNull())
            writeText(path, text);
        auto editor = std::make_unique<TDlg_fsEditor>(host);
        editor->load(path, nullptr, nullptr);
        // Debug mode is switched on here for every editor opened through this helper. The run test
        // depends on it: its script prints "debug" only when Script_Mode_ItsDebug is true.
        host.setDebugMode(true);
        // The editor is shown without a modal loop and made active so that QTest key clicks such
        // as Ctrl+F9, F9, Ctrl+N and Ctrl+S reach the memo. EXPECT is used instead of ASSERT
        // because gtest's ASSERT macros need a void function, so a window that never becomes
        // active is reported but the test goes on.
        editor->show();
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    }

    // Declared first, so it is destroyed last, after the host that was given its path.
    QTemporaryDir tmp;
    QString folder;
    ScriptHost host;
};

} // namespace

// The check is run from the sb_CtrlErr button on a script whose third line has an operator with
// nothing after it.
TEST_F(EditorTest, CompileErrorPutsTheCaretOnItsLineAndColumn)
{
    auto editor = open(folder + QStringLiteral("Scripts/e.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  x := 1 +;\nEND.\n"));
    // The caret starts away from the error so the checks below prove that the check moved it.
    editor->fsSyntMemo->placeCaret(1, 3);
    // The single error box is answered with OK. Its text is collected in answers.texts and
    // compared below with the host's compile report.
    DialogAnswers answers;
    answers.ok();
    QTest::mouseClick(editor->sb_CtrlErr, Qt::LeftButton);
    ASSERT_EQ(answers.texts.size(), 1);
    const CompileReport& report = host.compileReport();
    // The box shows "Error in " followed by the report text. The next check requires that text to
    // begin with "line:column -> " made from the report's own numbers, so the box and the caret
    // always agree.
    EXPECT_EQ(answers.texts[0], QStringLiteral("Error in ") + report.text);
    EXPECT_TRUE(report.text.startsWith(QString::number(report.line) + u':' + QString::number(report.column)
                                       + QStringLiteral(" -> ")))
        << report.text.toStdString();
    EXPECT_EQ(report.line, 3);
    EXPECT_EQ(editor->fsSyntMemo->caretLine(), report.line);
    EXPECT_EQ(editor->fsSyntMemo->caretColumn(), report.column);
    // Only the caret moved, and that must not set the modified flag.
    EXPECT_FALSE(editor->modified()) << "the check changes nothing";
}

TEST_F(EditorTest, CompileErrorAtLine3Column7)
{
    // Column 7 of line 3 is where the parser stops: after "  x :=" an expression is missing.
    auto editor = open(folder + QStringLiteral("Scripts/e.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  x :=;\nEND.\n"));
    DialogAnswers answers;
    answers.ok();
    // Ctrl+F9 in the memo runs the same check as the sb_CtrlErr button.
    QTest::keyClick(editor->fsSyntMemo, Qt::Key_F9, Qt::ControlModifier);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith(u"Error in 3:7 -> ")) << answers.texts[0].toStdString();
    // The prefix "Error in 3:7 -> " is 16 characters long; a longer box text proves the engine's
    // message was appended after it.
    EXPECT_GT(answers.texts[0].size(), QStringLiteral("Error in 3:7 -> ").size()) << "the engine's message follows";
    EXPECT_EQ(editor->fsSyntMemo->caretLine(), 3);
    EXPECT_EQ(editor->fsSyntMemo->caretColumn(), 7);
    // The line stays marked until the text changes.
    EXPECT_EQ(editor->fsSyntMemo->errorLine(), 3);
    // The error box took the activation, so the window is activated again before typing; otherwise
    // the key clicks would not reach the memo.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // The caret sits at 3:7, just before the ';', so typing " 1" turns the line into "  x := 1;".
    // Any change to the text clears the marked line, which then reads 0.
    QTest::keyClicks(editor->fsSyntMemo, QStringLiteral(" 1"));
    EXPECT_EQ(editor->fsSyntMemo->errorLine(), 0);
}

TEST_F(EditorTest, CheckOfAGoodScriptSaysOkAndKeepsTheCaret)
{
    auto editor = open(folder + QStringLiteral("Scripts/g.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  Msg_Add('x');\nEND.\n"));
    // This caret place is checked again after the "Ok" box, so a check that finds no error leaves
    // the caret where it was.
    editor->fsSyntMemo->placeCaret(3, 4);
    DialogAnswers answers;
    answers.ok();
    QTest::mouseClick(editor->sb_CtrlErr, Qt::LeftButton);
    EXPECT_EQ(answers.texts, QStringList{"Ok"});
    EXPECT_EQ(editor->fsSyntMemo->caretLine(), 3);
    EXPECT_EQ(editor->fsSyntMemo->caretColumn(), 4);
}

TEST_F(EditorTest, RunTimeErrorsPutTheCaretOnTheStatementThatRaised)
{
    // The engine's own place of the failing statement: in the main text, inside a procedure called from
    // further down, and in a JScript declaration.
    const struct {
        // Each case holds the script text, the line and column where the caret must land, and the
        // full box text, or nullptr where only the "Error in line:column -> " prefix is compared.
        const char* text;
        int line, column;
        const char* box;
    } cases[] = {
        {"#language PascalScript\nvar i: Integer;\nBEGIN\n  i := 10 div i;\n  Msg_Add('never');\nEND.\n", 4, 3,
         "Error in 4:3 -> Division by zero"},
        {"#language PascalScript\nprocedure Fail;\nvar s: TStringList;\nbegin\n  s := nil;\n  s.Add('x');\nend;\n"
         "BEGIN\n  Msg_Add('one');\n  Fail;\nEND.\n",
         6, 3, nullptr},
        {"#language JScript\nvar a = 1;\n\nvar b = a / 0;\n", 4, 7, "Error in 4:7 -> Floating point division by zero"},
    };
    for (const auto& c : cases) {
        // Every case writes its script to the same r.pas and opens a new editor on it, so no state
        // carries over from the previous case.
        auto editor = open(folder + QStringLiteral("Scripts/r.pas"), QString::fromUtf8(c.text));
        // The caret is reset to 1:1 so the checks below prove that the failed run moved it to the
        // failing statement.
        editor->fsSyntMemo->placeCaret(1, 1);
        DialogAnswers answers;
        answers.ok();
        // Plain F9, without Ctrl, runs the script, so these errors come from execution and not
        // from the check.
        QTest::keyClick(editor->fsSyntMemo, Qt::Key_F9);
        ASSERT_EQ(answers.texts.size(), 1) << c.text;
        if (c.box) {
            EXPECT_EQ(answers.texts[0], QString::fromUtf8(c.box));
        }
        EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Error in %1:%2 -> ").arg(c.line).arg(c.column)))
            << answers.texts[0].toStdString();
        EXPECT_EQ(editor->fsSyntMemo->caretLine(), c.line) << c.text;
        EXPECT_EQ(editor->fsSyntMemo->caretColumn(), c.column) << c.text;
        // The marked error line is the same line the caret was put on.
        EXPECT_EQ(editor->fsSyntMemo->errorLine(), c.line) << c.text;
    }
}

TEST_F(EditorTest, ErrorCheckListsTheWarningsInThePanel)
{
    auto editor = open(folder + QStringLiteral("Scripts/w.js"),
                       QStringLiteral("#language JScript\nMsg_Add(\"a\");\nMsg_Ad(\"b\");\ncount = 1;\n"));
    // This line is in the panel before the check. Finding it first afterwards proves the check
    // appends its warnings rather than clearing the panel.
    editor->Panel_Msg_Main->lines().append(QStringLiteral("earlier"));
    {
        DialogAnswers answers;
        answers.ok();
        QTest::mouseClick(editor->sb_CtrlErr, Qt::LeftButton);
        // Warnings alone do not fail the check: the box still says "Ok".
        EXPECT_EQ(answers.texts, QStringList{"Ok"});
    }
    const QStringList lines = editor->Panel_Msg_Main->lines().lines();
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], u"earlier");
    EXPECT_TRUE(lines[1].startsWith(u"3:1: warning: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(u"Msg_Ad")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(u"a call through it does nothing")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"4:1: warning: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(u"count")) << lines[2].toStdString();

    // A .js file without its "#language" line is read as PascalScript: the failed check says so.
    editor->fsSyntMemo->setText(QStringLiteral("Msg_Add(\"a\");\n"));
    // The panel is cleared so the one note line can be counted exactly.
    editor->Panel_Msg_Main->clearAll();
    {
        DialogAnswers answers;
        answers.ok();
        QTest::mouseClick(editor->sb_CtrlErr, Qt::LeftButton);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].startsWith(u"Error in ")) << answers.texts[0].toStdString();
    }
    ASSERT_EQ(editor->Panel_Msg_Main->lines().count(), 1);
    // Besides the error box, the panel gets one note at 1:1 that names PascalScript as the
    // language used.
    EXPECT_TRUE(editor->Panel_Msg_Main->lines().lines()[0].startsWith(u"1:1: note: "));
    EXPECT_TRUE(editor->Panel_Msg_Main->lines().lines()[0].contains(u"PascalScript"));
}

TEST_F(EditorTest, InputDataPanelIsShownOnRequestAndRestoredAfterRuns)
{
    auto editor = open(folder + QStringLiteral("Scripts/i.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  Msg_Add('x');\nEND.\n"));
    // The panel starts hidden, but already holds its title and two sample lines of input data.
    EXPECT_FALSE(editor->GB_InputData->isVisible());
    EXPECT_EQ(editor->GB_InputData->title(), u"Входные данные скрипта: ");
    EXPECT_EQ(editor->Memo_InputData->toPlainText(), u"T=123,P=321,A=789.4321\nT=124,P=322,A=790.4321");
    // actInputData toggles the panel; it is triggered a second time at the end of the test to hide
    // it again.
    editor->actInputData->trigger();
    EXPECT_TRUE(editor->GB_InputData->isVisible());
    // Typed while the script runs (it lets events be handled at each message): put back afterwards only
    // with "АвтоВосстановление" checked.
    const QString before = editor->Memo_InputData->toPlainText();
    // The handler fires for each message row the run adds to the panel and appends "typed" to the
    // input memo, as if typed during the run. Because the editor is the connection's context, the
    // connection goes away with the editor.
    QObject::connect(editor->Panel_Msg_Main->list()->model(), &QAbstractItemModel::rowsInserted, editor.get(),
                     [&] { editor->Memo_InputData->appendPlainText(QStringLiteral("typed")); });
    // The click lands 5 pixels from the left edge, on the check indicator, so it toggles the box
    // like a user would.
    QTest::mouseClick(editor->cb_AutoRestore, Qt::LeftButton, {}, QPoint(5, editor->cb_AutoRestore->height() / 2));
    ASSERT_TRUE(editor->cb_AutoRestore->isChecked());
    // The script adds one message, so "typed" is appended once during the run; with the box
    // checked the memo is put back to its text from before the run.
    editor->commandExecute();
    EXPECT_EQ(editor->Memo_InputData->toPlainText(), before);
    editor->cb_AutoRestore->setChecked(false);
    editor->commandExecute();
    // With the box unchecked the text typed during the run stays: appendPlainText added it as a
    // new line after the old text.
    EXPECT_EQ(editor->Memo_InputData->toPlainText(), before + QStringLiteral("\ntyped"));
    editor->actInputData->trigger();
    EXPECT_FALSE(editor->GB_InputData->isVisible());
}

TEST_F(EditorTest, ExecuteRunsTheTextInTheWindowInDebugMode)
{
    // The file on disk says something else: the run takes the window's text.
    auto editor =
        open(folder + QStringLiteral("Scripts/d.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    // The window's text now differs from the file on disk, which holds an empty program.
    editor->fsSyntMemo->setText(QStringLiteral(
        "#language PascalScript\nBEGIN\n  if Script_Mode_ItsDebug then Msg_Add('debug') else Msg_Add('plain');\n"
        "  Msg_Add('second');\nEND.\n"));
    // The caret is placed before the run so the check below can prove the run puts it back.
    editor->fsSyntMemo->placeCaret(2, 2);
    QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
    // "debug" shows the run saw debug mode, which open() set; "second" shows the messages keep
    // their order.
    EXPECT_EQ(editor->Panel_Msg_Main->lines().lines(), (QStringList{"debug", "second"}));
    EXPECT_EQ(editor->fsSyntMemo->caretLine(), 2) << "the caret goes back where it was";
    EXPECT_EQ(editor->fsSyntMemo->caretColumn(), 2);
    // Running does not save: the file still holds the text it was opened with.
    EXPECT_EQ(readAll(folder + QStringLiteral("Scripts/d.pas")), "#language PascalScript\nBEGIN\nEND.\n");
}

TEST_F(EditorTest, AutoModeShowsThePanelOnlyDuringARun)
{
    auto editor = open(folder + QStringLiteral("Scripts/a.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  Msg_Add('x');\nEND.\n"));
    // In Auto mode the message panel is hidden while no script runs.
    editor->actPanelAuto->trigger();
    EXPECT_TRUE(editor->actPanelAuto->isChecked());
    EXPECT_FALSE(editor->Panel_Msg_Main->isVisible());
    bool visibleDuringRun = false;
    // The panel's visibility is recorded each time a message row is inserted, which happens while
    // the script is still running.
    QObject::connect(editor->Panel_Msg_Main->list()->model(), &QAbstractItemModel::rowsInserted, editor.get(),
                     [&] { visibleDuringRun = editor->Panel_Msg_Main->isVisible(); });
    QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
    EXPECT_TRUE(visibleDuringRun);
    EXPECT_FALSE(editor->Panel_Msg_Main->isVisible());
    // The Show and Hide actions each set the panel's visibility directly.
    editor->actPanelShow->trigger();
    EXPECT_TRUE(editor->Panel_Msg_Main->isVisible());
    editor->actPanelHide->trigger();
    EXPECT_FALSE(editor->Panel_Msg_Main->isVisible());
}

TEST_F(EditorTest, ModifiedFlagFollowsEditsAndItsButton)
{
    // The file holds only the language line, so loading it must leave the modified flag clear.
    auto editor = open(folder + QStringLiteral("Scripts/m.pas"), QStringLiteral("#language PascalScript\n"));
    EXPECT_FALSE(editor->modified());
    EXPECT_FALSE(editor->Label_YesModify->isVisible());
    QTest::keyClicks(editor->fsSyntMemo, QStringLiteral("x"));
    EXPECT_TRUE(editor->modified());
    EXPECT_TRUE(editor->Label_YesModify->isVisible());
    // sb_ModifyClear hides the modified label; the test checks only the label here.
    QTest::mouseClick(editor->sb_ModifyClear, Qt::LeftButton);
    EXPECT_FALSE(editor->Label_YesModify->isVisible());
}

TEST_F(EditorTest, NewAsksWhenModifiedAndSaveWritesTheTemplateOverTheFile)
{
    const QString path = folder + QStringLiteral("Scripts/n.js");
    // The file holds "old" without a "#language" line, and the caret starts before it, so the
    // typed "edit" gives "editold".
    auto editor = open(path, QStringLiteral("old"));
    QTest::keyClicks(editor->fsSyntMemo, QStringLiteral("edit"));
    // The language is chosen before New. The template saved later begins with "#language JScript",
    // which the test ties to this choice.
    editor->cbListLangs->setCurrentIndex(2);
    {
        DialogAnswers answers;
        // Cancel on the question about the changed script keeps the edited text.
        answers.cancel();
        QTest::mouseClick(editor->sb_New, Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList{"Внимание!\nСкрипт был изменен. Продолжить ?"});
    }
    EXPECT_TRUE(editor->fsSyntMemo->text().startsWith(u"editold"));
    // The box took the activation; the keys go to the editor again once it is active.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    {
        DialogAnswers answers;
        answers.ok();
        // Ctrl+N answered with OK replaces the text with the template, clears the modified flag
        // and keeps the file name.
        QTest::keyClick(editor->fsSyntMemo, Qt::Key_N, Qt::ControlModifier);
    }
    EXPECT_FALSE(editor->modified());
    EXPECT_EQ(editor->fileName(), path);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // Ctrl+S saves to the current file name without asking for a name.
    QTest::keyClick(editor->fsSyntMemo, Qt::Key_S, Qt::ControlModifier);
    QStringList lines;
    ASSERT_TRUE(readScriptText(path, lines));
    EXPECT_EQ(lines.value(0), u"#language JScript");
    EXPECT_EQ(lines.value(3), u"//FileName: ???");
    EXPECT_EQ(lines.value(4), u"//DirName: ");
}

TEST_F(EditorTest, CancelAfterAnEditAsksAndOkOpensTheSaveDialog)
{
    const QString path = folder + QStringLiteral("Scripts/c.pas");
    writeText(path, QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    DialogAnswers answers;
    bool saveDialogShown = false;
    // The answers follow the order of the windows: first the modal editor itself, then OK to the
    // save question, then the save dialog, which is rejected.
    answers
        .then([](QWidget* w) {
            auto* editor = qobject_cast<TDlg_fsEditor*>(w);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->windowTitle(), u"Редактор скриптов");
            // "//" is typed only so that the script counts as modified when Cancel is pressed.
            QTest::keyClicks(editor->fsSyntMemo, QStringLiteral("//"));
            QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
        })
        .ok()
        .on<QFileDialog>([&](QFileDialog* dialog) {
            saveDialogShown = true;
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            // The save dialog starts in the program folder's Scripts folder.
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(),
                      QDir(folder + QStringLiteral("Scripts")).absolutePath());
            dialog->reject();
        });
    host.setDebugMode(false);
    // Editor_Open returns false even though OK answered the question, because the save dialog was
    // rejected.
    EXPECT_FALSE(Editor_Open(host, path));
    EXPECT_EQ(answers.texts, QStringList{"Скрипт был изменен! Может его надо сохранить?"});
    EXPECT_TRUE(saveDialogShown);
    EXPECT_EQ(readAll(path), "#language PascalScript\nBEGIN\nEND.\n") << "nothing saved";
    EXPECT_FALSE(host.debugMode());
    // After the editor closes the host has no message lines attached.
    EXPECT_EQ(host.messageLines(), nullptr);
}

TEST_F(EditorTest, CancelWithoutAnEditAsksNothingAndOkSavesWithoutAsking)
{
    const QString path = folder + QStringLiteral("Scripts/o.pas");
    writeText(path, QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            auto* editor = qobject_cast<TDlg_fsEditor*>(w);
            ASSERT_NE(editor, nullptr);
            // Editor_Open shows the editor modally, unlike open() in the fixture.
            EXPECT_TRUE(editor->isModal());
            QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
        });
        // The editor was not changed, so Cancel closes it with no question box to answer.
        EXPECT_FALSE(Editor_Open(host, path));
    }
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            auto* editor = qobject_cast<TDlg_fsEditor*>(w);
            ASSERT_NE(editor, nullptr);
            editor->fsSyntMemo->placeCaret(3, 5);
            QTest::keyClicks(editor->fsSyntMemo, QStringLiteral(" //end"));
            QTest::mouseClick(editor->btnOk, Qt::LeftButton);
        });
        // OK saves to the existing file without showing a save dialog.
        EXPECT_TRUE(Editor_Open(host, path));
    }
    // The file was written with LF line ends and is saved with CRLF line ends, with the edit on
    // the last line.
    EXPECT_EQ(readAll(path), "#language PascalScript\r\nBEGIN\r\nEND. //end\r\n");
}

TEST_F(EditorTest, ExecuteWithoutSavingVariablesLeavesTheFilesAlone)
{
    // The global variables file holds Counter=1 in the form name=VAR|type|value.
    writeText(folder + QStringLiteral("qxFS_LVG.txt"), QStringLiteral("Counter=VAR|Integer|1\n"));
    auto editor = open(folder + QStringLiteral("Scripts/v.pas"),
                       QStringLiteral("#language PascalScript\nBEGIN\n  Counter := Counter + 1;\nEND.\n"));
    // With the box unchecked, the run changes Counter but neither the global variables file nor a
    // qxFS_LVGrp.txt in Scripts may be written.
    editor->cb_YesVarGlobsSave->setChecked(false);
    QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
    EXPECT_EQ(readAll(folder + QStringLiteral("qxFS_LVG.txt")), "Counter=VAR|Integer|1\n");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Scripts/qxFS_LVGrp.txt")));
    editor->cb_YesVarGlobsSave->setChecked(true);
    QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
    const QString saved = QString::fromUtf8(readAll(folder + QStringLiteral("qxFS_LVG.txt")));
    // Spaces are allowed before each '|'. The value 2 means only the second run's increment was
    // saved; if the first run's change had been kept anywhere, the result would be 3.
    EXPECT_TRUE(saved.contains(QRegularExpression(QStringLiteral("Counter=VAR\\s*\\|Integer\\s*\\|2"))))
        << saved.toStdString();
}
