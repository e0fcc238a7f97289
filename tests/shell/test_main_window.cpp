// The main window driven through its widgets: first start and close in a program folder, the browser,
// and the commands Execute, Add, Delete, Create folder and Help with their messages.
#include "shell_fixture.h"

#include "host/languages.h"
#include "host/script_host.h"
#include "platform/ini_file.h"
#include "shell/dialogs/new_script_dialog.h"
#include "shell/editor/editor_dialog.h"
#include "shell/editor/script_view.h"
#include "shell/mainwindow/main_window.h"
#include "shell/ui/message_panel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace ormivex;
using namespace ormivex::test;

// Registers ShellEnvironment as a process-wide gtest environment during static initialisation, so
// it is set up before the first test below runs; gtest takes ownership of the object, and the
// pointer is kept only so that the call is made.
static ::testing::Environment* const shellEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

namespace {

// Each test gets its own temporary directory as the program folder, so the settings file and
// scripts from one test never reach another; start and close may be called more than once within a
// test, as the layout test does to check a restart.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the temporary directory could not be made, the test stops here, before any settings
        // or scripts are written to a path that does not exist.
        ASSERT_TRUE(tmp.isValid());
        // The folder keeps a trailing slash, so paths below are built by plain concatenation, and
        // comparisons with currentFolder and Dir_Start expect that slash.
        folder = tmp.path() + u'/';
    }

    // Creates the window and waits for its start-up step, as the timer runs it.
    void start()
    {
        // The host is built first and told the folder; the window then takes it by reference, so
        // the host must outlive the window, which is why close() resets them in the opposite
        // order.
        host = std::make_unique<ScriptHost>();
        host->setProgramFolder(folder);
        window = std::make_unique<TForm1>(*host, folder, QStringLiteral("ormivex"));
        window->show();
        window->activateWindow();
        // Waits first for activation, so that key clicks sent later reach the window, and then
        // polls started() for up to 5000 ms, because the start-up step runs from a timer after
        // show and not inside show.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->started(); }, 5000));
    }
    void close()
    {
        // Closing before destruction lets the window's close handling run; the tests read
        // Date_Close, fn_Last and HotKeys/Yes only after this call. The window is reset before the
        // host because it holds a reference to the host.
        window->close();
        window.reset();
        host.reset();
    }
    QString ini() const { return folder + QStringLiteral("Ormivex.ini"); }
    QString read(const char* section, const char* key) const
    {
        return Ini_ReadText(ini(), QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    void clickFile(const QString& name)
    {
        QListWidget* list = window->FileListBox1;
        const auto found = list->findItems(name, Qt::MatchExactly);
        // Exactly one exact match is required, so a wrong filter or folder fails here with the
        // name in the message instead of clicking the wrong row.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The click lands on the centre of the item's rectangle in the viewport, so the selection
        // goes through the same mouse path a user would take.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    // Answers the new-script dialog with a name and a language.
    static DialogAnswers::Answer newScript(const QString& name, int language)
    {
        // The lambda captures name and language by value because it runs later, when the dialog is
        // shown. Edit_FN is cleared before typing so any text already there cannot end up in front
        // of the name. Language is an index into cbListLangs: the tests pass 0 to get fresh.pas
        // and 1 to get test.cpp.
        return [name, language](QWidget* w) {
            auto* dialog = qobject_cast<TDlg_FS_FileName_New*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->Edit_FN->clear();
            QTest::keyClicks(dialog->Edit_FN, name);
            dialog->cbListLangs->setCurrentIndex(language);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        };
    }

    // Members are destroyed in reverse order, so window and host go before tmp removes the
    // directory they write into.
    QTemporaryDir tmp;
    QString folder;
    std::unique_ptr<ScriptHost> host;
    std::unique_ptr<TForm1> window;
};

// The ABOUT section's keys in the order they stand in the file.
QStringList aboutKeys(const QByteArray& ini)
{
    QStringList keys;
    bool inAbout = false;
    // Works on the raw bytes rather than through the ini reader, because only the file itself
    // shows the order of the keys.
    for (const QByteArray& raw : ini.split('\n')) {
        // trimmed() also strips the carriage return of CRLF lines, so "[ABOUT]\r" still matches
        // the header.
        const QString line = QString::fromUtf8(raw).trimmed();
        // Any section header switches the state: true only for [ABOUT], false for every other
        // section, so keys of later sections are not collected. For "[ABOUT]\r\nVersion=0.18" the
        // key collected is "Version"; lines without '=' are skipped.
        if (line.startsWith(u'['))
            inAbout = line == u"[ABOUT]";
        else if (inAbout && line.contains(u'='))
            keys.append(line.left(line.indexOf(u'=')));
    }
    return keys;
}

} // namespace

TEST_F(MainWindowTest, FirstStartAndCloseWriteTheSettingsInOrder)
{
    start();
    // The first start creates Scripts under the program folder and opens the browser in it.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Scripts")).isDir());
    EXPECT_EQ(window->currentFolder(), folder + QStringLiteral("Scripts/"));
    // The order is part of what is checked, not just the set of keys, and Date_Close is not yet in
    // the list because it is written only on close.
    EXPECT_EQ(aboutKeys(readAll(ini())), (QStringList{"AboutR", "About", "EXE_name", "Version", "Status", "Author",
                                                      "(c)", "Dir_Start", "Date_Open"}));
    EXPECT_EQ(read("ABOUT", "EXE_name"), u"ormivex");
    EXPECT_EQ(read("ABOUT", "Version"), u"0.18 [15.07.2015]");
    EXPECT_EQ(read("ABOUT", "Dir_Start"), folder);
    EXPECT_EQ(read("FireBird", "YesConnectOnStart"), u"0");
    EXPECT_EQ(read("FireBird", "YesDisconnectOnStart"), u"1");
    EXPECT_EQ(window->nVersion->text(), u"Версия: 0.18 [15.07.2015]");
    EXPECT_FALSE(window->nVersion->isEnabled());
    EXPECT_EQ(host->settings().programFolder, folder);
    // The hot-key setting and its file are written only on close, not at start-up.
    EXPECT_EQ(read("HotKeys", "Yes"), u"<none>");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("qxFS_HotKeys.txt")));

    close();
    // After the close the hot-key setting is present as "0", and the hot-key file exists with a
    // size of 0 bytes.
    EXPECT_EQ(read("HotKeys", "Yes"), u"0");
    EXPECT_NE(read("ABOUT", "Date_Close"), u"<none>");
    // With no file clicked, close writes no fn_Last at all rather than an empty value.
    EXPECT_EQ(read("Script", "fn_Last"), u"<none>") << "nothing was selected";
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("qxFS_HotKeys.txt")).isFile());
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("qxFS_HotKeys.txt")).size(), 0);
    // Nothing but the program's own files, and no probe left behind.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ormivex.ini", "Scripts", "qxFS_HotKeys.txt"}));
}

