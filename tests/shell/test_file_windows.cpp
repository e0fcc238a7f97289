// The folder dialog with its new-folder command, the file dialog with its options and the text viewer,
// opened as Dir_Select, File_Select and the SQL window open them and driven through their widgets.
#include "window_fixture.h"

#include "library/file_dialogs.h"
#include "platform/file_helpers.h"
#include "shell/files/file_dialog.h"
#include "shell/files/folder_dialog.h"
#include "shell/textview/text_viewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

using namespace ormivex;
using namespace ormivex::test;

namespace {

FolderDialog* folderDialog(QWidget* w)
{
    // When an answer is handed a window that is not the folder dialog, the failure names that
    // window's class.
    auto* d = qobject_cast<FolderDialog*>(w);
    EXPECT_NE(d, nullptr) << "expected the folder dialog, got " << w->metaObject()->className();
    return d;
}

// Runs the new-folder command from the folder list's pop-up menu.
void newFolderCommand(FolderDialog* d)
{
    // The action is found by its object name, and its caption is checked so the menu shows that
    // text.
    auto* action = d->findChild<QAction*>("N_NewFolder");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), u"Создать папку (каталог)");
    action->trigger();
}

void doubleClickItem(QListWidget* list, const QString& text)
{
    // MatchEndsWith finds an item by the end of its text. Exactly one match is required so the
    // double click cannot land on the wrong folder or file.
    const auto found = list->findItems(text, Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // The item is scrolled into view first, because the click goes to the centre of its visible
    // rectangle.
    list->scrollToItem(found.first());
    doubleClick(list->viewport(), list->visualItemRect(found.first()).center());
}

} // namespace

TEST(FolderDialog, NewFolderNamesRefusedAndAccepted)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + u'/';
    const QString invalid =
        QStringLiteral("В имени новой папки есть недопустимые символы из переченя: *?:\\/<tab><кавычки>");
    // An empty message means the name is accepted; opened is the folder, relative to the start
    // folder, that the dialog must then show.
    const struct {
        QString typed;
        QString message; // empty: created and opened
        QString opened;
    } cases[] = {
        {QStringLiteral("a/"), QString(), QStringLiteral("a/")},
        {QStringLiteral("  spaced name  "), QString(), QStringLiteral("spaced name/")},
        {QStringLiteral("a/b"), invalid, QString()},
        {QStringLiteral("a\\"), invalid, QString()},
        {QStringLiteral("a:b"), invalid, QString()},
        {QStringLiteral("what?"), invalid, QString()},
        {QStringLiteral("star*"), invalid, QString()},
        {QStringLiteral("it's"), invalid, QString()},
        {QStringLiteral("say\"hi\""), invalid, QString()},
        {QStringLiteral("exists"), QStringLiteral("Такая папка (каталог) уже существует!"), QString()},
    };
    // The "exists" folder is made before the loop so the last case hits the message about a folder
    // that already exists.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("exists")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FolderDialog d;
        d.prepare(QString(), QString(), base);
        ASSERT_EQ(d.currentFolder(), base);
        d.show();
        DialogAnswers answers;
        // The input box is checked for its caption and prompt, with an empty initial text, and is
        // answered with the case's name.
        answers.then(answerInput(QStringLiteral("Создание новой папки(каталога)"),
                                 QStringLiteral("Введите имя папки(каталога)"), QString(), c.typed));
        // Only a refused name leads to a message box, so only then is an OK queued.
        if (!c.message.isEmpty())
            answers.ok();
        newFolderCommand(&d);
        if (c.message.isEmpty()) {
            // A trailing slash is accepted and surrounding spaces are trimmed: "  spaced name  "
            // opens "spaced name/".
            EXPECT_EQ(d.currentFolder(), base + c.opened);
            EXPECT_TRUE(Dir_Exists(base + c.opened));
            EXPECT_EQ(d.findChild<QLabel*>("Label_Dir")->text(), base + c.opened);
            // The new folder is removed so that the next case starts with only "exists" in the
            // folder, as the refused cases check.
            QDir(base + c.opened).removeRecursively();
        } else {
            ASSERT_EQ(answers.texts.size(), 1);
            EXPECT_EQ(answers.texts[0], c.message);
            EXPECT_EQ(d.currentFolder(), base) << "the dialog stays where it was";
            // A refused name creates nothing: the only folder is still "exists".
            EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"exists"});
        }
    }
}

