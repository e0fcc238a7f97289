// The script grid model: count rules, hidden cells, structure edits, find and sort.
#include "data/grid.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace ormivex {
namespace {

// A grid with one column and the given texts in rows 0.., no fixed rows.
ScriptGrid column(const QStringList& texts, int fixedRows = 0)
{
    ScriptGrid g;
    g.setColCount(1);
    g.setRowCount(int(texts.size()));
    g.setFixedRows(fixedRows);
    g.setColCells(0, texts);
    return g;
}

// The one-row counterpart of column: texts fill row 0 from column 0, with the given number of
// fixed columns.
ScriptGrid row(const QStringList& texts, int fixedCols = 0)
{
    ScriptGrid g;
    g.setRowCount(1);
    g.setColCount(int(texts.size()));
    g.setFixedCols(fixedCols);
    g.setRowCells(0, texts);
    return g;
}

// Joins the cells without a separator, so a column of one-letter cells compares as one word.
QString joined(const QStringList& l)
{
    return l.join(QString());
}

TEST(GridCounts, NewGridAndCountRules)
{
    // A new grid is 2 by 2 with one fixed row and one fixed column, columns 64 wide and rows 24
    // high.
    ScriptGrid g;
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.colWidth(1), 64);
    EXPECT_EQ(g.defaultRowHeight(), 24);

    // A count of 0 becomes 1, and the fixed count of 1, no longer below 1, drops to 0. A negative
    // column count follows the same rule.
    g.setRowCount(0);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.fixedRows(), 0) << "a fixed count not below the new count becomes count - 1";
    g.setColCount(-5);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.fixedCols(), 0);

    g.setRowCount(3);
    // A fixed count equal to the row count, a negative one, or one not below the column count
    // throws, and the count stays as it was.
    EXPECT_THROW(g.setFixedRows(3), GridError);
    EXPECT_THROW(g.setFixedRows(-1), GridError);
    EXPECT_THROW(g.setFixedCols(1), GridError);
    EXPECT_EQ(g.fixedRows(), 0);
    g.setFixedRows(2);
    EXPECT_EQ(g.fixedRows(), 2);
}

TEST(GridCounts, ShrinkingHidesCellsAndGrowingShowsThemAgain)
{
    ScriptGrid g;
    g.setRowCount(10);
    g.setColCount(3);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    // After shrinking to 3 rows and 1 column, the list reads only return the visible cells.
    g.setRowCount(3);
    g.setColCount(1);
    EXPECT_EQ(g.colCells(0).size(), 3);
    EXPECT_EQ(g.rowCells(2), QStringList{"0,2"});
    // Rows 3..9 are hidden while the column is cleared, so after growing, row 3 still holds "0,3"
    // while row 2 is empty.
    g.clearCol(0); // empties rows 0..2 only
    g.setRowCount(10);
    g.setColCount(3);
    EXPECT_EQ(g.cell(0, 2), "");
    EXPECT_EQ(g.cell(0, 3), "0,3");
    EXPECT_EQ(g.cell(2, 9), "2,9");
    // A column that returns by growing the count gets the default width of 64 again.
    EXPECT_EQ(g.colWidth(2), 64);

    g.setColCount(1);
    // Unlike clearCol, clearRow also empties the row's hidden columns: row 4 is blank after
    // growing back, while row 5 is untouched.
    g.clearRow(4); // hidden cells of the row go too
    g.setColCount(3);
    EXPECT_EQ(g.rowCells(4), QStringList({"", "", ""}));
    EXPECT_EQ(g.rowCells(5), QStringList({"0,5", "1,5", "2,5"}));
}

