// The grid window, opened through the UI services as Grid_View and Grid_Edit open it, driven through its
// widgets: the copy it works on, when OK writes back, its keys and menu, column fitting and the export.
#include "window_fixture.h"

#include "data/excel.h"
#include "shell/grid/export_progress.h"
#include "shell/grid/grid_window.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ormivex;
using namespace ormivex::test;

namespace {

// A 3 x 4 grid with one fixed row and column: headings in row 0 and column 0, "rRcC" elsewhere.
ScriptGrid sample()
{
    // setCell takes the column first, so the cell in column 2 of row 1 reads "r1c2".
    ScriptGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            g.setCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    return g;
}

QStringList cells(const ScriptGrid& g)
{
    // Each row becomes one string with its cells joined by '|', so whole grids compare as string
    // lists.
    QStringList all;
    for (int r = 0; r < g.rowCount(); ++r)
        all << g.rowCells(r).join(u'|');
    return all;
}

GridTableView* tableOf(QWidget* w)
{
    // On a mismatch the failure names the window's class, and a null table is returned.
    auto* window = qobject_cast<GridWindow*>(w);
    EXPECT_NE(window, nullptr) << "expected the grid window, got " << w->metaObject()->className();
    return window ? window->table() : nullptr;
}

// Types a character into the current cell in place (the editor opens on the key) and leaves it open.
void typeInPlace(QWidget* w, int row, int col, Qt::Key key)
{
    GridTableView* table = tableOf(w);
    // Model indexes take the row first, unlike ScriptGrid::setCell.
    table->setCurrentIndex(table->model()->index(row, col));
    QTest::keyClick(table, key);
}

void menu(QWidget* w, const char* action)
{
    // Menu actions are found by object name, and a missing name is reported.
    auto* a = w->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

} // namespace

TEST(GridWindow, EditDoubleClickInputBoxAndOkTwiceWriteTheTrimmedValueBack)
{
    ScriptGrid g = sample();
    DialogAnswers answers;
    // The windows come in this order: the grid window, the input box opened by the double click,
    // then the grid window again to check the modified label and press OK.
    answers
        .then([](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), u"Правка");
            EXPECT_EQ(child<QLabel>(w, "Label_Head")->text(), u"Шапка");
            EXPECT_FALSE(child<QLabel>(w, "Label_YesModify")->isVisible());
            EXPECT_TRUE(child<QPushButton>(w, "CancelBtn")->isVisible());
            GridTableView* table = tableOf(w);
            // The cell in row 2, column 1 holds "r2c1", which the input box must offer as its
            // current value.
            doubleClick(table->viewport(), cellCenter(table, 2, 1));
        })
        .then(answerInput(QStringLiteral("Редактирование ячейки"), QStringLiteral("Введите новое значение"),
                          QStringLiteral("r2c1"), QStringLiteral(" x ")))
        .then([](QWidget* w) {
            EXPECT_TRUE(child<QLabel>(w, "Label_YesModify")->isVisible());
            QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
        });
    // The arguments are the grid, the caption and heading (shown trimmed), full screen off and
    // editing on. The answer " x " comes back trimmed into cell (1, 2).
    EXPECT_TRUE(uiServices().gridWindow(g, QStringLiteral(" Правка "), QStringLiteral(" Шапка "), false, true));
    EXPECT_EQ(g.cell(1, 2), u"x");
    ScriptGrid expected = sample();
    expected.setCell(1, 2, QStringLiteral("x"));
    EXPECT_EQ(cells(g), cells(expected)) << "nothing else changes";
}