TEST(FolderDialog, CancelledOrEmptyNameCreatesNothing)
{
    QTemporaryDir tmp;
    for (bool ok : {false, true}) {
        FolderDialog d;
        d.prepare(QString(), QString(), tmp.path());
        DialogAnswers answers;
        answers.then(answerInput(QStringLiteral("Создание новой папки(каталога)"),
                                 QStringLiteral("Введите имя папки(каталога)"), QString(), QStringLiteral("   "), ok));
        newFolderCommand(&d);
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Dir_Select through the dialog: the folder list walks down, OK takes the current folder, a double click
// on a file takes it too, Cancel and Escape give the empty text.
TEST(FolderDialog, DirSelectWalksAndReturnsTheCurrentFolder)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + u'/';
    // The tree has one/two and, in one, a plain file and a dot file; both files must be listed.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("one/two")));
    writeText(base + QStringLiteral("one/file.txt"), QStringLiteral("x"));
    writeText(base + QStringLiteral("one/.hidden"), QStringLiteral("x"));
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            FolderDialog* d = folderDialog(w);
            EXPECT_EQ(d->windowTitle(), u"Куда");
            EXPECT_EQ(child<QLabel>(d, "Label_Head")->text(), u"Выберите папку");
            EXPECT_TRUE(child<QLabel>(d, "Label_Head")->isVisible());
            doubleClickItem(d->folderList(), QStringLiteral("one"));
            EXPECT_EQ(d->fileList()->count(), 2) << "files of every kind are listed";
            doubleClickItem(d->folderList(), QStringLiteral("two"));
            // Return in the folder list accepts the folder the dialog has walked to.
            QTest::keyClick(d->folderList(), Qt::Key_Return);
        });
        // The caption and heading are passed with spaces and shown trimmed. The returned path ends
        // with a slash.
        EXPECT_EQ(Dir_Select(base, QStringLiteral(" Куда "), QStringLiteral(" Выберите папку ")),
                  base + QStringLiteral("one/two/"));
    }
    {
        DialogAnswers answers;
        answers.then([](QWidget* w) {
            FolderDialog* d = folderDialog(w);
            // With no caption the dialog keeps its own title, and an empty heading hides its
            // label.
            EXPECT_EQ(d->windowTitle(), u"Выбор папки(каталога)");
            EXPECT_FALSE(child<QLabel>(d, "Label_Head")->isVisible());
            // A double click on a file accepts the folder that holds it, "one/".
            doubleClickItem(d->fileList(), QStringLiteral("file.txt"));
        });
        EXPECT_EQ(Dir_Select(base + QStringLiteral("one"), QString(), QString()), base + QStringLiteral("one/"));
    }
    for (bool escape : {false, true}) {
        DialogAnswers answers;
        answers.then([escape](QWidget* w) {
            FolderDialog* d = folderDialog(w);
            if (escape)
                QTest::keyClick(d->folderList(), Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(d, "SB_Cancel"), Qt::LeftButton);
        });
        // Both Cancel and Escape make Dir_Select return the empty text.
        EXPECT_EQ(Dir_Select(base, QString(), QString()), QString());
    }
}

TEST(FolderDialog, MissingStartFolderShowsTheDefaultFolderAndTheRootsAreOffered)
{
    FolderDialog d;
    d.prepare(QString(), QString(), QStringLiteral("/no/such/folder/"));
    // A start folder that does not exist makes the dialog open the current working folder, with a
    // slash added.
    EXPECT_EQ(d.currentFolder(), Dir_WithSlash(QDir::currentPath()));
    const QStringList roots = FolderDialog::roots();
    EXPECT_EQ(roots.value(0), u"/");
    EXPECT_TRUE(roots.contains(Dir_WithSlash(QDir::homePath())));
    // The home folder lies under "/" and under the home root. The drive box picks the longest root
    // that holds it, and choosing index 0 opens "/" itself.
    d.openFolder(QDir::homePath());
    EXPECT_EQ(d.driveBox()->currentText(), Dir_WithSlash(QDir::homePath()))
        << "the longest root holding the folder is selected";
    d.driveBox()->setCurrentIndex(0);
    EXPECT_EQ(d.currentFolder(), u"/");
}

TEST(FolderDialog, ReadOnlyFolderRefusesNewFolders)
{
    // The dialog has to find the folder read-only, which is not true for root, so the test is
    // skipped there.
    if (::getuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the probe's own test covers an unprivileged user";
    QTemporaryDir tmp;
    // Only read and search rights are left to the owner, so new folders cannot be made inside.
    ASSERT_TRUE(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner));
    FolderDialog d;
    d.prepare(QString(), QString(), tmp.path());
    DialogAnswers answers;
    answers.ok();
    newFolderCommand(&d);
    // The write right is given back so the QTemporaryDir can remove the folder at the end.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(answers.texts, QStringList{"Выбранный Вами диск НЕ доступен для создания папок (каталогов)"});
}

