// The spreadsheet object model and the exports, read back from the written .xlsx with openpyxl.
#include "data/excel.h"
#include "data/excel_export.h"
#include "data/grid.h"

#include "fb_fixture.h"

#include "platform/format_settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>

namespace ormivex::test {
namespace {

// Every cell of the first sheet as "A1" -> {v: value, t: type, b: bold, f: frame, h, vt}.
QJsonObject readBack(const QString& path)
{
    // Prints one JSON object. A cell is skipped only when it has no value, no bold and no left
    // border, and f spells the first letter of the left, right, top and bottom border styles, with
    // - for none.
    const char* script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.font.b and c.border.left.style is None:
            continue
        b = c.border
        out[c.coordinate] = {"v": c.value, "t": c.data_type, "b": bool(c.font.b),
            "f": "".join(s[0] if s else "-" for s in (b.left.style, b.right.style, b.top.style, b.bottom.style)),
            "h": c.alignment.horizontal or "", "vt": c.alignment.vertical or ""}
print(json.dumps(out))
)";
    QProcess p;
    // Debian's interpreter, which has the python3-openpyxl package.
    const QString python = QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The script is passed with -c, so the workbook path arrives as sys.argv[1].
    p.start(python, {"-c", script, path});
    // Waits up to 60 seconds; on a nonzero exit the interpreter's error output is printed with the
    // failure.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not a JSON object yields an empty object, so later checks fail on missing
    // cells.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns the full path of the single .xlsx in folder, failing the test when there are none or
// several; with none it returns an empty string.
QString only(const QString& folder)
{
    const QStringList files = QDir(folder).entryList({"*.xlsx"}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(",").toStdString();
    return files.isEmpty() ? QString() : folder + "/" + files[0];
}

// Each test starts from default number formats and a three-by-three grid with no fixed columns: a
// header row, then rows with padded text, a dot number, an apostrophe text and a comma number.
class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other tests change the format settings, so they are reset before each test.
        setFormatSettings(defaultFormatSettings());
        // Exports go into a folder inside the temporary directory, checked afterwards with only.
        Excel_SetExportsFolder(dir.path() + "/Exports/");
        grid.setColCount(3);
        grid.setRowCount(3);
        grid.setFixedCols(0);
        grid.setRowCells(0, {"Name", "", "42"});
        grid.setRowCells(1, {" Ann ", "12.5", "'007"});
        grid.setRowCells(2, {"Bob", "1,5", "x"});
    }
    QTemporaryDir dir;
    ScriptGrid grid;
};

TEST_F(ExcelTest, GridExportLayoutWithHeading)
{
    // Stdout is captured because the export prints the path of the saved workbook.
    testing::internal::CaptureStdout();
    // The call gives 2 for this three-row grid.
    EXPECT_EQ(Excel_StrGrid_Export(&grid, "  Sales ", true), 2);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QString path = only(dir.path() + "/Exports");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Ormivex-"));
    EXPECT_TRUE(printed.contains(path)) << "a visible application opens the saved workbook";

    // Traced layout: A1 holds the date line, row 3 the trimmed bold heading, rows 2 and 4 stay
    // empty, the header row is row 5 and the two data rows are 6 and 7.
    const QJsonObject cells = readBack(path);
    EXPECT_TRUE(cells["A1"].toObject()["v"].toString().startsWith("Date : "));
    EXPECT_FALSE(cells.contains("A2"));
    EXPECT_EQ(cells["A3"].toObject()["v"].toString(), "Sales");
    EXPECT_TRUE(cells["A3"].toObject()["b"].toBool());
    EXPECT_FALSE(cells.contains("A4"));
    struct Expect {
        const char* at;
        QJsonValue value;
        bool bold;
        const char* frame;
    };
    // The empty header B5 still appears because it is bold. Every header and data cell gets all
    // four borders, data text is trimmed, '007 loses its apostrophe, and 1,5 stays text under the
    // default settings.
    const Expect expected[] = {
        {"A5", "Name", true, "tttt"}, {"B5", QJsonValue(), true, "tttt"}, {"C5", "42", true, "tttt"},
        {"A6", "Ann", false, "tttt"}, {"B6", 12.5, false, "tttt"},        {"C6", "007", false, "tttt"},
        {"A7", "Bob", false, "tttt"}, {"B7", "1,5", false, "tttt"},       {"C7", "x", false, "tttt"},
    };
    for (const Expect& e : expected) {
        const QJsonObject c = cells[e.at].toObject();
        EXPECT_EQ(c["v"], e.value) << e.at;
        EXPECT_EQ(c["b"].toBool(), e.bold) << e.at;
        EXPECT_EQ(c["f"].toString(), e.frame) << e.at;
        EXPECT_EQ(c["h"].toString(), "left") << e.at;
        EXPECT_EQ(c["vt"].toString(), "top") << e.at;
    }
    EXPECT_EQ(cells["C5"].toObject()["t"].toString(), "s") << "header texts carry an apostrophe: stored as text";
    EXPECT_EQ(cells["B6"].toObject()["t"].toString(), "n") << "data that reads as a number is a number";
    // Nothing is written below the last grid row.
    EXPECT_FALSE(cells.contains("A8"));
}

TEST_F(ExcelTest, GridExportWithoutHeadingOrDataBorders)
{
    testing::internal::CaptureStdout();
    // Without a heading the date line is left out too, yet the header still lands on row 4.
    EXPECT_EQ(Excel_StrGrid_Export(&grid, "", false), 2);
    testing::internal::GetCapturedStdout();
    const QJsonObject cells = readBack(only(dir.path() + "/Exports"));
    for (const char* empty : {"A1", "A2", "A3"})
        EXPECT_FALSE(cells.contains(empty)) << empty;
    EXPECT_EQ(cells["A4"].toObject()["v"].toString(), "Name");
    EXPECT_EQ(cells["A4"].toObject()["f"].toString(), "tttt") << "headers keep their frame";
    EXPECT_EQ(cells["A5"].toObject()["v"].toString(), "Ann");
    // Data cells get no border when the third argument is false.
    EXPECT_EQ(cells["A5"].toObject()["f"].toString(), "----");
    // A null grid gives 0.
    EXPECT_EQ(Excel_StrGrid_Export(nullptr, "x", true), 0);
}

// Number texts follow one rule whatever the locale: "." or the locale's decimal separator makes a number.
TEST_F(ExcelTest, NumberTextsAreNumbersUnderEveryLocale)
{
    // Each pass uses a fresh output folder so only finds just that export.
    for (const char* locale : {"C", "de_DE", "ru_RU", "en_US"}) {
        setFormatSettings(formatSettingsFromLocale(QLocale(QString::fromLatin1(locale))));
        // Only the data row is replaced while the header row stays, so these values land on row 5.
        grid.setRowCells(1, {"1234.5", "-0.25", "7"});
        QTemporaryDir out;
        Excel_SetExportsFolder(out.path() + "/");
        testing::internal::CaptureStdout();
        Excel_StrGrid_Export(&grid, "", true);
        testing::internal::GetCapturedStdout();
        const QJsonObject cells = readBack(only(out.path()));
        EXPECT_EQ(cells["A5"].toObject()["v"], QJsonValue(1234.5)) << locale;
        EXPECT_EQ(cells["B5"].toObject()["v"], QJsonValue(-0.25)) << locale;
        EXPECT_EQ(cells["C5"].toObject()["v"], QJsonValue(7)) << locale;
    }
    // Restores the defaults for the tests that follow.
    setFormatSettings(defaultFormatSettings());
}

// A text over the cell limit is cut to it with a notice, never written as an empty cell.
TEST_F(ExcelTest, TextsOverTheCellLimitAreCutWithANotice)
{
    // 40000 characters are cut to exactly 32767.
    const QString longText = QString(40000, u'a');
    // 32766 characters plus two emoji count as 32768 characters, although each emoji takes two
    // UTF-16 units; the cut keeps one whole emoji rather than half of a surrogate pair.
    const QString emoji = QString(32766, u'b') + QString::fromUtf8("\U0001F600\U0001F600");
    grid.setRowCells(1, {longText, emoji, "ok"});
    QStringList notices;
    // The sink collects each notice; the same text is also written to standard error.
    Excel_SetNoticeSink([&](const QString& t) { notices << t; });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Excel_StrGrid_Export(&grid, "", true);
    testing::internal::GetCapturedStdout();
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Reset because the sink captures the local notices list by reference, which ends with this
    // test.
    Excel_SetNoticeSink({});
    const QJsonObject cells = readBack(only(dir.path() + "/Exports"));
    EXPECT_EQ(cells["A5"].toObject()["v"].toString(), QString(32767, u'a'));
    EXPECT_EQ(cells["B5"].toObject()["v"].toString(), QString(32766, u'b') + QString::fromUtf8("\U0001F600"));
    EXPECT_EQ(cells["C5"].toObject()["v"].toString(), "ok");
    // Notices name the cell by row and column, here row 5, columns 1 and 2.
    EXPECT_EQ(notices, (QStringList{"Cell (5, 1): 40000 characters cut to the spreadsheet's limit of 32767",
                                    "Cell (5, 2): 32768 characters cut to the spreadsheet's limit of 32767"}));
    EXPECT_TRUE(err.contains(notices.value(0))) << err.toStdString();
}

TEST_F(ExcelTest, ObjectModelAndSaveAs)
{
    // call reads a member or calls a method; put assigns one value as a property.
    Variant app(Excel_CreateApplication());
    auto call = [](const Variant& o, const char* name, std::vector<Variant> args = {}) {
        return o.dispatch()->invoke(name, args, TfsInvokeKind::MethodOrGet);
    };
    auto put = [](const Variant& o, const char* name, const Variant& v) {
        std::vector<Variant> args{v};
        o.dispatch()->invoke(name, args, TfsInvokeKind::PropertyPut);
    };
    // A fresh application has no workbooks, and ActiveWorkbook throws until one is added.
    EXPECT_EQ(call(call(app, "Workbooks"), "Count").toInt(), 0);
    EXPECT_THROW(call(app, "ActiveWorkbook"), ScriptError);
    // Member names are matched regardless of case.
    const Variant book = call(call(app, "workbooks"), "Add");
    EXPECT_EQ(call(call(app, "Workbooks"), "Count").toInt(), 1);
    const Variant sheet = call(call(app, "ActiveWorkbook"), "WorkSheets", {1});
    const Variant cell = call(sheet, "Cells", {2, 3});
    // The leading apostrophe is dropped on read and the value is saved as the text "12".
    put(cell, "Value", "'12");
    EXPECT_EQ(call(cell, "Value").toString(), "12");
    put(call(cell, "Font"), "Bold", true);
    put(call(cell, "Font"), "Size", 14);
    // Border 4 with LineStyle 1 gives only the bottom edge, read back as ---t.
    put(call(call(sheet, "Cells", {1, 1}), "Borders", {4}), "LineStyle", 1);
    put(call(sheet, "Cells", {1, 1}), "Value", 3.25);
    put(call(sheet, "Cells", {1, 2}), "HorizontalAlignment", 4);
    // The padded " 7 " is stored as the number 7, and alignment 4 reads back as right.
    put(call(sheet, "Cells", {1, 2}), "Value", " 7 ");
    try {
        call(cell, "NoSuchMember");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_TRUE(e.message().startsWith("OLE error 80020006: NoSuchMember")) << e.message().toStdString();
    }
    // Cells are counted from 1 and a new workbook has one sheet, so both calls throw.
    EXPECT_THROW(call(sheet, "Cells", {0, 1}), ScriptError);
    EXPECT_THROW(call(book, "WorkSheets", {2}), ScriptError);

    const QString path = dir.filePath("named.xlsx");
    // SaveAs trims the path and returns the trimmed one.
    EXPECT_EQ(call(book, "SaveAs", {" " + path + " "}).toString(), path);
    const QJsonObject cells = readBack(path);
    EXPECT_EQ(cells["C2"].toObject()["v"], QJsonValue("12"));
    EXPECT_TRUE(cells["C2"].toObject()["b"].toBool());
    EXPECT_EQ(cells["A1"].toObject()["v"], QJsonValue(3.25));
    EXPECT_EQ(cells["A1"].toObject()["f"].toString(), "---t");
    EXPECT_EQ(cells["B1"].toObject()["v"], QJsonValue(7));
    EXPECT_EQ(cells["B1"].toObject()["h"].toString(), "right");
    // Only files are listed, so the Exports folder does not count; no temporary file remains
    // beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"named.xlsx"}) << "no partial file left";
}

TEST_F(ExcelTest, FormatPropertiesReadTheDefaultUntilWritten)
{
    Variant app(Excel_CreateApplication());
    auto call = [](const Variant& o, const char* name, std::vector<Variant> args = {}) {
        return o.dispatch()->invoke(name, args, TfsInvokeKind::MethodOrGet);
    };
    const Variant sheet = call(call(call(app, "Workbooks"), "Add"), "WorkSheets", {1});
    // Each case gives the value read before any write, the value written and what reading then
    // gives; Size 0 reads back as the default 11, and Bold written as 1 reads back as true.
    const struct {
        const char* part; // "" the cell itself, "Font", or "Borders" (the second border)
        const char* name;
        Variant unwritten;
        Variant written;
        Variant readBack;
    } cases[] = {
        {"Font", "Bold", false, 1, true},   {"Font", "Color", 0, 255, 255},      {"Font", "Size", 11, 14, 14},
        {"Font", "Size", 11, 0, 11},        {"", "WrapText", false, true, true}, {"", "HorizontalAlignment", 1, 4, 4},
        {"", "VerticalAlignment", 3, 2, 2}, {"Borders", "LineStyle", 0, 1, 1},   {"Borders", "Weight", 2, 4, 4},
    };
    int row = 1;
    for (const auto& c : cases) {
        // Each case uses its own row, so one case's writes cannot change the default another case
        // reads.
        const Variant cell = call(sheet, "Cells", {row++, 1});
        const Variant target = QString(c.part) == "Font"      ? call(cell, "Font")
                               : QString(c.part) == "Borders" ? call(cell, "Borders", {2})
                                                              : cell;
        const Variant before = call(target, c.name);
        // Kind and text are both compared, so false and 0 are told apart.
        EXPECT_EQ(before.kind(), c.unwritten.kind()) << c.name;
        EXPECT_EQ(before.toText(), c.unwritten.toText()) << c.name;
        std::vector<Variant> none;
        // A put without a value throws and leaves the property unwritten.
        EXPECT_THROW(target.dispatch()->invoke(c.name, none, TfsInvokeKind::PropertyPut), ScriptError) << c.name;
        std::vector<Variant> value{c.written};
        target.dispatch()->invoke(c.name, value, TfsInvokeKind::PropertyPut);
        EXPECT_EQ(call(target, c.name).toText(), c.readBack.toText()) << c.name;
        // Formatting a cell never gives it a value.
        EXPECT_EQ(call(cell, "Value").kind(), Variant().kind()) << "the cell holds no value";
    }
}

TEST_F(ExcelTest, UnsavedWorkbooksAreSavedAtTheEndOfARun)
{
    {
        // The workbook gets a value but is never saved with SaveAs.
        Variant app(Excel_CreateApplication());
        std::vector<Variant> none, v{Variant("hello")}, rc{1, 1};
        Variant books = app.dispatch()->invoke("Workbooks", none, TfsInvokeKind::MethodOrGet);
        Variant book = books.dispatch()->invoke("Add", none, TfsInvokeKind::Method);
        std::vector<Variant> one{1};
        Variant sheet = book.dispatch()->invoke("WorkSheets", one, TfsInvokeKind::MethodOrGet);
        Variant cell = sheet.dispatch()->invoke("Cells", rc, TfsInvokeKind::MethodOrGet);
        cell.dispatch()->invoke("Value", v, TfsInvokeKind::PropertyPut);
        // Saves each open workbook into the exports folder, where only then finds the one file.
        Excel_SaveOpenWorkbooks();
    }
    const QJsonObject cells = readBack(only(dir.path() + "/Exports"));
    EXPECT_EQ(cells["A1"].toObject()["v"].toString(), "hello");
}

// Uses the fixture's database and exec helper.
class ExcelQueryTest : public FbFixture {};

TEST_F(ExcelQueryTest, QueryExportLayout)
{
    QTemporaryDir out;
    // Given without a trailing slash, the workbook still lands directly in out.path().
    Excel_SetExportsFolder(out.path());
    db.connect();
    exec("create table Q (A integer, B varchar(5), C double precision)");
    exec("insert into Q values (1, 'x', 2.5)");
    exec("insert into Q values (2, NULL, NULL)");
    FbResultSet rs;
    rs.open(db, {"select A, B, C as CEE from Q order by A"});
    testing::internal::CaptureStdout();
    // The export gives 7 for this two-row result.
    EXPECT_EQ(Excel_ResultSet_ExportNew(&rs), 7);
    testing::internal::GetCapturedStdout();
    const QJsonObject cells = readBack(only(out.path()));
    // Layout: date line in A1, title in A3, then the column names in row 5 from column B, using
    // the alias CEE; column A and everything past D stay empty.
    EXPECT_TRUE(cells["A1"].toObject()["v"].toString().startsWith("Дата: "));
    EXPECT_EQ(cells["A3"].toObject()["v"].toString(), "Vandrel: Результат запроса");
    for (const char* empty : {"A2", "A4", "A5", "A6", "A7", "E5"})
        EXPECT_FALSE(cells.contains(empty)) << empty;
    const char* heads[][2] = {{"B5", "A"}, {"C5", "B"}, {"D5", "CEE"}};
    for (auto& h : heads) {
        EXPECT_EQ(cells[h[0]].toObject()["v"].toString(), h[1]);
        EXPECT_TRUE(cells[h[0]].toObject()["b"].toBool());
        EXPECT_EQ(cells[h[0]].toObject()["f"].toString(), "tttt");
    }
    EXPECT_EQ(cells["B6"].toObject()["v"], QJsonValue(1));
    EXPECT_EQ(cells["C6"].toObject()["v"], QJsonValue("x"));
    EXPECT_EQ(cells["D6"].toObject()["v"], QJsonValue(2.5));
    // The second record's NULLs leave C7 and D7 empty, and data cells carry no border.
    EXPECT_EQ(cells["B7"].toObject()["v"], QJsonValue(2));
    EXPECT_EQ(cells["B7"].toObject()["f"].toString(), "----");
}

} // namespace
} // namespace ormivex::test