TEST_F(MainWindowTest, CloseNamesTheSelectedScriptAndKeepsThePermission)
{
    QDir(folder).mkpath(QStringLiteral("Scripts/sub"));
    writeText(folder + QStringLiteral("Scripts/sub/b.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    writeText(folder + QStringLiteral("Scripts/a.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    // The script last edited is selected again at start-up, in its folder.
    Ini_WriteText(ini(), QStringLiteral("Script"), QStringLiteral("fn_Edit_Last"),
                  folder + QStringLiteral("Scripts/sub/b.pas"));
    // HotKeys/Yes set to 1 before start should come back as a checked box.
    Ini_WriteText(ini(), QStringLiteral("HotKeys"), QStringLiteral("Yes"), QStringLiteral("1"));
    start();
    EXPECT_TRUE(window->cb_YesHotKey->isChecked());
    EXPECT_EQ(window->currentFolder(), folder + QStringLiteral("Scripts/sub/"));
    EXPECT_EQ(window->selectedScript(), folder + QStringLiteral("Scripts/sub/b.pas"));
    EXPECT_EQ(window->Label_fnScript->text(), u"b.pas");
    EXPECT_EQ(window->Label_LangName->text(), u"PascalScript");
    // Selecting a script shows its file name, its language from the #language line, and a text
    // preview.
    EXPECT_TRUE(window->fsSyntMem->isVisible());

    // The click goes at x = 5, in the middle of the box's height, to hit the check indicator
    // rather than relying on the label's area.
    QTest::mouseClick(window->cb_YesHotKey, Qt::LeftButton, {}, QPoint(5, window->cb_YesHotKey->height() / 2));
    EXPECT_EQ(read("HotKeys", "Yes"), u"0") << "clicking the box writes at once";
    // Going back up to Scripts makes a.pas visible in the list, so clicking it changes the
    // selection that close records in fn_Last.
    window->setCurrentFolder(folder + QStringLiteral("Scripts"));
    clickFile(QStringLiteral("a.pas"));
    close();
    EXPECT_EQ(read("Script", "fn_Last"), folder + QStringLiteral("Scripts/a.pas"));
    EXPECT_EQ(read("HotKeys", "Yes"), u"0");
}

TEST_F(MainWindowTest, ExecuteShowsMessagesAndPicksTheTabByTheOutcome)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    writeText(folder + QStringLiteral("Scripts/good.pas"),
              QStringLiteral("#language PascalScript\nBEGIN\n  Msg_Add('hello');\n  Msg_Add('world');\nEND.\n"));
    writeText(folder + QStringLiteral("Scripts/bad.pas"),
              QStringLiteral("#language PascalScript\nBEGIN\n  x := ;\nEND.\n"));
    writeText(folder + QStringLiteral("Scripts/fails.pas"),
              QStringLiteral("#language PascalScript\nvar i: Integer;\nBEGIN\n  Msg_Add('before');\n  i := 0;\n  i := "
                             "10 div i;\nEND.\n"));
    start();

    clickFile(QStringLiteral("good.pas"));
    QTest::mouseClick(window->sb_Script_Exec, Qt::LeftButton);
    // A successful run leaves the script tab in front; the two failure cases below switch to the
    // log tab.
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Script);
    EXPECT_EQ(window->messagePanel()->lines().lines(), (QStringList{"hello", "world"}));
    EXPECT_EQ(window->messagePanel()->list()->count(), 2);
    EXPECT_EQ(window->messagePanel()->list()->currentRow(), 1) << "the last message is selected";
    // The detail view stays empty until a row is clicked.
    EXPECT_TRUE(window->messagePanel()->detail()->toPlainText().isEmpty());

    {
        // Each DialogAnswers lives only in its braces, so answers set up for one command cannot be
        // used by a dialog of the next.
        DialogAnswers answers;
        answers.ok();
        clickFile(QStringLiteral("bad.pas"));
        // F9 on the file list starts the same Execute command as the button.
        QTest::keyClick(window->FileListBox1, Qt::Key_F9);
        EXPECT_EQ(answers.texts, QStringList{"Ошибка компиляции Скрипта"});
    }
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Log);

    // The tab is put back first, so the check after the next run shows that the failure switched
    // it again.
    window->PC_work->setCurrentWidget(window->ts_Script);
    {
        DialogAnswers answers;
        answers.ok();
        clickFile(QStringLiteral("fails.pas"));
        QTest::mouseClick(window->sb_Script_Exec, Qt::LeftButton);
        // The top-level report names the failing statement's place, as the headless runner does.
        EXPECT_EQ(answers.texts, QStringList{"fails.pas:6:3: Division by zero"});
    }
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Log);
    EXPECT_EQ(window->messagePanel()->lines().lines(), (QStringList{"hello", "world", "before"}))
        << "runs never clear the list";

    // The message panel's buttons behave as the editor's.
    QListWidget* list = window->messagePanel()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(window->messagePanel()->detail()->toPlainText(), u"hello");
    QTest::mouseClick(window->messagePanel()->copyButton(), Qt::LeftButton);
    // Copy puts a CRLF after every line, including the last one.
    EXPECT_EQ(QApplication::clipboard()->text(), u"hello\r\nworld\r\nbefore\r\n");
    // Clear empties the list widget, the stored lines and the detail view together.
    QTest::mouseClick(window->messagePanel()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(window->messagePanel()->lines().count(), 0);
    EXPECT_TRUE(window->messagePanel()->detail()->toPlainText().isEmpty());

    // The way in for other callers: run a file, add a line.
    EXPECT_TRUE(window->runScriptFile(folder + QStringLiteral("Scripts/good.pas")));
    window->addMessage(QStringLiteral("from outside"));
    EXPECT_EQ(window->messagePanel()->lines().lines(), (QStringList{"hello", "world", "from outside"}));

    // A run adding many lines: when it ends, the line last asked for is selected (not a later quiet one).
    writeText(folder + QStringLiteral("Scripts/many.pas"),
              QStringLiteral("#language PascalScript\nvar i: Integer;\nBEGIN\n  Msg_Clear;\n  for i := 1 to 3000 do\n"
                             "    Msg_Add('line ' + IntToStr(i));\n  Msg_Add('quiet', False);\nEND.\n"));
    EXPECT_TRUE(window->runScriptFile(folder + QStringLiteral("Scripts/many.pas")));
    EXPECT_EQ(list->count(), 3001);
    EXPECT_EQ(list->currentRow(), 2999);
    EXPECT_EQ(list->currentItem()->text(), u"line 3000");
}