TEST(GridLists, WritingAListSetsAsManyCellsAsBothHave)
{
    ScriptGrid g = column({"a", "b", "c"});
    // A shorter list writes only its own cells; the extra "4" of the longer list is dropped, and
    // the row count does not grow.
    g.setColCells(0, {"x"});
    EXPECT_EQ(g.colCells(0), QStringList({"x", "b", "c"}));
    g.setColCells(0, {"1", "2", "3", "4"});
    EXPECT_EQ(g.colCells(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g.cell(0, 3), "");
}

TEST(GridEdits, MovesExchangesAndCopies)
{
    struct Case {
        const char* what;
        int from, to;
        QString rows; // expected rows after the edit, one letter each
        bool accepted;
    };
    // Moving down puts the row just above the target: B from 1 to 3 gives ACBDE. Moving up puts it
    // at the target: D from 3 to 1 gives ADBCE. The same index, or a target equal to the count, is
    // refused and changes nothing.
    const Case moves[] = {
        {"move down", 1, 3, "ACBDE", true},    {"move up", 3, 1, "ADBCE", true},
        {"move to last", 0, 4, "BCDAE", true}, {"move from last", 4, 0, "EABCD", true},
        {"same row", 2, 2, "ABCDE", false},    {"out of range", 1, 5, "ABCDE", false},
    };
    const QStringList letters{"A", "B", "C", "D", "E"};
    for (const Case& c : moves) {
        ScriptGrid g = column(letters);
        EXPECT_EQ(g.moveRow(c.from, c.to), c.accepted) << c.what;
        EXPECT_EQ(joined(g.colCells(0)), c.rows) << c.what;
        EXPECT_EQ(g.rowCount(), 5) << c.what;
        // The same cases on one row of five columns must give the same letters.
        ScriptGrid h = row(letters);
        EXPECT_EQ(h.moveCol(c.from, c.to), c.accepted) << c.what;
        EXPECT_EQ(joined(h.rowCells(0)), c.rows) << "columns: " << c.what;
        EXPECT_EQ(h.colCount(), 5) << c.what;
    }
    ScriptGrid fixed = column(letters, 1);
    // With row 0 fixed, row A can neither move nor be exchanged, while rows 1 and 4 swap B and E.
    EXPECT_FALSE(fixed.moveRow(0, 2)) << "fixed rows do not move";
    EXPECT_FALSE(fixed.exchangeRows(0, 2));
    EXPECT_TRUE(fixed.exchangeRows(1, 4));
    EXPECT_EQ(joined(fixed.colCells(0)), "AECDB");
    EXPECT_EQ(fixed.rowCount(), 5);
    // Row A is copied over row 2's C; a copy onto itself, or to row 5, equal to the count, is
    // refused.
    EXPECT_TRUE(fixed.copyRowChecked(0, 2)) << "copies may reach fixed rows";
    EXPECT_EQ(joined(fixed.colCells(0)), "AEADB");
    EXPECT_FALSE(fixed.copyRowChecked(2, 2));
    EXPECT_FALSE(fixed.copyRowChecked(2, 5));

    ScriptGrid cols = row(letters, 1);
    EXPECT_TRUE(cols.exchangeCols(2, 3));
    EXPECT_EQ(joined(cols.rowCells(0)), "ABDCE");
}

// Cells hidden by shrinking the column count survive every row edit, at their row index.
TEST(GridEdits, RowEditsKeepHiddenCells)
{
    // Each edit runs while columns 1 and 2 are hidden; the check afterwards expects their cells at
    // the very same row indexes, even after an insert or a delete.
    const struct {
        const char* name;
        std::function<bool(ScriptGrid&)> edit;
        const char* visible; // column 0 of rows 0..5 after the edit
    } cases[] = {
        {"exchange", [](ScriptGrid& g) { return g.exchangeRows(1, 3); }, "0 3 2 1 4 5"},
        {"copy", [](ScriptGrid& g) { return g.copyRowChecked(1, 3); }, "0 1 2 1 4 5"},
        {"move", [](ScriptGrid& g) { return g.moveRow(1, 3); }, "0 2 1 3 4 5"},
        {"insert", [](ScriptGrid& g) { return g.insertRow(2); }, "0 1 _ 2 3 4"},
        {"delete",
         [](ScriptGrid& g) {
             // deleteRow returns nothing, so the lambda reports success itself.
             g.deleteRow(2);
             return true;
         },
         "0 1 3 4 5 _"},
    };
    for (const auto& c : cases) {
        ScriptGrid g;
        g.setColCount(3);
        g.setRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 3; ++col)
                g.setCell(col, r, QString::number(r) + (col ? QString(u'h') + QString::number(col) : QString()));
        g.setColCount(1);
        ASSERT_TRUE(c.edit(g)) << c.name;
        QStringList visible;
        for (int r = 0; r < 6; ++r)
            visible << (g.cell(0, r).isEmpty() ? QStringLiteral("_") : g.cell(0, r));
        EXPECT_EQ(visible.join(u' '), QString::fromLatin1(c.visible)) << c.name;
        g.setColCount(3);
        for (int r = 0; r < 6; ++r)
            for (int col = 1; col < 3; ++col)
                EXPECT_EQ(g.cell(col, r), QString::number(r) + u'h' + QString::number(col))
                    << c.name << " " << col << "," << r;
    }
}

