// The spreadsheet automation object model and its .xlsx writer (see excel.h).
#include "data/excel.h"

#include "engine/variant.h"
#include "platform/format_settings.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <cstdio>
#include <tuple>
#include <type_traits>

namespace ormivex {

namespace {

// Automation error codes.
constexpr unsigned kUnknownName = 0x80020006;
constexpr unsigned kBadIndex = 0x8002000B;
constexpr unsigned kFailed = 0x80004005;

// The spreadsheet library is loaded when the first workbook is written: most runs never write one, and
// loading it with the libraries it needs is a large part of a process's start.
// clang-format off
#define ORMIVEX_XLSX_FUNCTIONS(X)                                                                              \
    X(workbook_new) X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close)     \
    X(worksheet_write_blank) X(worksheet_write_string) X(worksheet_write_number) X(worksheet_write_boolean)     \
    X(format_set_bold) X(format_set_font_color) X(format_set_font_size) X(format_set_text_wrap)                 \
    X(format_set_align) X(format_set_left) X(format_set_right) X(format_set_top) X(format_set_bottom)           \
    X(lxw_strerror)
// clang-format on

struct XlsxLibrary {
// Each member has the exact pointer type of the function that xlsxwriter.h declares, so every call
// through the table is type-checked against the header.
#define ORMIVEX_XLSX_MEMBER(f) decltype(&::f) f = nullptr;
    ORMIVEX_XLSX_FUNCTIONS(ORMIVEX_XLSX_MEMBER)
#undef ORMIVEX_XLSX_MEMBER
};

// The library, loaded once for the life of the process; a library that cannot be loaded fails each
// save with the reason.
const XlsxLibrary& xlsx()
{
    // The lambda runs once, on the first call, under the language's once-only initialization of
    // local statics. Its result, a table or null, is kept for every later call. The handle and the
    // table stay for the life of the process.
    static const XlsxLibrary* const lib = []() -> const XlsxLibrary* {
        // RTLD_NOW resolves every symbol when the library loads, so a library that is missing
        // something fails here rather than partway through a save.
        void* handle = dlopen(ORMIVEX_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        auto* l = new XlsxLibrary;
#define ORMIVEX_XLSX_LOAD(f) l->f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f));
        ORMIVEX_XLSX_FUNCTIONS(ORMIVEX_XLSX_LOAD)
#undef ORMIVEX_XLSX_LOAD
        bool complete = true;
// The library counts as loaded only if every listed function resolved. If one is missing, the
// whole table is dropped, and each later call throws instead of calling through a null pointer.
#define ORMIVEX_XLSX_CHECK(f) complete = complete && l->f;
        ORMIVEX_XLSX_FUNCTIONS(ORMIVEX_XLSX_CHECK)
#undef ORMIVEX_XLSX_CHECK
        if (!complete) {
            delete l;
            return nullptr;
        }
        return l;
    }();
    // The error is raised on each call, not once, so every save attempt reports the reason.
    if (!lib)
        throw TfsAutomationObject::oleError(kFailed, QStringLiteral("SaveAs"),
                                            QStringLiteral("Unable to load the spreadsheet library \"%1\".")
                                                .arg(QLatin1StringView(ORMIVEX_XLSXWRITER_LIBRARY)));
    return *lib;
}

// This stays empty until Excel_SetExportsFolder stores a folder; Excel_ExportsFolder supplies the
// fallback.
QString& exportsFolder()
{
    static QString folder;
    return folder;
}

// Every workbook alive, so that the end of a run can save those not yet saved.
std::vector<std::weak_ptr<XlsxWorkbook>>& openWorkbooks()
{
    // Holds weak references only, so a workbook's lifetime is decided by its holders and not by
    // this list; expired entries are pruned in track.
    static std::vector<std::weak_ptr<XlsxWorkbook>> list;
    return list;
}

// Member names match without regard to case, so "cells", "Cells" and "CELLS" all resolve the same.
bool is(const QString& name, const char* member)
{
    return name.compare(QLatin1StringView(member), Qt::CaseInsensitive) == 0;
}

// A missing argument is reported as a bad index rather than read as zero. A present argument is
// converted by Variant::toInt with no range check; callers check ranges.
int intArg(std::span<Variant> args, size_t i, const QString& member)
{
    if (i >= args.size())
        throw TfsAutomationObject::oleError(kBadIndex, member, QStringLiteral("Invalid index."));
    return args[i].toInt();
}

// For a property put, the assigned value is the last argument; any index arguments come before it.
const Variant& putValue(std::span<Variant> args, const QString& member)
{
    if (args.empty())
        throw TfsAutomationObject::oleError(kFailed, member, QStringLiteral("Missing value."));
    return args.back();
}

// Marked noreturn so each invoke can end with this call, and control never falls off without a
// return value.
[[noreturn]] void unknown(const QString& name)
{
    throw TfsAutomationObject::oleError(kUnknownName, name, QStringLiteral("Unknown name."));
}

// Whether a text reads as a number under the format settings' decimal separator.
bool readsAsNumber(const QString& text, double& value)
{
    // Surrounding spaces are ignored. Empty or blank text is never a number, so it stays text or
    // blank in Xlsx_SetValue.
    QString t = Trim(text);
    if (t.isEmpty())
        return false;
    // One rule whatever the locale: "." (as numbers come from the database and from scripts) or the format
    // settings' decimal separator, but not both.
    const QChar sep = formatSettings().decimalSeparator;
    // Worked example with a comma separator: "1,5" becomes "1.5" and reads as 1.5, while "1,000.5"
    // holds both characters and is rejected. When the separator is ".", no replacement is done.
    if (sep != u'.' && t.contains(sep)) {
        if (t.contains(u'.'))
            return false;
        t.replace(sep, u'.');
    }
    if (!Text_IsNumber(t))
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

// State shared by an application object and the Workbooks collections it hands out. The visibility
// flag sits in its own shared_ptr because each workbook keeps a pointer to it, so a later Visible
// put changes whether already-created workbooks open when saved.
struct AppState {
    std::shared_ptr<bool> visible = std::make_shared<bool>(false);
    std::vector<std::shared_ptr<XlsxWorkbook>> books;
};

class ExcelObject : public TfsAutomationObject {
protected:
    static Variant wrap(TfsAutomationObject* o) { return Variant(o); }
};

// A cell, its font or one of its borders: all address the same stored cell.
class CellRef {
public:
    // CellRef holds a shared_ptr to its workbook, so a cell, font or border object keeps the
    // workbook alive even after the script drops the workbook object.
    CellRef(std::shared_ptr<XlsxWorkbook> wb, int sheet, int row, int col)
        : wb_(std::move(wb)), sheet_(sheet), row_(row), col_(col)
    {}
    // Every write path goes through here. It marks the workbook changed first, so the destructor
    // and Excel_SaveOpenWorkbooks know to save it.
    XlsxCell& cell() const
    {
        wb_->markChanged();
        return wb_->cell(sheet_, row_, col_);
    }
    // A read-only lookup that neither marks the workbook changed nor adds an entry; it returns
    // null when the position was never written.
    const XlsxCell* peek() const
    {
        const auto& s = wb_->sheets()[size_t(sheet_)];
        auto it = s.find({row_, col_});
        return it == s.end() ? nullptr : &it->second;
    }
    std::shared_ptr<XlsxWorkbook> wb_;
    int sheet_, row_, col_;
};

// Reads or writes the format property of ref's cell that field reaches (a bool or an int of XlsxFormat);
// a cell never written reads as the default format.
template <typename Field>
Variant formatProperty(const CellRef& ref, std::span<Variant> args, TfsInvokeKind kind, const QString& name,
                       Field field)
{
    // Reads go through peek, so reading a property of an untouched cell creates nothing and does
    // not count as a change.
    if (kind != TfsInvokeKind::PropertyPut) {
        static const XlsxFormat unwritten;
        const XlsxCell* c = ref.peek();
        return field(c ? c->format : unwritten);
    }
    const Variant& value = putValue(args, name);
    auto& target = field(ref.cell().format);
    // The field's type picks the conversion at compile time: bold and wrap take toBool, and every
    // other field takes toInt.
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(target)>, bool>)
        target = value.toBool();
    else
        target = value.toInt();
    return Variant();
}

class ExcelBorder : public ExcelObject {
public:
    // index_ is 0 to 3. makeFormat applies slot 0 to the left border, 1 to the right, 2 to the top
    // and 3 to the bottom.
    ExcelBorder(CellRef ref, int index) : ref_(std::move(ref)), index_(index) {}
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        const int i = index_;
        if (is(name, "LineStyle"))
            return formatProperty(
                ref_, args, kind, name, [i](auto& f) -> auto& { return f.lineStyle[i]; });
        if (is(name, "Weight"))
            return formatProperty(
                ref_, args, kind, name, [i](auto& f) -> auto& { return f.weight[i]; });
        unknown(name);
    }

private:
    CellRef ref_;
    int index_;
};

class ExcelFont : public ExcelObject {
public:
    explicit ExcelFont(CellRef ref) : ref_(std::move(ref)) {}
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        if (is(name, "Bold"))
            return formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.bold; });
        if (is(name, "Color"))
            return formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.color; });
        if (is(name, "Size")) {
            // A size of 0 stands for the default of 11 points.
            const Variant size = formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.size; });
            // Only reads are mapped. A put stores the value as given, so storing 0 or a negative
            // size later reads back as 11, and makeFormat skips any size that is not positive.
            return kind != TfsInvokeKind::PropertyPut && size.toInt() <= 0 ? Variant(11) : size;
        }
        unknown(name);
    }

