// Grid and query exports through the spreadsheet object model (see excel_export.h).
#include "data/excel_export.h"

#include "data/excel.h"
#include "data/fb_database.h"
#include "data/grid.h"
#include "platform/format_settings.h"
#include "platform/text_helpers.h"

#include <QDateTime>

#include <initializer_list>
#include <vector>

namespace ormivex {

namespace {

// Invokes the member as a method or a property get with the given arguments; a value that holds no
// automation object raises an automation error that names the member.
Variant call(const Variant& object, const char* member, std::initializer_list<Variant> args = {})
{
    TfsAutomationObject* o = object.dispatch();
    if (!o)
        throw TfsAutomationObject::oleError(0x80004005, QString::fromLatin1(member),
                                            QStringLiteral("Not an automation object."));
    std::vector<Variant> a(args);
    return o->invoke(QString::fromLatin1(member), a, TfsInvokeKind::MethodOrGet);
}

// Sets one property by a property-put invoke that carries the value as its only argument.
void put(const Variant& object, const char* member, const Variant& value)
{
    std::vector<Variant> a{value};
    object.dispatch()->invoke(QString::fromLatin1(member), a, TfsInvokeKind::PropertyPut);
}

// Each call fetches the cell object anew through Cells(row, column), so the callers below ask for
// the cell again for every property they set.
Variant cells(const Variant& sheet, int row, int col)
{
    return call(sheet, "Cells", {row, col});
}

// The date line of both layouts comes from the current local date and time, in the program's
// date-time text.
QString nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

// Saves the workbook behind a sheet when the export ends, also after an error.
class SaveAtEnd {
public:
    // Takes the workbook behind the sheet when constructed; a sheet that does not belong to this
    // model gives nullptr, and then nothing is saved.
    explicit SaveAtEnd(const Variant& sheet) : wb_(Excel_WorkbookOf(sheet.dispatch())) {}
    // Saves at most once: wb_ is reset afterwards, so the destructor does nothing after an
    // explicit done(). An error from save() reaches whoever called done().
    void done()
    {
        if (wb_)
            wb_->save();
        wb_.reset();
    }
    ~SaveAtEnd()
    {
        // On the destructor's path, errors from the save are swallowed. It runs while an export
        // error is unwinding, and a second exception there would end the program.
        try {
            done();
        } catch (...) {
        }
    }

private:
    std::shared_ptr<XlsxWorkbook> wb_;
};

} // namespace

// Visible is given as the number 1 or 0. Workbooks.Add gives the application an active workbook,
// which Excel_ResultSet_ExportNew reads back as ActiveWorkBook.
Variant Excel_Start(bool show, bool add)
{
    Variant app(Excel_CreateApplication());
    put(app, "Visible", show ? 1 : 0);
    if (add)
        call(call(app, "Workbooks"), "Add");
    return app;
}

// In this model, Borders indices 1 to 4 are the left, right, top and bottom edges. Style 1 with
// weight 2 gives the thin continuous frame.
void Excel_Cell_Put(const Variant& sheet, int row, int col, const QString& text, bool bold, bool borders)
{
    put(cells(sheet, row, col), "WrapText", false);
    put(cells(sheet, row, col), "HorizontalAlignment", 2);
    put(cells(sheet, row, col), "VerticalAlignment", 1);
    put(cells(sheet, row, col), "Value", Trim(text));
    put(call(cells(sheet, row, col), "Font"), "Bold", bold ? 1 : 0);
    put(call(cells(sheet, row, col), "Font"), "Color", 0);
    if (borders)
        for (int i = 1; i <= 4; ++i) {
            put(call(cells(sheet, row, col), "Borders", {i}), "LineStyle", 1);
            put(call(cells(sheet, row, col), "Borders", {i}), "Weight", 2);
        }
}

// The grid export writes its sheet in order, so it goes straight to a streamed workbook with the formats
// Excel_Cell_Put gives: the memory it takes does not grow with the grid.
int Excel_StrGrid_Export(const ScriptGrid* grid, const QString& heading, bool bordersForData,
                         const std::function<void()>& pump)
{
    if (!grid)
        return 0;
    // A default-constructed stream picks a new name in the exports folder. If save() is never
    // reached, the partial file is removed.
    XlsxSheetStream sheet;
    // This format matches Excel_Cell_Put: no wrapping, horizontal 2 (left), vertical 1 (top),
    // colour 0 (black).
    XlsxFormat cellFormat;
    cellFormat.wrap = false;
    cellFormat.horizontal = 2;
    cellFormat.vertical = 1;
    cellFormat.color = 0;
    XlsxFormat framed = cellFormat;
    for (int i = 0; i < 4; ++i) {
        framed.lineStyle[i] = 1;
        framed.weight[i] = 2;
    }
    XlsxFormat header = framed;
    header.bold = true;
    // data refers to one of the two local formats. Both live until the function returns.
    const XlsxFormat& data = bordersForData ? framed : cellFormat;
    int count = 0;
    try {
        const QString head = Trim(heading);
        // The rows must ascend for the stream. Without a heading, row goes 2 → 3 and the first
        // fixed row lands on 4. With a heading, row 1 holds the date, row 3 holds the heading, and
        // the first fixed row lands on 5.
        int row = 2;
        if (!head.isEmpty()) {
            row = 3;
            // The leading apostrophe makes Xlsx_SetValue store the date as text (without the
            // apostrophe), so it is never read as a number.
            sheet.put(1, 1, Variant(QStringLiteral("'Date : ") + nowText()), XlsxFormat());
            XlsxFormat bold;
            bold.bold = true;
            sheet.put(3, 1, Variant(u'\'' + head), bold);
        }
        ++row;
        for (int r = 0; r < grid->fixedRows(); ++r) {
            ++row;
            for (int c = 0; c < grid->colCount(); ++c) {
                QString text = Trim(grid->cell(c, r));
                // Heading texts get the apostrophe so that a heading like "2024" stays text. Empty
                // cells get none and stay blank.
                if (!text.isEmpty())
                    text.prepend(u'\'');
                sheet.put(row, c + 1, Variant(text), header);
            }
        }
        for (int r = grid->fixedRows(); r < grid->rowCount(); ++r) {
            ++row;
            ++count;
            for (int c = 0; c < grid->colCount(); ++c)
                sheet.put(row, c + 1, Variant(Trim(grid->cell(c, r))), data);
            if (pump)
                pump();
        }
    } catch (...) {
        // What was written is kept, then the error goes on.
        try {
            // The partial sheet is saved and opened. An error from that save is dropped so that
            // throw re-raises the export's own error.
            sheet.save(true);
        } catch (...) {
        }
        throw;
    }
    sheet.save(true);
    // Only data rows are counted: a grid of 5 rows with 1 fixed row gives 4.
    return count;
}

int Excel_DataSet_Export(FbResultSet* result, const Variant& sheet, const QString& title, int startRow, bool skipHidden,
                         bool withDate, const std::function<void()>& pump)
{
    // An empty sheet value, a null result set or a closed one writes nothing and gives 0.
    if (!result || !result->isOpen() || sheet.isEmpty())
        return 0;
    // A startRow of 0 or 1 starts on row 1. With the date and a title, startRow 1 puts the date on
    // 1, the title on 3, the headings on 5 and the first record on 6.
    int row = std::max(startRow - 1, 1);
    int col = 1;
    const QString t = Trim(title);
    if (withDate) {
        put(cells(sheet, row, 1), "Value", QStringLiteral("Дата: ") + nowText());
        ++row;
    }
    if (!t.isEmpty()) {
        ++row;
        put(cells(sheet, row, 1), "Value", u'\'' + t);
        ++row;
    }
    ++row;
    col = 1;
    // The result set is rewound, so the export always starts at the first record, wherever the
    // cursor stood.
    result->first();
    const auto& fields = result->fields();
    for (const FbField& f : fields) {
        // The same skipHidden test runs in the heading loop and in the record loop, which keeps
        // each heading above its values.
        if (skipHidden && !f.visible)
            continue;
        ++col;
        QString label = Trim(f.displayLabel);
        // A field with an empty display label is headed by its name.
        if (label.isEmpty())
            label = Trim(f.name);
        put(call(cells(sheet, row, col), "Font"), "Bold", 1);
        put(cells(sheet, row, col), "Value", label);
        for (int i = 1; i <= 4; ++i) {
            put(call(cells(sheet, row, col), "Borders", {i}), "LineStyle", 1);
            put(call(cells(sheet, row, col), "Borders", {i}), "Weight", 2);
        }
    }
    for (; !result->eof(); result->next()) {
        ++row;
        col = 1;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (skipHidden && !fields[i].visible)
                continue;
            ++col;
            put(call(cells(sheet, row, col), "Font"), "Bold", 0);
            // value(int(i)) reads the record at the current position by field index. The field
            // index differs from the sheet column whenever hidden fields are skipped.
            put(cells(sheet, row, col), "Value", Trim(result->value(int(i))));
            put(cells(sheet, row, col), "HorizontalAlignment", 2);
            put(cells(sheet, row, col), "VerticalAlignment", 1);
        }
        if (pump)
            pump();
    }
    // With no records, this is the heading row.
    return row;
}

int Excel_ResultSet_ExportNew(FbResultSet* result, const std::function<void()>& pump)
{
    if (!result || !result->isOpen())
        return 0;
    const Variant app = Excel_Start(true, true);
    const Variant sheet = call(call(app, "ActiveWorkBook"), "WorkSheets", {1});
    // The saver saves the workbook even if the export throws. done() below lets a save error of
    // the normal path reach the caller.
    SaveAtEnd saver(sheet);
    const int row =
        Excel_DataSet_Export(result, sheet, QStringLiteral("Vandrel: Результат запроса"), 1, false, true, pump);
    saver.done();
    return row;
}

} // namespace ormivex