// Rows (columns) hidden by shrinking the count take part in inserts and deletes: they shift with the rest,
// and no edit writes over them.
TEST(GridEdits, EditsKeepHiddenRowsAndColumns)
{
    // Eight texts in one column or row, with the count shrunk to 5 so that 5..7 are hidden.
    // Growing to 9 afterwards shows how the hidden texts shifted. Deleting index 9 removes the
    // last visible one, 4, and 5..7 move up.
    const struct {
        const char* name;
        std::function<bool(ScriptGrid&, bool)> edit; // bool: on columns
        const char* all;                             // the eight texts after growing the count back
    } cases[] = {
        {"insert", [](ScriptGrid& g, bool c) { return c ? g.insertCol(2) : g.insertRow(2); }, "0 1 _ 2 3 4 5 6 7"},
        {"delete",
         [](ScriptGrid& g, bool c) {
             c ? g.deleteCol(2) : g.deleteRow(2);
             return true;
         },
         "0 1 3 4 5 6 7 _ _"},
        {"delete last",
         [](ScriptGrid& g, bool c) {
             c ? g.deleteCol(9) : g.deleteRow(9);
             return true;
         },
         "0 1 2 3 5 6 7 _ _"},
        {"move", [](ScriptGrid& g, bool c) { return c ? g.moveCol(1, 3) : g.moveRow(1, 3); }, "0 2 1 3 4 5 6 7 _"},
        {"exchange", [](ScriptGrid& g, bool c) { return c ? g.exchangeCols(1, 3) : g.exchangeRows(1, 3); },
         "0 3 2 1 4 5 6 7 _"},
        {"copy", [](ScriptGrid& g, bool c) { return c ? g.copyColChecked(1, 3) : g.copyRowChecked(1, 3); },
         "0 1 2 1 4 5 6 7 _"},
    };
    // Every case runs once on rows and once on columns, with the same expected texts.
    for (const bool onCols : {false, true}) {
        for (const auto& c : cases) {
            const QStringList texts{"0", "1", "2", "3", "4", "5", "6", "7"};
            ScriptGrid g = onCols ? row(texts) : column(texts);
            onCols ? g.setColCount(5) : g.setRowCount(5);
            ASSERT_TRUE(c.edit(g, onCols)) << c.name;
            // Nine places, one more than the eight texts, so an insert's shifted "7" shows in the
            // last one.
            onCols ? g.setColCount(9) : g.setRowCount(9);
            QStringList all = onCols ? g.rowCells(0) : g.colCells(0);
            for (QString& t : all)
                t = t.isEmpty() ? QStringLiteral("_") : t;
            EXPECT_EQ(all.join(u' '), QString::fromLatin1(c.all)) << c.name << (onCols ? " (columns)" : " (rows)");
        }
    }
}

TEST(GridEdits, InsertAndDeleteBounds)
{
    // H is the fixed header row; an insert at the count, 4, or inside the fixed rows is refused,
    // and an insert at 3 puts a blank before C.
    const QStringList letters{"H", "A", "B", "C"};
    ScriptGrid g = column(letters, 1);
    EXPECT_FALSE(g.insertRow(4)) << "not at RowCount";
    EXPECT_FALSE(g.insertRow(0)) << "not inside the fixed rows";
    EXPECT_TRUE(g.insertRow(3));
    EXPECT_EQ(g.colCells(0), QStringList({"H", "A", "B", "", "C"}));

    // An index past the end removes the last row instead of failing.
    g.deleteRow(99); // at or beyond the last row: the last row goes
    EXPECT_EQ(g.colCells(0), QStringList({"H", "A", "B", ""}));
    // Deleting the fixed row moves A into the fixed area, and the fixed count stays 1.
    g.deleteRow(0); // a fixed row goes, the next moves into the fixed area
    EXPECT_EQ(g.colCells(0), QStringList({"A", "B", ""}));
    EXPECT_EQ(g.fixedRows(), 1);
    // A negative index throws, and the grid keeps its rows.
    EXPECT_THROW(g.deleteRow(-1), GridError);
    EXPECT_EQ(g.colCells(0), QStringList({"A", "B", ""})) << "unchanged after the error";

    // With only one data row below the header, deleting it empties the cells and keeps the row.
    ScriptGrid single = column({"H", "D"}, 1);
    single.deleteRow(1);
    EXPECT_EQ(single.rowCount(), 2) << "a single data row is only emptied";
    EXPECT_EQ(single.colCells(0), QStringList({"H", ""}));

    // Columns follow the same bounds: an insert at the count, 3, is refused, and a negative delete
    // throws.
    ScriptGrid c = row({"H", "A", "B"}, 1);
    EXPECT_FALSE(c.insertCol(3));
    EXPECT_TRUE(c.insertCol(1));
    EXPECT_EQ(c.rowCells(0), QStringList({"H", "", "A", "B"}));
    c.deleteCol(2);
    EXPECT_EQ(c.rowCells(0), QStringList({"H", "", "B"}));
    EXPECT_THROW(c.deleteCol(-3), GridError);
}