private:
    CellRef ref_;
};

class ExcelCell : public ExcelObject {
public:
    explicit ExcelCell(CellRef ref) : ref_(std::move(ref)) {}
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        const bool put = kind == TfsInvokeKind::PropertyPut;
        // The cell is looked up once before the name is matched, and reads use this pointer. Puts
        // go through ref_.cell(), which creates the entry and marks the change.
        const XlsxCell* c = ref_.peek();
        // Value, Value2 and Formula share one stored value, which is converted by Xlsx_SetValue on
        // a put.
        if (is(name, "Value") || is(name, "Value2") || is(name, "Formula")) {
            if (put) {
                Xlsx_SetValue(ref_.cell(), putValue(args, name));
                return Variant();
            }
            if (!c)
                return Variant();
            switch (c->kind) {
            case XlsxCell::Kind::Text: return c->text;
            case XlsxCell::Kind::Number: return c->number;
            // Booleans are stored in number as 1 or 0 and read back as true or false.
            case XlsxCell::Kind::Boolean: return c->number != 0;
            case XlsxCell::Kind::Blank: return Variant();
            }
        }
        if (is(name, "Text") && !put)
            return c ? (c->kind == XlsxCell::Kind::Number ? QString::number(c->number) : c->text) : QString();
        if (is(name, "WrapText"))
            return formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.wrap; });
        if (is(name, "HorizontalAlignment"))
            return formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.horizontal; });
        if (is(name, "VerticalAlignment"))
            return formatProperty(
                ref_, args, kind, name, [](auto& f) -> auto& { return f.vertical; });
        if (is(name, "Font") && !put)
            return wrap(new ExcelFont(ref_));
        // The index is 1 to 4, so Borders(1) reaches the left border and Borders(4) the bottom
        // one, following the slot order in makeFormat.
        if (is(name, "Borders") && !put) {
            const int i = intArg(args, 0, name);
            if (i < 1 || i > 4)
                throw oleError(kBadIndex, name, QStringLiteral("Invalid index."));
            return wrap(new ExcelBorder(ref_, i - 1));
        }
        unknown(name);
    }

