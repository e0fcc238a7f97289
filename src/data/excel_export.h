// The spreadsheet exports of a script grid and of a query result, driven through the automation object
// model of excel.h cell by cell, as the sheet layouts require. The workbook is saved when the export ends,
// also when it fails half-way (what was written is kept, then the error is raised).
#pragma once

#include "engine/variant.h"

#include <QString>

#include <functional>

namespace ormivex {

class ScriptGrid;
class FbResultSet;

// The application object (an empty value when it cannot be created); Visible := show, and a new
// workbook when add.
Variant Excel_Start(bool show, bool add);
// Writes one cell: no wrapping, left and top alignment, the trimmed text, bold or not, black, and with
// borders a thin continuous frame.
void Excel_Cell_Put(const Variant& sheet, int row, int col, const QString& text, bool bold, bool borders);
// The grid layout: date text in row 1 and the heading in bold in row 3 when a heading is given, then the
// fixed rows (bold, framed) and the data rows (framed when bordersForData) from row 4 (5 with a heading),
// grid column c in sheet column c + 1. Returns the number of data rows; pump runs after each data row.
int Excel_StrGrid_Export(const ScriptGrid* grid, const QString& heading, bool bordersForData,
                         const std::function<void()>& pump = {});
// The query layout on the given worksheet: date text, title, headings from column 2 in bold with frames,
// then one row per record. Returns the last sheet row used; 0 when the result set is not open. pump runs
// after each record.
int Excel_DataSet_Export(FbResultSet* result, const Variant& sheet, const QString& title, int startRow, bool skipHidden,
                         bool withDate, const std::function<void()>& pump = {});
// The SQL window's export: a new visible application and workbook, the query layout on its first sheet
// with the title "Vandrel: Результат запроса", saved at the end. Returns the last sheet row used.
int Excel_ResultSet_ExportNew(FbResultSet* result, const std::function<void()>& pump = {});

} // namespace ormivex
