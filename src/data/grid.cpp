// The script grid model (see grid.h).
#include "data/grid.h"

#include "platform/text_helpers.h"

#include <algorithm>
#include <numeric>

namespace ormivex {

namespace {

const QString kIndexError = QStringLiteral("Grid index out of range");

} // namespace

ScriptGrid::ScriptGrid() : widths_(2, kDefaultColWidth) {}

void ScriptGrid::setCountKeepingStore(int& count, int& fixed, int value)
{
    if (value <= 0)
        value = 1;
    if (value <= fixed)
        fixed = value - 1;
    count = value;
}

void ScriptGrid::setColCount(int value)
{
    setCountKeepingStore(colCount_, fixedCols_, value);
    widths_.resize(size_t(colCount_), kDefaultColWidth);
}

void ScriptGrid::setRowCount(int value)
{
    setCountKeepingStore(rowCount_, fixedRows_, value);
}

void ScriptGrid::setFixedCols(int value)
{
    if (value < 0 || value >= colCount_)
        throw GridError(QStringLiteral("Fixed column count must be less than column count"));
    fixedCols_ = value;
}

void ScriptGrid::setFixedRows(int value)
{
    if (value < 0 || value >= rowCount_)
        throw GridError(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = value;
}

QString ScriptGrid::cell(int col, int row) const
{
    if (row < 0 || col < 0 || size_t(row) >= rows_.size())
        return QString();
    const std::vector<QString>& r = rows_[size_t(row)];
    return size_t(col) < r.size() ? r[size_t(col)] : QString();
}

QString* ScriptGrid::cellSlot(int col, int row)
{
    if (size_t(row) >= rows_.size())
        rows_.resize(size_t(row) + 1);
    std::vector<QString>& r = rows_[size_t(row)];
    if (size_t(col) >= r.size())
        r.resize(size_t(col) + 1);
    return &r[size_t(col)];
}

void ScriptGrid::setCell(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    if (text.isEmpty() && cell(col, row).isEmpty())
        return;  // nothing to store
    *cellSlot(col, row) = text;
}

int ScriptGrid::colWidth(int col) const
{
    return col >= 0 && size_t(col) < widths_.size() ? widths_[size_t(col)] : kDefaultColWidth;
}

void ScriptGrid::setColWidth(int col, int width)
{
    if (col >= 0 && size_t(col) < widths_.size())
        widths_[size_t(col)] = width;
}

QStringList ScriptGrid::rowCells(int row) const
{
    QStringList list;
    list.reserve(colCount_);
    for (int c = 0; c < colCount_; ++c)
        list << cell(c, row);
    return list;
}

QStringList ScriptGrid::colCells(int col) const
{
    QStringList list;
    list.reserve(rowCount_);
    for (int r = 0; r < rowCount_; ++r)
        list << cell(col, r);
    return list;
}

void ScriptGrid::setRowCells(int row, const QStringList& cells)
{
    const int n = std::min(int(cells.size()), colCount_);
    for (int c = 0; c < n; ++c)
        setCell(c, row, cells[c]);
}

void ScriptGrid::setColCells(int col, const QStringList& cells)
{
    const int n = std::min(int(cells.size()), rowCount_);
    for (int r = 0; r < n; ++r)
        setCell(col, r, cells[r]);
}

void ScriptGrid::clearRow(int row)
{
    if (row >= 0 && size_t(row) < rows_.size())
        rows_[size_t(row)].clear();
}

void ScriptGrid::clearCol(int col)
{
    for (int r = 0; r < rowCount_ && size_t(r) < rows_.size(); ++r)
        if (size_t(col) < rows_[size_t(r)].size())
            rows_[size_t(r)][size_t(col)].clear();
}

// Assigning a row replaces the whole stored row by the visible cells of the source.
void ScriptGrid::copyRow(int from, int to)
{
    if (from == to)
        return;
    std::vector<QString> cells;
    if (size_t(from) < rows_.size()) {
        const std::vector<QString>& src = rows_[size_t(from)];
        cells.assign(src.begin(), src.begin() + std::min<ptrdiff_t>(ptrdiff_t(src.size()), colCount_));
    }
    if (cells.empty() && size_t(to) >= rows_.size())
        return;
    if (size_t(to) >= rows_.size())
        rows_.resize(size_t(to) + 1);
    rows_[size_t(to)] = std::move(cells);
}

// Assigning a column empties it within the row count, then writes the source's cells.
void ScriptGrid::copyCol(int from, int to)
{
    if (from == to)
        return;
    const QStringList cells = colCells(from);
    clearCol(to);
    setColCells(to, cells);
}

bool ScriptGrid::insertRow(int before)
{
    if (before < fixedRows_ || before > rowCount_ - 1)
        return false;
    const int last = rowCount_ - 1;
    setRowCount(rowCount_ + 1);
    for (int r = last; r >= before; --r)
        copyRow(r, r + 1);
    clearRow(before);
    return true;
}

bool ScriptGrid::insertCol(int before)
{
    if (before < fixedCols_ || before > colCount_ - 1)
        return false;
    const int last = colCount_ - 1;
    setColCount(colCount_ + 1);
    for (int c = last; c >= before; --c)
        copyCol(c, c + 1);
    clearCol(before);
    return true;
}

void ScriptGrid::deleteRow(int row)
{
    if (row < 0)
        throw GridError(kIndexError);
    if (fixedRows_ == rowCount_ - 1) {
        clearRow(fixedRows_);
        return;
    }
    if (row <= rowCount_ - 2)
        for (int r = row + 1; r < rowCount_; ++r)
            copyRow(r, r - 1);
    clearRow(rowCount_ - 1);
    setRowCount(rowCount_ - 1);
}

void ScriptGrid::deleteCol(int col)
{
    if (col < 0)
        throw GridError(kIndexError);
    if (fixedCols_ == colCount_ - 1) {
        clearCol(fixedCols_);
        return;
    }
    if (col <= colCount_ - 2)
        for (int c = col + 1; c < colCount_; ++c)
            copyCol(c, c - 1);
    clearCol(colCount_ - 1);
    setColCount(colCount_ - 1);
}

bool ScriptGrid::copyRowChecked(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_)
        return false;
    copyRow(from, to);
    return true;
}

bool ScriptGrid::copyColChecked(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= colCount_ || to >= colCount_)
        return false;
    copyCol(from, to);
    return true;
}