private:
    CellRef ref_;
};

class ExcelSheet : public ExcelObject {
public:
    std::shared_ptr<XlsxWorkbook> workbook() const { return wb_; }
    ExcelSheet(std::shared_ptr<XlsxWorkbook> wb, int index) : wb_(std::move(wb)), index_(index) {}
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        if (is(name, "Cells") && kind != TfsInvokeKind::PropertyPut) {
            const int row = intArg(args, 0, name);
            const int col = intArg(args, 1, name);
            // The upper bounds are the largest row and column an .xlsx worksheet holds. Rejecting
            // them here keeps the later conversion to the library's zero-based row and column in
            // range.
            if (row < 1 || col < 1 || row > 1048576 || col > 16384)
                throw oleError(kBadIndex, name, QStringLiteral("Invalid index."));
            return wrap(new ExcelCell(CellRef(wb_, index_, row, col)));
        }
        unknown(name);
    }

private:
    std::shared_ptr<XlsxWorkbook> wb_;
    int index_;
};

class ExcelWorkbook : public ExcelObject {
public:
    explicit ExcelWorkbook(std::shared_ptr<XlsxWorkbook> wb) : wb_(std::move(wb)) {}
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        // Both names reach the same 1-based sheet list. A new workbook starts with one sheet.
        if ((is(name, "WorkSheets") || is(name, "Sheets")) && kind != TfsInvokeKind::PropertyPut) {
            const int i = intArg(args, 0, name);
            if (i < 1 || i > int(wb_->sheets().size()))
                throw oleError(kBadIndex, name, QStringLiteral("Invalid index."));
            return wrap(new ExcelSheet(wb_, i - 1));
        }
        if (is(name, "SaveAs")) {
            if (args.empty())
                throw oleError(kFailed, name, QStringLiteral("Missing file name."));
            // The file name is trimmed. The path actually written is returned to the script.
            return wb_->save(Trim(args[0].toString()));
        }
        if (is(name, "Save"))
            return wb_->save();
        unknown(name);
    }
    std::shared_ptr<XlsxWorkbook> wb_;
};