TEST_F(MainWindowTest, ExecuteOfAScriptDeletedMeanwhileSaysSo)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    writeText(folder + QStringLiteral("Scripts/gone.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    start();
    clickFile(QStringLiteral("gone.pas"));
    // The file is removed after it was selected, so the list still names it when Execute is
    // pressed.
    QFile::remove(folder + QStringLiteral("Scripts/gone.pas"));
    DialogAnswers answers;
    answers.ok();
    QTest::mouseClick(window->sb_Script_Exec, Qt::LeftButton);
    EXPECT_EQ(answers.texts, QStringList{"Ошибка! Скрипт не найден"});
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Log);
}

TEST_F(MainWindowTest, AddReportsTheCasesOfItsMessages)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    writeText(folder + QStringLiteral("Scripts/old.pas"), QStringLiteral("mine"));
    start();
    // The Add cases below depend on the filter: a script in another language is written but not
    // shown.
    ASSERT_EQ(window->FilterComboBox1->currentIndex(), 0) << "the list starts with *.pas";

    // C++ while the list shows *.pas: written, but not in the list.
    {
        DialogAnswers answers;
        // Language index 1 writes test.cpp, which the *.pas filter hides, so the step that looks
        // for the new file in the list reports the error (4) message even though the file exists.
        answers.then(newScript(QStringLiteral("test"), 1)).ok();
        QTest::mouseClick(window->sb_Script_Add, Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList{"Ошибка(4)! Файл нового скрипта НЕ найден"});
    }
    QStringList lines;
    ASSERT_TRUE(readScriptText(folder + QStringLiteral("Scripts/test.cpp"), lines));
    // The new file starts with its #language line, and its fourth line, index 3, names the file.
    EXPECT_EQ(lines.value(0), u"#language C++Script");
    EXPECT_EQ(lines.value(3), u"//FileName: test.cpp");

    // An existing name.
    {
        DialogAnswers answers;
        // An existing name is refused with the error (2) message, and the old file's content is
        // left as it was.
        answers.then(newScript(QStringLiteral("old"), 0)).ok();
        QTest::mouseClick(window->sb_Script_Add, Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList{"Ошибка(2)! Такой скрипт существует"});
    }
    EXPECT_EQ(readAll(folder + QStringLiteral("Scripts/old.pas")), "mine");

    // Cancelled or blank: nothing, without a message.
    {
        DialogAnswers answers;
        // Only the name answer is given: a blank name, after trimming, ends Add with no message
        // box and no editor.
        answers.then(newScript(QStringLiteral("   "), 0));
        QTest::mouseClick(window->sb_Script_Add, Qt::LeftButton);
    }

    // A new Pascal script is listed, selected and opened in the editor; after it closes, fn_Edit_Last names it.
    {
        DialogAnswers answers;
        // The second answer is the editor that Add opens for a new Pascal script; Cancel closes it
        // without further questions.
        answers.then(newScript(QStringLiteral("fresh"), 0)).then([](QWidget* w) {
            auto* editor = qobject_cast<TDlg_fsEditor*>(w);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->Label_FileName->text().section(u'/', -1), u"fresh.pas");
            EXPECT_TRUE(editor->fsSyntMemo->text().startsWith(u"#language PascalScript"));
            QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
        });
        QTest::mouseClick(window->sb_Script_Add, Qt::LeftButton);
    }
    EXPECT_EQ(window->selectedScript(), folder + QStringLiteral("Scripts/fresh.pas"));
    EXPECT_EQ(read("Script", "fn_Edit_Last"), folder + QStringLiteral("Scripts/fresh.pas"));
    EXPECT_TRUE(window->fsSyntMem->text().startsWith(u"#language PascalScript"));
}