bool ScriptGrid::moveRow(int from, int to)
{
    if (from == to || from < fixedRows_ || to < fixedRows_ || from >= rowCount_ || to >= rowCount_)
        return false;
    insertRow(to);
    if (to < from)
        ++from;
    copyRow(from, to);
    deleteRow(from);
    return true;
}

bool ScriptGrid::moveCol(int from, int to)
{
    if (from == to || from < fixedCols_ || to < fixedCols_ || from >= colCount_ || to >= colCount_)
        return false;
    insertCol(to);
    if (to < from)
        ++from;
    copyCol(from, to);
    deleteCol(from);
    return true;
}

bool ScriptGrid::exchangeRows(int a, int b)
{
    if (a == b || a < fixedRows_ || b < fixedRows_ || a >= rowCount_ || b >= rowCount_)
        return false;
    setRowCount(rowCount_ + 1);
    const int tmp = rowCount_ - 1;
    copyRow(a, tmp);
    copyRow(b, a);
    copyRow(tmp, b);
    clearRow(tmp);
    setRowCount(rowCount_ - 1);
    return true;
}

bool ScriptGrid::exchangeCols(int a, int b)
{
    if (a == b || a < fixedCols_ || b < fixedCols_ || a >= colCount_ || b >= colCount_)
        return false;
    setColCount(colCount_ + 1);
    const int tmp = colCount_ - 1;
    copyCol(a, tmp);
    copyCol(b, a);
    copyCol(tmp, b);
    clearCol(tmp);
    setColCount(colCount_ - 1);
    return true;
}

int ScriptGrid::findRow(int col, const QString& text, int start, bool upperCase, bool trim) const
{
    QString wanted = trim ? Trim(text) : text;
    if (col < 0 || col >= colCount_)
        return -1;
    if (upperCase)
        wanted = wanted.toUpper();
    for (int r = std::max(start, 0); r < rowCount_; ++r) {
        QString t = cell(col, r);
        if (trim)
            t = Trim(t);
        if (upperCase)
            t = t.toUpper();
        if (t == wanted)
            return r;
    }
    return -1;
}

// A stable sort gives the same order as exchanging neighbouring rows until none is out of order, in
// O(n log n). The rows are reordered as whole visible rows.
void ScriptGrid::sortByCol(int col, bool upperCase)
{
    if (rowCount_ <= 1 || col < 0 || col >= colCount_)
        return;
    const int n = rowCount_ - 1;
    std::vector<QString> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        QString k = Trim(cell(col, i + 1));
        keys[size_t(i)] = upperCase ? k.toUpper() : k;
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive) < 0;
    });
    std::vector<std::vector<QString>> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int src = order[size_t(i)] + 1;
        if (size_t(src) < rows_.size()) {
            std::vector<QString>& cells = rows_[size_t(src)];
            if (cells.size() > size_t(colCount_))
                cells.resize(size_t(colCount_));
            sorted[size_t(i)] = std::move(cells);
        }
    }
    if (rows_.size() < size_t(rowCount_))
        rows_.resize(size_t(rowCount_));
    for (int i = 0; i < n; ++i)
        rows_[size_t(i) + 1] = std::move(sorted[size_t(i)]);
}

} // namespace ormivex
