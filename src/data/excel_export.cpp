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

Variant call(const Variant& object, const char* member, std::initializer_list<Variant> args = {})
{
    TfsAutomationObject* o = object.dispatch();
    if (!o)
        throw TfsAutomationObject::oleError(0x80004005, QString::fromLatin1(member),
                                            QStringLiteral("Not an automation object."));
    std::vector<Variant> a(args);
    return o->invoke(QString::fromLatin1(member), a, TfsInvokeKind::MethodOrGet);
}

void put(const Variant& object, const char* member, const Variant& value)
{
    std::vector<Variant> a{value};
    object.dispatch()->invoke(QString::fromLatin1(member), a, TfsInvokeKind::PropertyPut);
}

Variant cells(const Variant& sheet, int row, int col)
{
    return call(sheet, "Cells", {row, col});
}

QString nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

// Saves the workbook behind a sheet when the export ends, also after an error.
class SaveAtEnd {
public:
    explicit SaveAtEnd(const Variant& sheet) : wb_(Excel_WorkbookOf(sheet.dispatch())) {}
    void done()
    {
        if (wb_)
            wb_->save();
        wb_.reset();
    }
    ~SaveAtEnd()
    {
        try {
            done();
        } catch (...) {
        }
    }

private:
    std::shared_ptr<XlsxWorkbook> wb_;
};

} // namespace

Variant Excel_Start(bool show, bool add)
{
    Variant app(Excel_CreateApplication());
    put(app, "Visible", show ? 1 : 0);
    if (add)
        call(call(app, "Workbooks"), "Add");
    return app;
}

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

int Excel_StrGrid_Export(const ScriptGrid* grid, const QString& heading, bool bordersForData,
                         const std::function<void()>& pump)
{
    if (!grid)
        return 0;
    const Variant app = Excel_Start(true, true);
    if (app.isEmpty())
        return 0;
    if (call(call(app, "Workbooks"), "Count").toInt() <= 0)
        return 0;
    const Variant sheet = call(call(app, "ActiveWorkbook"), "WorkSheets", {1});
    SaveAtEnd saver(sheet);
    const QString head = Trim(heading);
    int row = 2;
    if (!head.isEmpty()) {
        row = 3;
        put(cells(sheet, 3, 1), "Value", u'\'' + head);
        put(call(cells(sheet, 3, 1), "Font"), "Bold", 1);
        put(cells(sheet, 1, 1), "Value", QStringLiteral("'Date : ") + nowText());
    }
    ++row;
    for (int r = 0; r < grid->fixedRows(); ++r) {
        ++row;
        for (int c = 0; c < grid->colCount(); ++c) {
            QString text = Trim(grid->cell(c, r));
            if (!text.isEmpty())
                text.prepend(u'\'');
            Excel_Cell_Put(sheet, row, c + 1, text, true, true);
        }
    }
    int count = 0;
    for (int r = grid->fixedRows(); r < grid->rowCount(); ++r) {
        ++row;
        ++count;
        for (int c = 0; c < grid->colCount(); ++c)
            Excel_Cell_Put(sheet, row, c + 1, Trim(grid->cell(c, r)), false, bordersForData);
        if (pump)
            pump();
    }
    saver.done();
    return count;
}

int Excel_DataSet_Export(FbResultSet* result, const Variant& sheet, const QString& title, int startRow,
                         bool skipHidden, bool withDate)
{
    if (!result || !result->isOpen() || sheet.isEmpty())
        return 0;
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
    result->first();
    const auto& fields = result->fields();
    for (const FbField& f : fields) {
        if (skipHidden && !f.visible)
            continue;
        ++col;
        QString label = Trim(f.displayLabel);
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
            put(cells(sheet, row, col), "Value", Trim(result->value(int(i))));
            put(cells(sheet, row, col), "HorizontalAlignment", 2);
            put(cells(sheet, row, col), "VerticalAlignment", 1);
        }
    }
    return row;
}

int Excel_ResultSet_ExportNew(FbResultSet* result)
{
    if (!result || !result->isOpen())
        return 0;
    const Variant app = Excel_Start(true, true);
    const Variant sheet = call(call(app, "ActiveWorkBook"), "WorkSheets", {1});
    SaveAtEnd saver(sheet);
    const int row = Excel_DataSet_Export(result, sheet, QStringLiteral("Vandrel: Результат запроса"), 1, false, true);
    saver.done();
    return row;
}

} // namespace ormivex