TEST_F(MainWindowTest, EditReloadsThePreviewWithTheSavedText)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    writeText(folder + QStringLiteral("Scripts/e.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    start();
    clickFile(QStringLiteral("e.pas"));
    DialogAnswers answers;
    answers.then([](QWidget* w) {
        auto* editor = qobject_cast<TDlg_fsEditor*>(w);
        ASSERT_NE(editor, nullptr);
        editor->fsSyntMemo->placeCaret(2, 1);
        QTest::keyClicks(editor->fsSyntMemo, QStringLiteral("//x"));
        QTest::keyClick(editor->fsSyntMemo, Qt::Key_Return);
        EXPECT_TRUE(editor->modified());
        // Alt+Enter presses OK, which saves without asking.
        QTest::keyClick(editor->fsSyntMemo, Qt::Key_Return, Qt::AltModifier);
    });
    QTest::keyClick(window->FileListBox1, Qt::Key_F4);
    // The editor saves with CRLF line endings, whatever endings the file had before.
    EXPECT_EQ(readAll(folder + QStringLiteral("Scripts/e.pas")), "#language PascalScript\r\n//x\r\nBEGIN\r\nEND.\r\n");
    EXPECT_TRUE(window->fsSyntMem->text().contains(u"//x"));
    EXPECT_EQ(read("Script", "fn_Edit_Last"), folder + QStringLiteral("Scripts/e.pas"));
    // Closing the editor leaves the host out of debug mode.
    EXPECT_FALSE(host->debugMode());
}

TEST_F(MainWindowTest, DeleteAsksTwiceAndOnlyOkProceeds)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    const QString path = folder + QStringLiteral("Scripts/del.pas");
    writeText(path, QStringLiteral("x"));
    start();
    clickFile(QStringLiteral("del.pas"));
    {
        DialogAnswers answers;
        // OK on the first question and Cancel on the second: the file must survive, showing that
        // both questions have to be confirmed.
        answers.ok().cancel();
        QTest::mouseClick(window->sb_Script_Del, Qt::LeftButton);
        EXPECT_EQ(answers.texts, (QStringList{"Желаете удалить скрипт ?\n" + path,
                                              "Последний раз спрашиваю! Удалить скрипт ?\n" + path}));
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    // The boxes took the activation; the key goes to the window again once it is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    {
        DialogAnswers answers;
        answers.ok().ok();
        QTest::keyClick(window->FileListBox1, Qt::Key_Delete);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(window->FileListBox1->count(), 0);
    EXPECT_EQ(window->Label_LangName->text(), u"???");
}

TEST_F(MainWindowTest, CreateFolderSanitizesTheName)
{
    start();
    auto typeName = [](const QString& text) {
        return [text](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), u"Новая папка");
            EXPECT_EQ(input->labelText(), u"Введите имя");
            auto* edit = input->findChild<QLineEdit*>();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    };
    {
        DialogAnswers answers;
        // "a:b" becomes a folder named a_b, and the browser moves into it.
        answers.then(typeName(QStringLiteral("a:b")));
        window->actCreateFolder->trigger();
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Scripts/a_b")).isDir());
    EXPECT_EQ(window->currentFolder(), folder + QStringLiteral("Scripts/a_b/"));
    {
        // A name of blanks only: nothing.
        DialogAnswers answers;
        // A name of blanks creates nothing: the current folder does not change and a_b stays
        // empty.
        answers.then(typeName(QStringLiteral("   ")));
        window->actCreateFolder->trigger();
    }
    EXPECT_EQ(window->currentFolder(), folder + QStringLiteral("Scripts/a_b/"));
    EXPECT_EQ(QDir(folder + QStringLiteral("Scripts/a_b")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
              0);
}

TEST_F(MainWindowTest, BrowserFiltersAndLanguageLabels)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    for (const char* name : {"p.pas", "c.cpp", "j.js", "b.bas", "v.vb", "UPPER.PAS"})
        writeText(folder + QStringLiteral("Scripts/") + QString::fromLatin1(name), QStringLiteral("'text\n"));
    start();
    auto shown = [&] {
        QStringList names;
        for (int i = 0; i < window->FileListBox1->count(); ++i)
            names.append(window->FileListBox1->item(i)->text());
        return names;
    };
    // Filter 0 matches .pas case-insensitively; the list is sorted ignoring case, as filter 4
    // shows with p.pas before UPPER.PAS before v.vb.
    EXPECT_EQ(shown(), (QStringList{"p.pas", "UPPER.PAS"}));
    const struct {
        int filter;
        QStringList names;
    } cases[] = {
        {1, {"c.cpp"}}, {2, {"j.js"}}, {3, {"b.bas"}}, {4, {"b.bas", "c.cpp", "j.js", "p.pas", "UPPER.PAS", "v.vb"}}};
    for (const auto& c : cases) {
        window->FilterComboBox1->setCurrentIndex(c.filter);
        EXPECT_EQ(shown(), c.names) << c.filter;
    }
    // A .bas file is of no known language: empty label, Pascal highlighting.
    clickFile(QStringLiteral("b.bas"));
    EXPECT_EQ(window->Label_LangName->text(), u"");
    EXPECT_EQ(window->fsSyntMem->highlighting(), stPascal);
    clickFile(QStringLiteral("v.vb"));
    EXPECT_EQ(window->Label_LangName->text(), u"BasicScript");
    EXPECT_EQ(window->fsSyntMem->highlighting(), stVB);
    // The preview shows the text without its trailing newline.
    EXPECT_EQ(window->fsSyntMem->text(), u"'text");
    // A folder change clears the preview.
    window->setCurrentFolder(folder);
    EXPECT_EQ(window->Label_LangName->text(), u"???");
    EXPECT_TRUE(window->fsSyntMem->text().isEmpty());
}

TEST_F(MainWindowTest, HelpWithoutThePageSaysWhichDocumentIsMissing)
{
    start();
    DialogAnswers answers;
    answers.ok();
    QTest::keyClick(window->FileListBox1, Qt::Key_F1);
    // The message names the help page expected in the program folder.
    EXPECT_EQ(answers.texts, QStringList{"Ошибка при открытии документа : " + folder + "Ormivex.html"});
}

TEST_F(MainWindowTest, KeysTabOrderAndRememberedLayout)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    writeText(folder + QStringLiteral("Scripts/k.pas"), QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    start();
    // Tab walks the browser from the root selector down to the file list.
    window->DriveComboBox1->setFocus();
    const QList<QWidget*> order{window->DirectoryListBox1, window->FilterComboBox1, window->FileListBox1};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    clickFile(QStringLiteral("k.pas"));
    // Ctrl+N asks for a new script's name, F7 for a new folder's.
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            EXPECT_NE(qobject_cast<TDlg_FS_FileName_New*>(w), nullptr) << w->metaObject()->className();
            // Rejecting closes the dialog without a name, so nothing is created.
            static_cast<QDialog*>(w)->reject();
        });
        QTest::keyClick(window->FileListBox1, Qt::Key_N, Qt::ControlModifier);
    }
    // The dialog took the activation, and the next key would not reach the window until it is
    // active again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(input, nullptr) << w->metaObject()->className();
            EXPECT_EQ(input->windowTitle(), u"Новая папка");
            input->reject();
        });
        QTest::keyClick(window->FileListBox1, Qt::Key_F7);
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The browser's splitter keeps its place from one start to the next; Ctrl+Q closes as the close box does.
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("Splitter_Browser"));
    ASSERT_NE(splitter, nullptr);
    // The panes' total is kept, so only the split moves; the left size is read back after setSizes
    // because the splitter may adjust the request.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({333, total - 333});
    const int left = splitter->sizes().value(0);
    // Ctrl+Q hides the window and writes Date_Close and fn_Last, just as the close box does.
    QTest::keyClick(window->FileListBox1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(read("ABOUT", "Date_Close"), u"<none>");
    EXPECT_EQ(read("Script", "fn_Last"), folder + QStringLiteral("Scripts/k.pas"));
    // The window has already been closed by Ctrl+Q; close() here only destroys it and the host, so
    // start() can build both again over the same settings file.
    close();
    start();
    EXPECT_EQ(window->findChild<QSplitter*>(QStringLiteral("Splitter_Browser"))->sizes().value(0), left);
}