// File_Select's option names reach the dialog: without the file-must-exist option a new name comes back,
// with it (also when no known name is given) the dialog refuses it and stays open.
TEST(FileDialog, OptionNamesDecideWhetherTheFileMustExist)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + u'/';
    writeText(base + QStringLiteral("there.txt"), QStringLiteral("x"));
    const struct {
        const char* options;
        bool mustExist;
    } cases[] = {{"nonsense", true},
                 {"", true},
                 {"ofAllowMultiSelect;ofHideReadOnly", false},
                 {"OFFILEMUSTEXIST", true},
                 {"ofPathMustExist", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        bool stayedOpen = false;
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->fileMode(), c.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            // The start path names a file that does not exist, yet the dialog still opens in its
            // folder.
            EXPECT_EQ(dialog->directory().absolutePath(), tmp.path());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("new.txt"));
            QTest::keyClick(name, Qt::Key_Return);
            // When the dialog refuses a new name, it is still visible and not accepted after
            // Return.
            stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            if (stayedOpen) {
                // The existing file is then entered so the dialog closes with that name.
                name->setText(QStringLiteral("there.txt"));
                QTest::keyClick(name, Qt::Key_Return);
            }
        });
        // The dialog's own box about a missing file.
        if (c.mustExist)
            answers.ok();
        const QString chosen =
            File_Select(base + QStringLiteral("start.txt"), QString(), QString::fromLatin1(c.options));
        // The dialog stays open exactly in the cases where the file must exist.
        EXPECT_EQ(stayedOpen, c.mustExist);
        EXPECT_EQ(chosen, base + (c.mustExist ? QStringLiteral("there.txt") : QStringLiteral("new.txt")));
    }
}

TEST(FileDialog, FiltersBecomeNameFilters)
{
    // Each "label|patterns" pair becomes "label (patterns)"; "*.*" becomes "*", and the ';'
    // between patterns becomes a space.
    EXPECT_EQ(fileDialogNameFilters(QStringLiteral("Все файлы|*.*")), QStringList{"Все файлы (*)"});
    EXPECT_EQ(fileDialogNameFilters(QStringLiteral("Тексты|*.txt;*.log|Скрипты|*.pas")),
              QStringList({"Тексты (*.txt *.log)", "Скрипты (*.pas)"}));
    QFileDialog dialog;
    // The ofForceShowHidden option adds QDir::Hidden to the dialog's filter.
    setUpFileDialog(dialog, QString(), QString(), QStringLiteral("Тексты|*.txt"), fileopt::ofForceShowHidden);
    EXPECT_TRUE(dialog.filter() & QDir::Hidden);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Тексты (*.txt)"});
}

TEST(TextViewer, ShowsTheTextReadOnlyAndClosesAsItsKeysSay)
{
    const QString text = QStringLiteral("первая строка\nвторая");
    const struct {
        const char* name;
        // Each case names a way of closing the viewer and the result textViewer must return for
        // it.
        std::function<void(TextViewer*)> close;
        bool result;
    } cases[] = {
        {"OK", [](TextViewer* v) { QTest::mouseClick(child<QPushButton>(v, "OKBtn"), Qt::LeftButton); }, true},
        {"Enter", [](TextViewer* v) { QTest::keyClick(v->memo(), Qt::Key_Return); }, true},
        {"Esc", [](TextViewer* v) { QTest::keyClick(v->memo(), Qt::Key_Escape); }, false},
        {"Alt+Enter does nothing on a read-only text, then Esc",
         [](TextViewer* v) {
             QTest::keyClick(v->memo(), Qt::Key_Return, Qt::AltModifier);
             EXPECT_TRUE(v->isVisible());
             QTest::keyClick(v->memo(), Qt::Key_Escape);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            auto* v = qobject_cast<TextViewer*>(w);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->windowTitle(), u"Заголовок");
            EXPECT_EQ(child<QLabel>(v, "Label_Head")->text(), u"Шапка");
            EXPECT_EQ(v->memo()->toPlainText(), text);
            EXPECT_TRUE(v->memo()->isReadOnly());
            EXPECT_EQ(v->memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            // The viewer hides its Cancel button; Escape is the way to close with false.
            EXPECT_FALSE(child<QPushButton>(v, "CancelBtn")->isVisible());
            c.close(v);
        });
        // The caption and heading are passed with spaces and shown trimmed; the last argument
        // false asks for a window that is not maximised.
        EXPECT_EQ(uiServices().textViewer(text, QStringLiteral(" Заголовок "), QStringLiteral(" Шапка "), false),
                  c.result);
    }
}

TEST(TextViewer, ClipboardButtonReplacesTheTextOnTheTooltipColour)
{
    TextViewer v;
    v.prepare(QStringLiteral("old"), QString(), QString(), false);
    EXPECT_EQ(v.windowTitle(), u"Текст") << "an empty caption keeps the window's own";
    // The text area starts white. After the paste its base colour is the application's tooltip
    // base colour.
    EXPECT_EQ(v.memo()->palette().color(QPalette::Base), QColor(Qt::white));
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    auto* paste = v.findChild<QToolButton*>("SB_Clipboard");
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->toolTip(), u"Взять текст из Clipboard");
    paste->click();
    EXPECT_EQ(v.memo()->toPlainText(), u"from the clipboard");
    EXPECT_EQ(v.memo()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
}

TEST(TextViewer, MaximisedOnRequest)
{
    for (bool maximised : {true, false}) {
        bool seen = false;
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            // The wait gives the window system time to apply the maximised state before it is
            // read; Escape then closes the viewer.
            QTest::qWait(400);
            seen = w->isMaximized();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        uiServices().textViewer(QStringLiteral("t"), QString(), QString(), maximised);
        EXPECT_EQ(seen, maximised);
    }
}
