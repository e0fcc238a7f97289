// The new-script dialog and the Qt UI services, driven through their widgets.
#include "shell_fixture.h"

#include "platform/file_helpers.h"
#include "shell/dialogs/new_script_dialog.h"
#include "shell/ui/qt_translations.h"

#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace ormivex;
using namespace ormivex::test;

namespace {

// An answer for the new-script dialog. A null text leaves the name field as proposed, a negative
// language leaves the combo box as it is, and ok chooses between the OK and Cancel buttons.
// Everything is captured by value because the answer runs later from a timer.
DialogAnswers::Answer typeAndPress(const QString& text, int language, bool ok)
{
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<TDlg_FS_FileName_New*>(w);
        // A failed ASSERT here returns from the answer only, not from the test.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Новый скрипт");
        if (!text.isNull()) {
            // The field is cleared first, so the typed text replaces the proposed name instead of
            // adding to it.
            dialog->Edit_FN->clear();
            // Key clicks know ASCII only; other characters are typed as an input method would.
            const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
            if (ascii)
                QTest::keyClicks(dialog->Edit_FN, text);
            else
                dialog->Edit_FN->insert(text);
        }
        if (language >= 0)
            dialog->cbListLangs->setCurrentIndex(language);
        QTest::mouseClick(ok ? dialog->btnOk : dialog->btnCancel, Qt::LeftButton);
    };
}

} // namespace

TEST(NewScriptDialog, NamesAndLanguages)
{
    // Traced cases: "a:b" with language 1 gives "a_b.cpp". The dot in "test.pas" becomes an
    // underscore, and the extension comes from the chosen language. Outer spaces are trimmed.
    // Blank or empty input gives a null string, the same result as pressing Cancel.
    const struct {
        QString typed;
        int language;
        bool ok;
        QString result;
    } cases[] = {
        {QStringLiteral("a:b"), 1, true, QStringLiteral("a_b.cpp")},
        {QStringLiteral("test.pas"), 0, true, QStringLiteral("test_pas.pas")},
        {QStringLiteral("  spaced  "), 2, true, QStringLiteral("spaced.js")},
        {QStringLiteral("basic"), 3, true, QStringLiteral("basic.vb")},
        {QStringLiteral("x;y,z\"q'r№s"), 0, true, QStringLiteral("x_y_z_q_r_s.pas")},
        {QStringLiteral("   "), 0, true, QString()},
        {QStringLiteral(""), 0, true, QString()},
        {QStringLiteral("kept"), 0, false, QString()},
    };
    for (const auto& c : cases) {
        // A new DialogAnswers on each pass, so its destructor checks that this case's one answer
        // was used before the next case starts.
        DialogAnswers answers;
        answers.then(typeAndPress(c.typed, c.language, c.ok));
        EXPECT_EQ(NewScript_Ask(QString()), c.result) << c.typed.toStdString();
    }
}

TEST(NewScriptDialog, ProposedNameIsSanitizedAndAltEnterConfirms)
{
    DialogAnswers answers;
    answers.then([](QWidget* w) {
        auto* dialog = qobject_cast<TDlg_FS_FileName_New*>(w);
        ASSERT_NE(dialog, nullptr);
        // The proposed " my.name " is shown trimmed, with its dot replaced by an underscore.
        // Pascal is preselected out of four languages.
        EXPECT_EQ(dialog->Edit_FN->text(), u"my_name");
        EXPECT_EQ(dialog->cbListLangs->currentText(), u"Pascal");
        EXPECT_EQ(dialog->cbListLangs->count(), 4);
        // Alt+Return in the name field confirms the dialog, as the OK button would.
        QTest::keyClick(dialog->Edit_FN, Qt::Key_Return, Qt::AltModifier);
    });
    EXPECT_EQ(NewScript_Ask(QStringLiteral(" my.name ")), u"my_name.pas");
}

