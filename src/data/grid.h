// The script grid: an in-memory string grid without a window. Cells are stored by position independently
// of the counts, so shrinking a grid hides cells and growing it shows their old text again. Structure
// edits (insert, delete, move, exchange) are built from whole-row (whole-column) copies, as the Grid_
// functions describe them; what they do to hidden cells follows from that.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace ormivex {

// A misuse of the grid that stops the script (a fixed count not below the count, a negative index).
class GridError : public std::runtime_error {
public:
    explicit GridError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

class ScriptGrid {
public:
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    // A new grid: 2 columns, 2 rows, one fixed row and one fixed column.
    ScriptGrid();

    int colCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    // A count of 0 or below sets 1; a fixed count not below the new count becomes the new count - 1.
    void setColCount(int value);
    void setRowCount(int value);
    // A negative value or one not below the count raises GridError.
    void setFixedCols(int value);
    void setFixedRows(int value);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height) { defaultRowHeight_ = height; }
    QString fontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; }

    // A row (column) as a list: one entry per cell within the counts.
    QStringList rowCells(int row) const;
    QStringList colCells(int col) const;
    // Writes a list from the first cell on, as many cells as both have; the rest keep their text.
    void setRowCells(int row, const QStringList& cells);
    void setColCells(int col, const QStringList& cells);
    // Emptying a row empties every stored cell of it, hidden ones included; a column is emptied within the
    // current row count.
    void clearRow(int row);
    void clearCol(int col);
    // Row (column) b takes the visible texts of row (column) a; its hidden cells stay.
    void copyRow(int from, int to);
    void copyCol(int from, int to);

    // The structure edits of the Grid_ functions; false when the arguments are not accepted. The delete
    // functions raise GridError for a negative index.
    bool insertRow(int before);
    bool insertCol(int before);
    void deleteRow(int row);
    void deleteCol(int col);
    bool copyRowChecked(int from, int to);
    bool copyColChecked(int from, int to);
    bool moveRow(int from, int to);
    bool moveCol(int from, int to);
    bool exchangeRows(int a, int b);
    bool exchangeCols(int a, int b);

    // The first row from start on whose cell in col equals text (after the optional trim and upper-casing
    // of both), or -1.
    int findRow(int col, const QString& text, int start, bool upperCase, bool trim) const;
    // Sorts rows 1 to the last by the text of col (trimmed, optionally upper-cased, compared by code
    // units), keeping the order of equal keys; row 0 stays.
    void sortByCol(int col, bool upperCase);

private:
    // Rows and columns take the same structure edits; an Axis names the members of one of them.
    struct Axis {
        int ScriptGrid::*count;
        int ScriptGrid::*fixed;
        void (ScriptGrid::*setCount)(int);
        void (ScriptGrid::*copy)(int, int);
        void (ScriptGrid::*clear)(int);
        int (ScriptGrid::*stored)() const; // rows (columns) that hold cells, hidden ones included
    };
    static const Axis kRows;
    static const Axis kCols;
    bool insertOn(const Axis& axis, int before);
    void deleteOn(const Axis& axis, int index);
    bool copyCheckedOn(const Axis& axis, int from, int to);
    bool moveOn(const Axis& axis, int from, int to);

    int storedRows() const;
    int storedCols() const;
    QString* cellSlot(int col, int row);
    void clearRowVisible(int row);
    void setCountKeepingStore(int& count, int& fixed, int value);

    int colCount_ = 2;
    int rowCount_ = 2;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    std::vector<std::vector<QString>> rows_; // stored cells, rows_[row][col]; may reach past the counts
    std::vector<int> widths_;
    int defaultRowHeight_ = kDefaultRowHeight;
    QString fontName_ = QStringLiteral("MS Sans Serif");
    int fontSize_ = 8;
};

} // namespace ormivex
