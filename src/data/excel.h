// The spreadsheet automation object model under the program identifier "Excel.Application": application
// (Visible, Workbooks, ActiveWorkbook), workbooks (Add, Count, Item), workbook (WorkSheets(i), SaveAs,
// Save), worksheet (Cells(row, column)), cell (Value, WrapText, HorizontalAlignment, VerticalAlignment,
// Font, Borders(i)), font (Bold, Color, Size), border (LineStyle, Weight). Cells keep their values and
// formats in memory; a workbook is written as an .xlsx file when it is saved: by SaveAs, by the end of an
// export, or by Excel_SaveOpenWorkbooks at the end of a run, into the exports folder under a name with the
// date and time. A visible application then asks the UI services to open the saved file.
#pragma once

#include "engine/automation.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ormivex {

class Variant;

// Formats of one cell, in the object model's values (alignments: 1 general/top...; border styles).
struct XlsxFormat {
    bool bold = false;
    int color = 0; // RGB value as the platform writes it: red in the low byte
    int size = 0;  // points, 0 = default
    bool wrap = false;
    int horizontal = 1;              // 1 general, 2 left, 3 centre, 4 right
    int vertical = 3;                // 1 top, 2 centre, 3 bottom
    int lineStyle[4] = {0, 0, 0, 0}; // Borders(1..4): left, right, top, bottom; 0 none, 1 continuous
    int weight[4] = {2, 2, 2, 2};
    bool operator<(const XlsxFormat& o) const;
};

struct XlsxCell {
    enum class Kind { Blank, Text, Number, Boolean } kind = Kind::Blank;
    QString text;
    double number = 0;
    XlsxFormat format;
};

// The in-memory workbook behind the automation objects.
class XlsxWorkbook {
public:
    using Sheet = std::map<std::pair<int, int>, XlsxCell>; // (row, column), both from 1

    XlsxWorkbook();
    // A workbook changed since it was last saved is saved when it goes.
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Registers a workbook with the list that Excel_SaveOpenWorkbooks walks.
    static void track(const std::shared_ptr<XlsxWorkbook>& wb);

    std::vector<Sheet>& sheets() { return sheets_; }
    XlsxCell& cell(int sheet, int row, int col) { return sheets_[size_t(sheet)][{row, col}]; }

    // Writes the .xlsx file (through a temporary file renamed over it). An empty path means the name of
    // the last save, or else a new name in the exports folder. Returns the path; raises ScriptError (an
    // automation error) when it cannot be written.
    QString save(const QString& path = QString());
    QString savedPath() const { return savedPath_; }
    bool changed() const { return changed_; }
    void markChanged() { changed_ = true; }

    // The Visible flag of the application the workbook belongs to: a visible application's saved
    // workbooks are handed to the UI services to open.
    std::shared_ptr<bool> visibleFlag;

private:
    std::vector<Sheet> sheets_;
    QString savedPath_;
    bool changed_ = false;
};

// A workbook of one sheet written cell by cell in order (rows ascending, columns ascending within a row) in
// the spreadsheet library's constant-memory mode: the grid export's way, which needs no object model and
// keeps the memory used independent of the sheet's size. Values follow Xlsx_SetValue.
class XlsxSheetStream {
public:
    // An empty path means a new name in the exports folder.
    explicit XlsxSheetStream(const QString& path = QString());
    // Without save() the partial file is removed.
    ~XlsxSheetStream();
    XlsxSheetStream(const XlsxSheetStream&) = delete;
    XlsxSheetStream& operator=(const XlsxSheetStream&) = delete;
    // Raises ScriptError (an automation error) when the cell cannot be written or comes out of order.
    void put(int row, int col, const Variant& value, const XlsxFormat& format);
    // Writes the file and returns its path (raises when it cannot); open hands it to the UI services.
    QString save(bool open);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Sets a cell's value from a script value: a text beginning with an apostrophe is stored as text without
// it; another text that reads as a number (format settings) as a number; other texts as text.
void Xlsx_SetValue(XlsxCell& cell, const Variant& value);

// The longest text a cell holds, in characters.
constexpr int kXlsxMaxCellChars = 32767;
// The cell text as written: a longer text is cut to the limit, with a notice.
QByteArray Xlsx_CellText(const QString& text, int row, int col);
// Notices of the spreadsheet writer (a cut text) go to standard error and to the sink, when one is set
// (the host's message lines during a run).
void Excel_SetNoticeSink(std::function<void(const QString&)> sink);
void Excel_Notice(const QString& text);

// Where workbooks without a SaveAs name are saved ("Exports/" in the program folder); set by the host.
void Excel_SetExportsFolder(const QString& folder);
QString Excel_ExportsFolder();
// Saves every workbook not yet saved (the end of a run).
void Excel_SaveOpenWorkbooks();

// A new "Excel.Application" automation object (CreateOleObject and the exports use it).
TfsAutomationObject* Excel_CreateApplication();
// The workbook behind a workbook or worksheet object of this model, or nullptr.
std::shared_ptr<XlsxWorkbook> Excel_WorkbookOf(TfsAutomationObject* object);

} // namespace ormivex