TEST(QtUiServices, BoxesAndInputAnswerAsTheUserChooses)
{
    UiServices& ui = uiServices();
    {
        DialogAnswers answers;
        // The answers are used in the order the boxes open. Ok closes the message box, Cancel
        // makes the first confirm false and Ok makes the second true. The box texts are recorded
        // in the same order.
        answers.ok().cancel().ok();
        ui.messageBox(QStringLiteral("one"));
        EXPECT_FALSE(ui.confirm(QStringLiteral("two")));
        EXPECT_TRUE(ui.confirm(QStringLiteral("three")));
        EXPECT_EQ(answers.texts, (QStringList{"one", "two", "three"}));
    }
    {
        DialogAnswers answers;
        answers.press(QMessageBox::No).press(QMessageBox::Retry);
        // The buttons are passed as a bit set. The result reports which button was pressed, here
        // No out of Yes and No.
        EXPECT_EQ(ui.messageDialog(QStringLiteral("q"), UiServices::mtConfirmation,
                                   UiServices::buttonBit(UiServices::mbYes) | UiServices::buttonBit(UiServices::mbNo)),
                  UiServices::mrNo);
        EXPECT_EQ(ui.messageDialog(QStringLiteral("r"), UiServices::mtError,
                                   UiServices::buttonBit(UiServices::mbAbort)
                                       | UiServices::buttonBit(UiServices::mbRetry)
                                       | UiServices::buttonBit(UiServices::mbIgnore)),
                  UiServices::mrRetry);
    }
    {
        DialogAnswers answers;
        // The first answer replaces the text and presses Return. The second rejects the next
        // dialog, the one opened by the second inputQuery call.
        answers
            .then([](QWidget* w) {
                auto* input = qobject_cast<QInputDialog*>(w);
                ASSERT_NE(input, nullptr);
                EXPECT_EQ(input->textValue(), u"start");
                auto* edit = input->findChild<QLineEdit*>();
                // Selecting all makes the typed text replace "start" instead of being added to it.
                edit->selectAll();
                QTest::keyClicks(edit, QStringLiteral("typed"));
                QTest::keyClick(edit, Qt::Key_Return);
            })
            .then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QString value = QStringLiteral("start");
        EXPECT_TRUE(ui.inputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
        EXPECT_EQ(value, u"typed");
        EXPECT_FALSE(ui.inputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
        EXPECT_EQ(value, u"typed") << "a cancelled input leaves the value";
    }
    // The text goes through the application's real clipboard, so it can be read back both through
    // the services and directly from Qt.
    ui.setClipboardText(QStringLiteral("clip"));
    EXPECT_EQ(ui.clipboardText(), u"clip");
    EXPECT_EQ(QApplication::clipboard()->text(), u"clip");
    // The hourglass becomes a Qt override cursor of shape WaitCursor. Going back to crDefault
    // leaves no override cursor behind.
    ui.setScreenCursor(UiServices::crHourGlass);
    EXPECT_EQ(ui.screenCursor(), UiServices::crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.setScreenCursor(UiServices::crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUiServices, DocumentOpenWithoutAPathBeepsAndSays)
{
    DialogAnswers answers;
    answers.ok();
    // A path of only spaces counts as no path at all. The call returns false and shows one message
    // box, which is answered with Ok.
    EXPECT_FALSE(Document_Open(QStringLiteral("  ")));
    EXPECT_EQ(answers.texts, QStringList{"НЕ указано имя файла документа"});
}

TEST(QtUiServices, FilterTextBecomesQtFilters)
{
    // Each "name|patterns" pair becomes "name (patterns)". Semicolons between patterns become
    // spaces, and the pairs are joined with ";;". A null filter gives an empty string.
    EXPECT_EQ(QtUiServices::qtFilter(QStringLiteral("Text|*.txt|Scripts|*.pas;*.js")),
              u"Text (*.txt);;Scripts (*.pas *.js)");
    EXPECT_EQ(QtUiServices::qtFilter(QString()), u"");
}

// Qt's standard buttons speak the program's language once its translations are installed.
TEST(QtUiServices, StandardButtonsAreRussian)
{
    QTranslator* translator = installQtTranslations(*QCoreApplication::instance());
    // The test stops here if no translator could be installed.
    ASSERT_NE(translator, nullptr) << "Qt's Russian translation files are not installed";
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The ampersand is removed because a button text may carry a mnemonic marker.
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    }
    // Removing and deleting the translator keeps later tests in the same application from seeing
    // translated buttons.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