TEST_F(MainWindowTest, ARunFromTheMainWindowWhileTheEditorIsOpenLeavesTheEditorAsItWas)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    // The script reports through Script_Mode_ItsDebug whether it runs as a debug run, which tells
    // the two runs below apart.
    writeText(folder + QStringLiteral("Scripts/plain.pas"),
              QStringLiteral("#language PascalScript\nBEGIN\n  if Script_Mode_ItsDebug then Msg_Add('debug') else "
                             "Msg_Add('plain');\nEND.\n"));
    start();
    clickFile(QStringLiteral("plain.pas"));
    DialogAnswers answers;
    // Captures by reference because the answer runs while the editor is open, within the F4 click
    // below, when window is still alive.
    answers.then([&](QWidget* w) {
        auto* editor = qobject_cast<TDlg_fsEditor*>(w);
        ASSERT_NE(editor, nullptr);
        // A hot key press handled meanwhile runs a script into the main window's panel...
        EXPECT_TRUE(window->runScriptFile(folder + QStringLiteral("Scripts/plain.pas")));
        // ...and the editor's next run is still a debug run into its own panel.
        QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
        EXPECT_EQ(editor->Panel_Msg_Main->lines().lines(), QStringList{"debug"});
        EXPECT_EQ(editor->Panel_Msg_Main->list()->currentRow(), 0);
        QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
    });
    QTest::keyClick(window->FileListBox1, Qt::Key_F4);
    // The main window's run was not a debug run and its line went only to the main panel; the
    // editor's "debug" line stayed in the editor's own panel.
    EXPECT_EQ(window->messagePanel()->lines().lines(), QStringList{"plain"});
    EXPECT_FALSE(host->debugMode());
}