// Each way of closing, in each mode, after the cell (1, 1) was typed into in place where that is possible.
TEST(GridWindow, OnlyAnEditingWindowClosedWithOkWritesBack)
{
    using Step = std::function<void(QWidget*)>;
    const Step ok = [](QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton); };
    const Step cancel = [](QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "CancelBtn"), Qt::LeftButton); };
    const Step closeBox = [](QWidget* w) { w->close(); };
    const Step enter = [](QWidget* w) { QTest::keyClick(tableOf(w), Qt::Key_Return); };
    const Step altEnter = [](QWidget* w) { QTest::keyClick(tableOf(w), Qt::Key_Return, Qt::AltModifier); };
    const Step escape = [](QWidget* w) { QTest::keyClick(tableOf(w), Qt::Key_Escape); };
    const Step typeQ = [](QWidget* w) { typeInPlace(w, 1, 1, Qt::Key_Q); };
    const Step allow = [](QWidget* w) { menu(w, "nYesEdit"); };
    const Step forbid = [](QWidget* w) { menu(w, "nNoEdit"); };
    const Step stillOpen = [](QWidget* w) { EXPECT_TRUE(w->isVisible()) << "the key closed the window"; };

    const struct {
        const char* name;
        bool edit;
        std::vector<Step> steps;
        bool result;
        bool written;
    } cases[] = {
        {"edit, OK", true, {typeQ, ok}, true, true},
        {"edit, Alt+Enter", true, {typeQ, altEnter}, true, true},
        {"edit, Cancel", true, {typeQ, cancel}, false, false},
        {"edit, close box", true, {typeQ, closeBox}, false, false},
        {"edit, Escape ignored, then OK", true, {typeQ, escape, stillOpen, ok}, true, true},
        {"edit, Enter is not OK, then OK", true, {enter, stillOpen, typeQ, ok}, true, true},
        {"edit switched to Запретить: typing still works, OK writes nothing", true, {forbid, typeQ, ok}, true, false},
        {"view, Enter", false, {enter}, true, false},
        {"view, typing does nothing, Alt+Enter", false, {typeQ, altEnter}, true, false},
        {"view, Escape", false, {escape}, false, false},
        {"view switched to Разрешить, OK", false, {allow, typeQ, ok}, true, true},
    };
    // In edit mode, Enter and Escape leave the window open and Alt+Enter acts as OK. In view mode,
    // Enter returns true, Escape returns false, and only the mode switch lets typing reach the
    // cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptGrid g = sample();
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            // The steps stop as soon as the window hides, so no step acts on a closed window.
            for (const Step& step : c.steps) {
                step(w);
                if (!w->isVisible())
                    break;
            }
        });
        EXPECT_EQ(uiServices().gridWindow(g, QString(), QString(), false, c.edit), c.result);
        // The typed key replaces the cell's text, so a written cell reads "q".
        EXPECT_EQ(g.cell(1, 1), QString(c.written ? "q" : "r1c1"));
    }
}

TEST(GridWindow, MenuSwitchesModesOneWay)
{
    GridWindow window;
    window.prepare(sample(), QString(), QString(), false, false);
    auto* yes = window.findChild<QAction*>("nYesEdit");
    auto* no = window.findChild<QAction*>("nNoEdit");
    auto* cancel = window.findChild<QPushButton*>("CancelBtn");
    auto* okBtn = window.findChild<QPushButton*>("OKBtn");
    window.show();
    // The window opens in view mode, yet Разрешить starts checked.
    EXPECT_TRUE(yes->isChecked()) << "Разрешить is checked at first in both modes";
    EXPECT_FALSE(no->isChecked());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(okBtn->isDefault());
    EXPECT_TRUE(window.table()->horizontalHeader()->sectionsMovable());
    yes->trigger();
    EXPECT_TRUE(window.editFlag());
    EXPECT_TRUE(cancel->isVisible());
    // Cancel appears in edit mode and OK stops being the default button, which is why Enter does
    // not close an editing window.
    EXPECT_FALSE(okBtn->isDefault());
    EXPECT_TRUE(window.model()->flags(window.model()->index(1, 1)) & Qt::ItemIsEditable);
    no->trigger();
    EXPECT_FALSE(window.editFlag());
    EXPECT_TRUE(no->isChecked());
    EXPECT_FALSE(yes->isChecked());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(okBtn->isDefault());
    EXPECT_TRUE(window.model()->flags(window.model()->index(1, 1)) & Qt::ItemIsEditable)
        << "switching only adds options";
    // Row 0 is the fixed heading row and is never editable.
    EXPECT_FALSE(window.model()->flags(window.model()->index(0, 1)) & Qt::ItemIsEditable) << "a fixed cell";
}

TEST(GridWindow, ViewingDoubleClickShowsTheCellAndDiscardsTheAnswer)
{
    ScriptGrid g = sample();
    DialogAnswers answers;
    answers
        .then([](QWidget* w) {
            GridTableView* table = tableOf(w);
            doubleClick(table->viewport(), cellCenter(table, 3, 2));
        })
        .then(answerInput(QStringLiteral("Просмотр содержимого ячейки"), QStringLiteral("Текущее значение"),
                          QStringLiteral("r3c2"), QStringLiteral("other")))
        .then([](QWidget* w) {
            EXPECT_FALSE(child<QLabel>(w, "Label_YesModify")->isVisible());
            QTest::keyClick(tableOf(w), Qt::Key_Return);
        });
    EXPECT_TRUE(uiServices().gridWindow(g, QString(), QString(), false, false));
    EXPECT_EQ(cells(g), cells(sample()));
}

TEST(GridWindow, OneColumnGridShowsAndClosesAndTheCountsComeBack)
{
    ScriptGrid g;
    g.setColCount(1);
    g.setRowCount(3);
    g.setCell(0, 2, QStringLiteral("only"));
    DialogAnswers answers;
    answers.then([](QWidget* w) {
        EXPECT_EQ(tableOf(w)->model()->columnCount(), 1);
        EXPECT_EQ(tableOf(w)->model()->index(2, 0).data().toString(), u"only");
        QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(uiServices().gridWindow(g, QString(), QString(), false, true));
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.rowCount(), 3);
    // A one-column grid comes back with no fixed column but still one fixed row.
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.cell(0, 2), u"only");
}