class ExcelWorkbooks : public ExcelObject {
public:
    explicit ExcelWorkbooks(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
    // Each Workbooks object shares the application's AppState, so Add through one collection is
    // seen by Count and Item on any other.
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        if (is(name, "Add")) {
            // A new workbook shares the application's visibility flag, is tracked for the
            // end-of-run save, and becomes the last entry, which ActiveWorkbook returns.
            auto wb = std::make_shared<XlsxWorkbook>();
            wb->visibleFlag = app_->visible;
            XlsxWorkbook::track(wb);
            app_->books.push_back(wb);
            return wrap(new ExcelWorkbook(wb));
        }
        if (is(name, "Count") && kind != TfsInvokeKind::PropertyPut)
            return int(app_->books.size());
        if (is(name, "Item") && kind != TfsInvokeKind::PropertyPut) {
            const int i = intArg(args, 0, name);
            if (i < 1 || i > int(app_->books.size()))
                throw oleError(kBadIndex, name, QStringLiteral("Invalid index."));
            // Indexes are 1-based in the order the workbooks were added.
            return wrap(new ExcelWorkbook(app_->books[size_t(i) - 1]));
        }
        unknown(name);
    }

private:
    std::shared_ptr<AppState> app_;
};

class ExcelApplication : public ExcelObject {
public:
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        const bool put = kind == TfsInvokeKind::PropertyPut;
        if (is(name, "Visible")) {
            if (!put)
                return *app_->visible;
            *app_->visible = putValue(args, name).toBool();
            return Variant();
        }
        if (is(name, "Workbooks") && !put)
            return wrap(new ExcelWorkbooks(app_));
        if ((is(name, "ActiveWorkbook")) && !put) {
            if (app_->books.empty())
                throw oleError(kFailed, name, QStringLiteral("No workbook is open."));
            // The active workbook is always the one most recently added.
            return wrap(new ExcelWorkbook(app_->books.back()));
        }
        if (is(name, "Quit")) {
            // Drops the application's references only. A workbook no script object still holds is
            // destroyed, and its destructor saves it if it was changed.
            app_->books.clear();
            return Variant();
        }
        unknown(name);
    }

private:
    std::shared_ptr<AppState> app_ = std::make_shared<AppState>();
};

