// The script grid model (see grid.h).
#include "data/grid.h"

#include <iterator>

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
        return; // nothing to store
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

// Assigning a row replaces the visible cells of the target by those of the source. Hidden cells (past the
// column count) stay at their row index, so no row edit ever erases them.
void ScriptGrid::copyRow(int from, int to)
{
    if (from == to || from < 0 || to < 0)
        return;
    const size_t visible = size_t(colCount_);
    std::vector<QString> cells;
    if (size_t(from) < rows_.size()) {
        const std::vector<QString>& src = rows_[size_t(from)];
        cells.assign(src.begin(), src.begin() + ptrdiff_t(std::min(src.size(), visible)));
    }
    if (cells.empty() && size_t(to) >= rows_.size())
        return;
    if (size_t(to) >= rows_.size())
        rows_.resize(size_t(to) + 1);
    std::vector<QString>& target = rows_[size_t(to)];
    if (target.size() > visible) {
        cells.resize(visible);
        std::move(target.begin() + ptrdiff_t(visible), target.end(), std::back_inserter(cells));
    }
    target = std::move(cells);
}

// Empties the visible cells of a row, keeping its hidden ones (the row edits' clearing).
void ScriptGrid::clearRowVisible(int row)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    std::vector<QString>& r = rows_[size_t(row)];
    const size_t visible = std::min(r.size(), size_t(colCount_));
    for (size_t c = 0; c < visible; ++c)
        r[c].clear();
    if (r.size() <= size_t(colCount_))
        r.clear();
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

const ScriptGrid::Axis ScriptGrid::kRows{&ScriptGrid::rowCount_, &ScriptGrid::fixedRows_,      &ScriptGrid::setRowCount,
                                         &ScriptGrid::copyRow,   &ScriptGrid::clearRowVisible, &ScriptGrid::storedRows};
const ScriptGrid::Axis ScriptGrid::kCols{&ScriptGrid::colCount_, &ScriptGrid::fixedCols_, &ScriptGrid::setColCount,
                                         &ScriptGrid::copyCol,   &ScriptGrid::clearCol,   &ScriptGrid::storedCols};

// The rows (columns) past the count that still hold text, hidden by a shrink, take part in inserts and
// deletes like the visible ones: they shift with the rest, so an edit never writes over them, and a delete
// undoes an insert exactly.
int ScriptGrid::storedRows() const
{
    return int(rows_.size());
}

int ScriptGrid::storedCols() const
{
    size_t n = 0;
    for (size_t r = 0; r < rows_.size() && r < size_t(rowCount_); ++r)
        n = std::max(n, rows_[r].size());
    return int(n);
}

bool ScriptGrid::insertOn(const Axis& axis, int before)
{
    const int count = this->*axis.count;
    if (before < this->*axis.fixed || before > count - 1)
        return false;
    const int end = std::max(count, (this->*axis.stored)());
    (this->*axis.setCount)(count + 1);
    for (int i = end - 1; i >= before; --i)
        (this->*axis.copy)(i, i + 1);
    (this->*axis.clear)(before);
    return true;
}

void ScriptGrid::deleteOn(const Axis& axis, int index)
{
    if (index < 0)
        throw GridError(kIndexError);
    const int count = this->*axis.count;
    const int fixed = this->*axis.fixed;
    if (fixed == count - 1) {
        (this->*axis.clear)(fixed);
        return;
    }
    // At or beyond the last row (column), the last one goes.
    index = std::min(index, count - 1);
    const int end = std::max(count, (this->*axis.stored)());
    for (int i = index + 1; i < end; ++i)
        (this->*axis.copy)(i, i - 1);
    (this->*axis.clear)(end - 1);
    (this->*axis.setCount)(count - 1);
}

bool ScriptGrid::copyCheckedOn(const Axis& axis, int from, int to)
{
    const int count = this->*axis.count;
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    (this->*axis.copy)(from, to);
    return true;
}

bool ScriptGrid::moveOn(const Axis& axis, int from, int to)
{
    const int count = this->*axis.count;
    const int fixed = this->*axis.fixed;
    if (from == to || from < fixed || to < fixed || from >= count || to >= count)
        return false;
    insertOn(axis, to);
    if (to < from)
        ++from;
    (this->*axis.copy)(from, to);
    deleteOn(axis, from);
    return true;
}

bool ScriptGrid::insertRow(int before)
{
    return insertOn(kRows, before);
}
bool ScriptGrid::insertCol(int before)
{
    return insertOn(kCols, before);
}
void ScriptGrid::deleteRow(int row)
{
    deleteOn(kRows, row);
}
void ScriptGrid::deleteCol(int col)
{
    deleteOn(kCols, col);
}
bool ScriptGrid::copyRowChecked(int from, int to)
{
    return copyCheckedOn(kRows, from, to);
}
bool ScriptGrid::copyColChecked(int from, int to)
{
    return copyCheckedOn(kCols, from, to);
}
bool ScriptGrid::moveRow(int from, int to)
{
    return moveOn(kRows, from, to);
}
bool ScriptGrid::moveCol(int from, int to)
{
    return moveOn(kCols, from, to);
}
bool ScriptGrid::exchangeRows(int a, int b)
{
    if (a == b || a < fixedRows_ || b < fixedRows_ || a >= rowCount_ || b >= rowCount_)
        return false;
    // The visible cells trade places directly: a spare row past the count could hold hidden texts.
    const size_t visible = size_t(colCount_);
    if (rows_.size() <= size_t(std::max(a, b)))
        rows_.resize(size_t(std::max(a, b)) + 1);
    std::vector<QString>& ra = rows_[size_t(a)];
    std::vector<QString>& rb = rows_[size_t(b)];
    const size_t n = std::min(visible, std::max(ra.size(), rb.size()));
    if (ra.size() < n)
        ra.resize(n);
    if (rb.size() < n)
        rb.resize(n);
    for (size_t c = 0; c < n; ++c)
        std::swap(ra[c], rb[c]);
    return true;
}
bool ScriptGrid::exchangeCols(int a, int b)
{
    if (a == b || a < fixedCols_ || b < fixedCols_ || a >= colCount_ || b >= colCount_)
        return false;
    // The cells of the visible rows trade places directly: a spare column past the count could hold
    // hidden texts.
    const size_t far = size_t(std::max(a, b));
    for (size_t r = 0; r < rows_.size() && r < size_t(rowCount_); ++r) {
        std::vector<QString>& cells = rows_[r];
        if (cells.size() <= size_t(std::min(a, b)))
            continue;
        if (cells.size() <= far)
            cells.resize(far + 1);
        std::swap(cells[size_t(a)], cells[size_t(b)]);
    }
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
    // Only the visible cells move with their row; hidden cells beyond the column count stay at their row
    // index, as exchanging the rows' visible texts leaves them.
    if (rows_.size() < size_t(rowCount_))
        rows_.resize(size_t(rowCount_));
    std::vector<std::vector<QString>> visible(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::vector<QString>& cells = rows_[size_t(i) + 1];
        visible[size_t(i)].assign(cells.begin(), cells.begin() + std::min(cells.size(), size_t(colCount_)));
    }
    for (int i = 0; i < n; ++i) {
        std::vector<QString>& target = rows_[size_t(i) + 1];
        std::vector<QString> cells = std::move(visible[size_t(order[size_t(i)])]);
        if (target.size() > size_t(colCount_)) {
            cells.resize(size_t(colCount_));
            cells.insert(cells.end(), std::make_move_iterator(target.begin() + colCount_),
                         std::make_move_iterator(target.end()));
        }
        target = std::move(cells);
    }
}

} // namespace ormivex