TEST(GridWindow, FittingMeasuresTheLongestTextPlusOneInTwos)
{
    ScriptGrid g;
    g.setColCount(4);
    g.setRowCount(3);
    g.setCell(0, 0, QStringLiteral("a"));
    g.setCell(1, 0, QStringLiteral("ab"));
    g.setCell(1, 2, QStringLiteral("xyz")); // longest of column 1: 3 characters
    g.setCell(3, 1, QString(150, u'w'));    // more than 100 characters
    GridWindow window;
    window.prepare(g, QString(), QString(), false, false);
    window.show();
    QTest::mouseClick(window.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
    const QFontMetrics fm(window.table()->font());
    // A width is the advance of a run of '2' characters one longer than the longest text: "xyz"
    // has 3, so 4. An empty column gets the same 2 as the one-character column 0.
    EXPECT_EQ(window.table()->columnWidth(1), fm.horizontalAdvance(QStringLiteral("2222")));
    EXPECT_EQ(window.table()->columnWidth(0), fm.horizontalAdvance(QStringLiteral("22")));
    EXPECT_EQ(window.table()->columnWidth(2), fm.horizontalAdvance(QStringLiteral("22"))) << "an empty column";
    const int screen = window.screen()->geometry().width();
    const int wide = fm.horizontalAdvance(QString(101, u'2'));
    // The 150-character text is measured as 101 characters. If that is wider than half the screen,
    // the width is three quarters of the screen instead.
    EXPECT_EQ(window.table()->columnWidth(3), wide > screen / 2 ? screen / 2 + screen / 4 : wide);
    EXPECT_TRUE(window.table()->isVisible()) << "the grid shows again after fitting";
}

TEST(GridWindow, FullScreenMaximisesAfterShowing)
{
    for (bool full : {true, false}) {
        bool maximised = false;
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            // The wait gives the window system time to apply the maximised state before it is
            // read.
            QTest::qWait(400);
            maximised = w->isMaximized();
            QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
        });
        ScriptGrid g = sample();
        EXPECT_TRUE(uiServices().gridWindow(g, QString(), QString(), full, false));
        EXPECT_EQ(maximised, full);
    }
}

// The export takes the window's copy as it is, edits not yet accepted included.
TEST(GridWindow, ExportWritesTheWindowsCopyWithTheHeading)
{
    QTemporaryDir out;
    // Exports go into the temporary folder, and the ListingUi records every export that is opened.
    Excel_SetExportsFolder(out.path() + u'/');
    ListingUi ui;
    ScriptGrid g = sample();
    DialogAnswers answers;
    answers.then([](QWidget* w) {
        // The cell at row 2, column 2 is typed into in place and not accepted, so the export must
        // still contain "z".
        typeInPlace(w, 2, 2, Qt::Key_Z);
        QTest::mouseClick(child<QToolButton>(w, "SpeedButton2"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "CancelBtn"), Qt::LeftButton);
    });
    EXPECT_FALSE(uiServices().gridWindow(g, QString(), QStringLiteral("Отчёт"), false, true));
    EXPECT_EQ(g.cell(2, 2), u"r2c2") << "cancelled: the script grid keeps its text";
    ASSERT_EQ(ui.opened.size(), 1);
    const QJsonObject sheet = sheetValues(ui.opened[0]);
    EXPECT_EQ(sheet["A3"].toString(), u"Отчёт");
    EXPECT_EQ(sheet["A5"].toString(), u"r0c0");
    // The heading is in A3 and the grid starts at A5: row r goes to sheet row r + 5 and column c
    // to letter A + c, so row 2, column 2 is C7.
    EXPECT_EQ(sheet["C7"].toString(), u"z");
    EXPECT_EQ(sheet["C8"].toString(), u"r3c2");
}

// Both windows' exports: the progress window shows once an export has run a second, and its Cancel stops
// the export at the next row.
TEST(ExportProgress, ShowsAfterASecondAndCancelStopsTheExport)
{
    QWidget parent;
    parent.show();
    ExportProgress progress(&parent, 1000000);
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    try {
        // Steps continue for up to ten seconds. Once the dialog exists and is not yet cancelled it
        // must be at least a second old and visible, and its Cancel is clicked. The wasCanceled
        // check keeps the button from being clicked twice.
        while (clock.elapsed() < 10000) {
            progress.step();
            if (QProgressDialog* dialog = progress.dialog(); dialog && !dialog->wasCanceled()) {
                EXPECT_GE(clock.elapsed(), 1000);
                EXPECT_TRUE(dialog->isVisible());
                auto* cancel = dialog->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), u"Cancel");
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            // The short sleep spreads the steps over time, so the one-second threshold is reached
            // after a bounded number of steps.
            QThread::msleep(2);
        }
    } catch (const ExportProgress::Cancelled&) {
        cancelled = true;
    }
    // The export stops only by throwing Cancelled; if no throw comes within ten seconds, this
    // check fails.
    EXPECT_TRUE(cancelled);
}