// libxlsxwriter alignment and border values for the object model's.
uint8_t horizontalAlign(int v)
{
    // Two input values are accepted for each alignment. Any other value, including the default 0,
    // means no horizontal alignment is set.
    switch (v) {
    case 2:
    case -4131: return LXW_ALIGN_LEFT;
    case 3:
    case -4108: return LXW_ALIGN_CENTER;
    case 4:
    case -4152: return LXW_ALIGN_RIGHT;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t verticalAlign(int v)
{
    // Bottom is the fallback for every unlisted value, so makeFormat treats bottom as nothing to
    // set.
    switch (v) {
    case 1:
    case -4160: return LXW_ALIGN_VERTICAL_TOP;
    case 2:
    case -4108: return LXW_ALIGN_VERTICAL_CENTER;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

uint8_t borderStyle(int lineStyle, int weight)
{
    // Only line style 1 looks at the weight. For example, (1, 4) gives thick and (1, 2) or any
    // unlisted weight gives thin. The dashed, dotted and double styles ignore the weight, and any
    // other style means no border.
    switch (lineStyle) {
    case 1:
        switch (weight) {
        case 1: return LXW_BORDER_HAIR;
        case 3:
        case -4138: return LXW_BORDER_MEDIUM;
        case 4: return LXW_BORDER_THICK;
        default: return LXW_BORDER_THIN;
        }
    case -4115: return LXW_BORDER_DASHED;
    case -4118: return LXW_BORDER_DOTTED;
    case -4119: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

lxw_format* makeFormat(lxw_workbook* wb, const XlsxFormat& f)
{
    // One library format is made per distinct XlsxFormat. save and put cache it in a map keyed by
    // the format, so equal formats share one library object.
    lxw_format* fmt = xlsx().workbook_add_format(wb);
    if (f.bold)
        xlsx().format_set_bold(fmt);
    if (f.color != 0) {
        const int c = f.color;
        // The low and third bytes of the stored color are swapped. For example, 0x0000FF becomes
        // the library value 0xFF0000 and 0x123456 becomes 0x563412. A color of 0 is skipped and
        // keeps the library's default.
        xlsx().format_set_font_color(fmt, lxw_color_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    }
    if (f.size > 0)
        xlsx().format_set_font_size(fmt, f.size);
    if (f.wrap)
        xlsx().format_set_text_wrap(fmt);
    if (uint8_t h = horizontalAlign(f.horizontal); h != LXW_ALIGN_NONE)
        xlsx().format_set_align(fmt, h);
    if (uint8_t v = verticalAlign(f.vertical); v != LXW_ALIGN_VERTICAL_BOTTOM)
        xlsx().format_set_align(fmt, v);
    // All four borders are always set. A slot never written resolves to no border through
    // borderStyle's default.
    xlsx().format_set_left(fmt, borderStyle(f.lineStyle[0], f.weight[0]));
    xlsx().format_set_right(fmt, borderStyle(f.lineStyle[1], f.weight[1]));
    xlsx().format_set_top(fmt, borderStyle(f.lineStyle[2], f.weight[2]));
    xlsx().format_set_bottom(fmt, borderStyle(f.lineStyle[3], f.weight[3]));
    return fmt;
}

// Writes one cell; every result of the library is handed back to be checked.
lxw_error writeCell(lxw_worksheet* ws, int row, int col, const XlsxCell& c, lxw_format* fmt)
{
    // Cells are addressed from 1 in the object model and from 0 in the library, so (1, 1) is
    // written at (0, 0).
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t cc = lxw_col_t(col - 1);
    switch (c.kind) {
    case XlsxCell::Kind::Text:
        // Empty text is written as a blank cell that carries the format, so borders and fills on
        // an empty cell still appear.
        if (c.text.isEmpty())
            return xlsx().worksheet_write_blank(ws, r, cc, fmt);
        // Long text passes through Xlsx_CellText, which cuts it to the cell limit and reports the
        // cut instead of letting the write fail.
        return xlsx().worksheet_write_string(ws, r, cc, Xlsx_CellText(c.text, row, col).constData(), fmt);
    case XlsxCell::Kind::Number: return xlsx().worksheet_write_number(ws, r, cc, c.number, fmt);
    case XlsxCell::Kind::Boolean: return xlsx().worksheet_write_boolean(ws, r, cc, c.number != 0, fmt);
    case XlsxCell::Kind::Blank: break;
    }
    return xlsx().worksheet_write_blank(ws, r, cc, fmt);
}

ScriptError cellError(int row, int col, const QString& target, lxw_error err)
{
    // The message names the 1-based cell, the target file rather than the temporary one, and the
    // library's own error text.
    return TfsAutomationObject::oleError(kFailed, QStringLiteral("SaveAs"),
                                         QStringLiteral("Cannot write cell (%1, %2) of \"%3\". %4")
                                             .arg(row)
                                             .arg(col)
                                             .arg(target, QString::fromUtf8(xlsx().lxw_strerror(err))));
}

QString newExportName()
{
    QString folder = Excel_ExportsFolder();
    QDir().mkpath(folder);
    // The name is the stamped prefix followed by .xlsx. If that file exists, -2, -3 and so on are
    // appended until a free name is found, so two exports in the same second do not overwrite each
    // other.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + QStringLiteral("Ormivex-") + stamp + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("Ormivex-%1-%2.xlsx").arg(stamp).arg(n);
    return path;
}

} // namespace

bool XlsxFormat::operator<(const XlsxFormat& o) const
{
    // Fields are compared in this fixed order with the tuple's lexicographic comparison. Two
    // formats count as equal when neither precedes the other, which is how the format maps and the
    // plain-format checks treat them.
    auto key = [](const XlsxFormat& f) {
        return std::tuple(f.bold, f.color, f.size, f.wrap, f.horizontal, f.vertical, f.lineStyle[0], f.lineStyle[1],
                          f.lineStyle[2], f.lineStyle[3], f.weight[0], f.weight[1], f.weight[2], f.weight[3]);
    };
    return key(*this) < key(o);
}

// A new workbook holds one empty sheet, so Sheets(1) is valid at once.
XlsxWorkbook::XlsxWorkbook() : sheets_(1) {}

XlsxWorkbook::~XlsxWorkbook()
{
    // A workbook that a script filled and dropped without saving is saved now.
    if (changed_) {
        // A destructor must not let an exception escape, since that would terminate the process. A
        // failed save here is therefore dropped silently.
        try {
            save();
        } catch (...) {
        }
    }
}

void XlsxWorkbook::track(const std::shared_ptr<XlsxWorkbook>& wb)
{
    auto& list = openWorkbooks();
    // Expired entries are pruned on each call, so the list grows only with workbooks still alive.
    std::erase_if(list, [](const std::weak_ptr<XlsxWorkbook>& w) { return w.expired(); });
    list.push_back(wb);
}

QString XlsxWorkbook::save(const QString& path)
{
    // The target is the given path, otherwise the last saved path, otherwise a fresh export name.
    // A plain Save after SaveAs therefore rewrites the same file.
    const QString target = path.isEmpty() ? (savedPath_.isEmpty() ? newExportName() : savedPath_) : path;
    // The library writes to a .part file, which is renamed onto the target only after a successful
    // close, so a failed save never leaves a half-written file under the target's name.
    const QString temp = target + QStringLiteral(".part");
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* wb = xlsx().workbook_new(tempName.constData());
    if (!wb)
        throw TfsAutomationObject::oleError(kFailed, QStringLiteral("SaveAs"),
                                            QStringLiteral("Cannot create file \"%1\".").arg(target));
    std::map<XlsxFormat, lxw_format*> formats;
    const XlsxFormat plain;
    for (const Sheet& sheet : sheets_) {
        lxw_worksheet* ws = xlsx().workbook_add_worksheet(wb, nullptr);
        for (const auto& [pos, c] : sheet) {
            lxw_format* fmt = nullptr;
            // Cells with the default format are written with no library format. Any other format
            // is built once and reused from the map.
            if (c.format < plain || plain < c.format) {
                auto it = formats.find(c.format);
                if (it == formats.end())
                    it = formats.emplace(c.format, makeFormat(wb, c.format)).first;
                fmt = it->second;
            }
            const lxw_error written = writeCell(ws, pos.first, pos.second, c, fmt);
            if (written != LXW_NO_ERROR) {
                // The library workbook is closed before the partial file is removed, so the
                // library releases it. The error then names the failing cell.
                xlsx().workbook_close(wb);
                QFile::remove(temp);
                throw cellError(pos.first, pos.second, target, written);
            }
        }
    }
    const lxw_error err = xlsx().workbook_close(wb);
    if (err != LXW_NO_ERROR || std::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        throw TfsAutomationObject::oleError(
            kFailed, QStringLiteral("SaveAs"),
            QStringLiteral("Cannot create file \"%1\". %2").arg(target, QString::fromUtf8(xlsx().lxw_strerror(err))));
    }
    // Only a completed save records the path and clears the change flag. After a failure, the
    // workbook still counts as unsaved for the end-of-run save.
    savedPath_ = target;
    changed_ = false;
    // A file is opened for the user only while the application's Visible flag is true at the
    // moment of saving.
    if (visibleFlag && *visibleFlag)
        uiServices().openDocument(target);
    return target;
}

namespace {

std::function<void(const QString&)>& noticeSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

} // namespace

void Excel_SetNoticeSink(std::function<void(const QString&)> sink)
{
    noticeSink() = std::move(sink);
}

void Excel_Notice(const QString& text)
{
    // Each notice goes to stderr and is flushed at once, so it appears even if the process ends
    // right after. It then goes to the sink, if one is set.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (noticeSink())
        noticeSink()(text);
}

QByteArray Xlsx_CellText(const QString& text, int row, int col)
{
    // The spreadsheet's limit counts characters (code points).
    qsizetype units = 0;
    int chars = 0;
    // Surrogate pairs advance two UTF-16 units but count as one character, so a cut never splits a
    // pair. The loop stops at the limit or at the end of the text.
    while (units < text.size() && chars < kXlsxMaxCellChars) {
        units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
        ++chars;
    }
    // If the loop reached the end, the whole text fits. Otherwise, for example with a text one
    // character past the limit, units stops at the limit, the notice reports the full count, and
    // the text is cut to the limit.
    if (units >= text.size())
        return text.toUtf8();
    Excel_Notice(QStringLiteral("Cell (%1, %2): %3 characters cut to the spreadsheet's limit of %4")
                     .arg(row)
                     .arg(col)
                     .arg(text.toUcs4().size())
                     .arg(kXlsxMaxCellChars));
    return text.left(units).toUtf8();
}

void Xlsx_SetValue(XlsxCell& cell, const Variant& value)
{
    // The checks run in a fixed order: empty or null, then bool, then non-string number, then a
    // leading apostrophe, then numeric text. The first match decides the kind.
    if (value.isEmpty() || value.isNull()) {
        cell.kind = XlsxCell::Kind::Blank;
        cell.text.clear();
        return;
    }
    if (value.isBool()) {
        cell.kind = XlsxCell::Kind::Boolean;
        cell.number = value.toBool() ? 1 : 0;
        return;
    }
    // A string that merely looks numeric is not taken here. It reaches readsAsNumber below, which
    // applies the decimal-separator rule.
    if (!value.isString() && value.isNumber()) {
        cell.kind = XlsxCell::Kind::Number;
        cell.number = value.toDouble();
        return;
    }
    const QString text = value.toString();
    // A leading apostrophe forces text and is stripped. For example, "'007" stores the text "007",
    // while "007" without it stores the number 7.
    if (text.startsWith(u'\'')) {
        cell.kind = XlsxCell::Kind::Text;
        cell.text = text.mid(1);
        return;
    }
    double number = 0;
    if (readsAsNumber(text, number)) {
        cell.kind = XlsxCell::Kind::Number;
        cell.number = number;
        cell.text.clear();
        return;
    }
    // Text that reads as nothing numeric is stored as given; an empty string is stored as a blank
    // cell.
    cell.kind = text.isEmpty() ? XlsxCell::Kind::Blank : XlsxCell::Kind::Text;
    cell.text = text;
}

struct XlsxSheetStream::Impl {
    QString target;
    QString temp;
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    std::map<XlsxFormat, lxw_format*> formats;
    // These hold the last position written. Starting at 0 lets the first put use any cell from (1,
    // 1) on.
    int lastRow = 0;
    int lastCol = 0;
};

XlsxSheetStream::XlsxSheetStream(const QString& path) : d_(std::make_unique<Impl>())
{
    d_->target = path.isEmpty() ? newExportName() : path;
    d_->temp = d_->target + QStringLiteral(".part");
    // Rows go to a temporary file as they are finished, so the memory used does not grow with the sheet.
    lxw_workbook_options options{};
    // In constant-memory mode, the library flushes each finished row to a temporary file, which is
    // why put accepts cells only in row order.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(d_->temp);
    d_->wb = xlsx().workbook_new_opt(tempName.constData(), &options);
    if (d_->wb)
        d_->ws = xlsx().workbook_add_worksheet(d_->wb, nullptr);
    // One check covers both failures, since the worksheet is created only when the workbook was.
    if (!d_->ws)
        throw TfsAutomationObject::oleError(kFailed, QStringLiteral("SaveAs"),
                                            QStringLiteral("Cannot create file \"%1\".").arg(d_->target));
}

XlsxSheetStream::~XlsxSheetStream()
{
    // A non-null workbook means save never ran. The library workbook is closed to release it, and
    // the partial file is deleted, so an unsaved stream leaves no file behind.
    if (d_->wb) {
        xlsx().workbook_close(d_->wb);
        QFile::remove(d_->temp);
    }
}

void XlsxSheetStream::put(int row, int col, const Variant& value, const XlsxFormat& format)
{
    // Cells must go strictly forward, row by row and left to right within a row. For example,
    // after (2, 3), the cells (2, 4) and (3, 1) are accepted, while (2, 3) and (1, 9) are refused.
    if (row < d_->lastRow || (row == d_->lastRow && col <= d_->lastCol))
        throw TfsAutomationObject::oleError(kFailed, QStringLiteral("Cells"),
                                            QStringLiteral("Cells of a streamed sheet go in order."));
    d_->lastRow = row;
    d_->lastCol = col;
    XlsxCell cell;
    Xlsx_SetValue(cell, value);
    lxw_format* fmt = nullptr;
    const XlsxFormat plain;
    if (format < plain || plain < format) {
        auto it = d_->formats.find(format);
        if (it == d_->formats.end())
            it = d_->formats.emplace(format, makeFormat(d_->wb, format)).first;
        fmt = it->second;
    }
    // A failed write throws without closing. The destructor later closes the workbook and removes
    // the partial file.
    const lxw_error err = writeCell(d_->ws, row, col, cell, fmt);
    if (err != LXW_NO_ERROR)
        throw cellError(row, col, d_->target, err);
}

QString XlsxSheetStream::save(bool open)
{
    lxw_workbook* wb = d_->wb;
    // The pointer is taken and cleared first, so the destructor never closes the workbook again. A
    // second save finds it null and fails with the library's file-creation error.
    d_->wb = nullptr;
    const lxw_error err = wb ? xlsx().workbook_close(wb) : LXW_ERROR_CREATING_XLSX_FILE;
    if (err != LXW_NO_ERROR
        || std::rename(QFile::encodeName(d_->temp).constData(), QFile::encodeName(d_->target).constData()) != 0) {
        QFile::remove(d_->temp);
        throw TfsAutomationObject::oleError(kFailed, QStringLiteral("SaveAs"),
                                            QStringLiteral("Cannot create file \"%1\". %2")
                                                .arg(d_->target, QString::fromUtf8(xlsx().lxw_strerror(err))));
    }
    if (open)
        uiServices().openDocument(d_->target);
    return d_->target;
}

void Excel_SetExportsFolder(const QString& folder)
{
    exportsFolder() = folder;
}

QString Excel_ExportsFolder()
{
    // A folder set by Excel_SetExportsFolder wins. Otherwise the Exports subfolder beside the
    // program is used.
    QString folder = exportsFolder();
    if (folder.isEmpty()) {
        // The program's own folder until the host names the program folder.
        const QString program =
            QCoreApplication::instance()
                ? QCoreApplication::applicationDirPath()
                : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
        folder = program + QStringLiteral("/Exports/");
    }
    // A trailing slash is ensured, because callers append file names directly.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void Excel_SaveOpenWorkbooks()
{
    // The loop runs over a copy, so changes to the shared list during a save cannot invalidate it.
    // Workbooks already destroyed, or saved since their last change, are skipped.
    auto list = openWorkbooks();
    for (const auto& w : list)
        if (auto wb = w.lock(); wb && wb->changed())
            wb->save();
}

TfsAutomationObject* Excel_CreateApplication()
{
    // Each call builds an application with its own AppState, so separate applications share
    // neither workbooks nor the Visible flag.
    return new ExcelApplication;
}

std::shared_ptr<XlsxWorkbook> Excel_WorkbookOf(TfsAutomationObject* object)
{
    // Only workbook and sheet objects lead to a workbook; cells, fonts, borders and the
    // application yield null.
    if (auto* wb = dynamic_cast<ExcelWorkbook*>(object))
        return wb->wb_;
    if (auto* sheet = dynamic_cast<ExcelSheet*>(object))
        return sheet->workbook();
    return nullptr;
}

} // namespace ormivex