TEST(GridFind, TrimAndUpperCaseOptions)
{
    ScriptGrid g = column({"moscow", "Paris", "MOSCOW", " tver "});
    struct Case {
        QString text;
        int start;
        bool upper, trim;
        int found;
    };
    // "moscow " starting at 1 skips row 0 and matches "MOSCOW" at 2 once trimmed and upper-cased.
    // Without trimming, the trailing space matches nothing. "paris" starting at 2 misses Paris at
    // 1.
    const Case cases[] = {
        {"moscow ", 1, true, true, 2},                                   // the defaults skip row 0
        {"moscow", 0, true, true, 0},    {"moscow", -5, false, true, 0}, // a negative start is 0
        {"moscow ", 0, true, false, -1}, {"TVER", 1, true, true, 3},     {" tver ", 1, false, false, 3},
        {"tver", 1, false, false, -1},   {"paris", 2, true, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.findRow(0, c.text, c.start, c.upper, c.trim), c.found) << c.text.toStdString();
    // A column that does not exist gives -1 rather than an error.
    EXPECT_EQ(g.findRow(1, "moscow", 0, true, true), -1) << "column out of range";
}

// The order the neighbour-exchange sort gives: exchange adjacent rows while the upper one's key is greater.
QStringList bubbleOrder(QStringList keys, QStringList rows, bool upper)
{
    // The key is trimmed and, if asked, upper-cased; QString::compare without a case option
    // compares by code unit.
    auto key = [&](const QString& s) {
        const QString t = s.trimmed();
        return upper ? t.toUpper() : t;
    };
    // Each pass carries the smallest key up from the bottom; only a strictly greater key is
    // exchanged, so equal keys keep their order.
    for (int i = 0; i < rows.size(); ++i)
        for (int j = rows.size() - 1; j > i; --j)
            if (QString::compare(key(keys[j - 1]), key(keys[j])) > 0) {
                keys.swapItemsAt(j - 1, j);
                rows.swapItemsAt(j - 1, j);
            }
    return rows;
}

TEST(GridSort, StableFromRowOneWhateverTheFixedRows)
{
    // Two fixed rows, yet only row 0 stays in place; sorting starts at row 1.
    ScriptGrid g;
    g.setColCount(2);
    g.setRowCount(6);
    g.setFixedRows(2);
    const QStringList keys{"head", "b", "a", "B", "a ", "C"};
    const QStringList ids{"0", "1", "2", "3", "4", "5"};
    g.setColCells(0, keys);
    g.setColCells(1, ids);
    g.sortByCol(0, true);
    // With upper-casing, "a" and "a " give the same key, as do "b" and "B", and they keep their
    // order: IDs 2, 4, 1, 3, 5.
    EXPECT_EQ(g.colCells(1), QStringList({"0", "2", "4", "1", "3", "5"}));
    EXPECT_EQ(g.colCells(0), QStringList({"head", "a", "a ", "b", "B", "C"}));
    g.setColCells(1, ids);
    // Without upper-casing, code-unit order puts B and C before a, a and b.
    g.sortByCol(0, false); // ordinal: upper-case letters first
    EXPECT_EQ(g.colCells(0), QStringList({"head", "B", "C", "a", "a ", "b"}));
}

// Rows move by their visible texts, so a cell hidden by shrinking the grid stays at its row index and
// reappears there when the grid widens again.
TEST(GridSort, HiddenCellsStayAtTheirRow)
{
    // Sorting on column 0 while column 2 is hidden reorders only the visible cells, so x0..x3 stay
    // in place.
    ScriptGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    g.setColCells(0, {"h", "c", "a", "b"});
    g.setColCells(2, {"x0", "x1", "x2", "x3"});
    g.setColCount(2);
    g.sortByCol(0, true);
    g.setColCount(3);
    EXPECT_EQ(g.colCells(0), QStringList({"h", "a", "b", "c"}));
    EXPECT_EQ(g.colCells(2), QStringList({"x0", "x1", "x2", "x3"}));
}

TEST(GridSort, SameResultAsNeighbourExchange)
{
    // The fixed seed 7 makes every run draw the same keys. The alphabet mixes cases, a leading
    // space, Cyrillic letters, digits compared as text and the empty string.
    QRandomGenerator rng(7);
    const QStringList alphabet{"a", "B", "b", " c", "Я", "я", "10", "9", "", "ab"};
    for (bool upper : {true, false}) {
        ScriptGrid g;
        g.setColCount(2);
        g.setRowCount(300);
        QStringList keys, ids;
        for (int r = 0; r < 300; ++r) {
            keys << alphabet[int(rng.bounded(alphabet.size()))];
            ids << QString::number(r);
        }
        g.setColCells(0, keys);
        g.setColCells(1, ids);
        g.sortByCol(0, upper);
        // Row 0 stays first, and rows 1..299 must match the neighbour-exchange order of the same
        // keys.
        const QStringList expected = QStringList{"0"} + bubbleOrder(keys.mid(1), ids.mid(1), upper);
        EXPECT_EQ(g.colCells(1), expected) << "upper " << upper;
    }
}

} // namespace
} // namespace ormivex
