// The grid text format: writer, both readers, the clipboard form.
#include "data/grid.h"
#include "data/grid_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ormivex {
namespace {

// sample builds a 3 x 4 grid with fixed rows and columns, a font, two set widths, a non-ASCII
// letter in every cell, one cell with blanks on both sides and one empty cell. The round trips
// then show that cell text comes back unchanged, blanks included.
ScriptGrid sample()
{
    ScriptGrid g;
    g.setColCount(3);
    g.setRowCount(4);
    g.setFixedRows(2);
    g.setFixedCols(1);
    g.setFontName("DejaVu Sans");
    g.setFontSize(11);
    g.setColWidth(0, 30);
    g.setColWidth(2, 120);
    g.setDefaultRowHeight(19);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, QStringLiteral("c%1 r%2 ё").arg(c).arg(r));
    g.setCell(1, 3, "  padded  ");
    g.setCell(2, 1, "");
    return g;
}

// Compares every grid property, then each column's width and cells. The column index is streamed
// into a failure so that a mismatch names its column.
void expectSame(const ScriptGrid& a, const ScriptGrid& b)
{
    EXPECT_EQ(a.colCount(), b.colCount());
    EXPECT_EQ(a.rowCount(), b.rowCount());
    EXPECT_EQ(a.fixedCols(), b.fixedCols());
    EXPECT_EQ(a.fixedRows(), b.fixedRows());
    EXPECT_EQ(a.fontName(), b.fontName());
    EXPECT_EQ(a.fontSize(), b.fontSize());
    EXPECT_EQ(a.defaultRowHeight(), b.defaultRowHeight());
    for (int c = 0; c < a.colCount(); ++c) {
        EXPECT_EQ(a.colWidth(c), b.colWidth(c)) << c;
        EXPECT_EQ(a.colCells(c), b.colCells(c)) << c;
    }
}

// A failed open is recorded as a test failure, but the function still returns whatever readAll
// gives, so the caller's checks still run.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(GridFile, TextOfTheExampleGrid)
{
    ScriptGrid g;
    g.setRowCells(0, {"A", "B"});
    g.setRowCells(1, {"1", "2"});
    QStringList lines;
    // The grid is left at its default font, counts and widths. The returned 20 is the line count:
    // 11 common lines plus a blank makes 12, then each of the 2 columns adds its header, 2 cells
    // and a blank, which is 12 + 2 × 4 = 20.
    EXPECT_EQ(StrGrid_ToStrings(g, lines), 20);
    EXPECT_EQ(lines, QStringList({"[~~~COMMON]",
                                  "ItsMe=~9977553311",
                                  "FontName=MS Sans Serif",
                                  "FontSize=8",
                                  "ColCount=2",
                                  "RowCount=2",
                                  "FixedCols=1",
                                  "FixedRows=1",
                                  "DefaultRowHeight=24",
                                  "COL_0=64",
                                  "COL_1=64",
                                  "",
                                  "[~~-^v-~COL_0]",
                                  "A",
                                  "1",
                                  "",
                                  "[~~-^v-~COL_1]",
                                  "B",
                                  "2",
                                  ""}));
}

TEST(GridFile, SaveAndLoadRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.txt");
    const ScriptGrid g = sample();
    // The name is passed with blanks around it, but the file is found at the unpadded path, so the
    // name is trimmed. The bytes show three spaces before the header, CRLF line ends, and a
    // FileName line after the signature.
    ASSERT_TRUE(StrGrid_SaveToFile(g, "  " + path + " ", true));
    const QByteArray bytes = readAll(path);
    ASSERT_TRUE(bytes.startsWith("   [~~~COMMON]\r\nItsMe=~9977553311\r\nFileName=" + path.toUtf8() + "\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));
    // Only g.txt remains in the directory, so whatever the save writes on the way is gone once it
    // returns.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"g.txt"}) << "no temporary file left";

    ScriptGrid loaded;
    ASSERT_TRUE(StrGrid_LoadFromFile(loaded, path));
    expectSame(g, loaded);

    // The clipboard form is the file's lines without FileName and without the blanks.
    QStringList clip;
    StrGrid_ToStrings(g, clip);
    // mid(3) drops the three leading spaces and removeAt(2) drops the FileName line. removeLast
    // drops the empty piece that split leaves after the final CRLF.
    QStringList fileLines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    fileLines.removeAt(2);
    fileLines.removeLast();
    EXPECT_EQ(clip, fileLines);
    ScriptGrid fromClip;
    ASSERT_TRUE(StrGrid_FromStrings(fromClip, clip));
    expectSame(g, fromClip);
}

TEST(GridFile, SaveRefusals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.txt");
    ScriptGrid g;
    // A name of only blanks is refused with false, not an exception.
    EXPECT_FALSE(StrGrid_SaveToFile(g, "   ", true));
    ASSERT_TRUE(StrGrid_SaveToFile(g, path, false));
    const QByteArray before = readAll(path);
    g.setCell(1, 1, "changed");
    // With the last argument false, an existing file is not replaced: the call returns false and
    // the bytes stay as before.
    EXPECT_FALSE(StrGrid_SaveToFile(g, path, false));
    EXPECT_EQ(readAll(path), before);
    // A missing directory is an exception, unlike the refusals above, which return false.
    EXPECT_THROW(StrGrid_SaveToFile(g, dir.filePath("missing/g.txt"), true), GridError);
    EXPECT_FALSE(StrGrid_LoadFromFile(g, dir.filePath("nothing.txt")));
    EXPECT_FALSE(StrGrid_LoadFromFile(g, ""));
}

TEST(GridFile, ReaderRules)
{
    // The header declares one column of four rows with one fixed row; each case appends its column
    // section to it.
    const QStringList head{"[~~~COMMON]", "ItsMe=~9977553311", "ColCount=1",
                           "RowCount=4",  "FixedCols=0",       "FixedRows=1"};
    struct Case {
        const char* what;
        QStringList lines;
        bool result;
        QStringList column; // expected column 0 afterwards (the grid starts as 1 x 4: o0..o3)
    };
    // Cells are taken in order from the lines under the header until the section ends. Rows past
    // the last line keep their old text, and lines beyond RowCount are dropped. The last case
    // shows that key case and blanks are ignored and that FixedCols and FixedRows may be left out.
    const Case cases[] = {
        {"wrong signature", {"[~~~COMMON]", "ItsMe=1", "ColCount=1", "RowCount=4"}, false, {"o0", "o1", "o2", "o3"}},
        {"no row count", {"[~~~COMMON]", "ItsMe=~9977553311", "ColCount=1"}, false, {"o0", "o1", "o2", "o3"}},
        {"short section keeps the rest",
         head + QStringList{"", "[~~-^v-~COL_0]", "x", ""},
         true,
         {"x", "", "o2", "o3"}},
        {"line break shifts the cells",
         head + QStringList{"[~~-^v-~COL_0]", "a", "b1", "b2", "c", "d", ""},
         true,
         {"a", "b1", "b2", "c"}},
        {"next header never lands in a cell",
         head + QStringList{"[~~-^v-~COL_0]", "a", "[~~-^v-~COL_1]", "z"},
         true,
         {"a", "o1", "o2", "o3"}},
        {"keys without case, blanks around the header",
         {" [~~~COMMON] ", "itsme = ~9977553311 ", "colcount=1", "ROWCOUNT=4", "[~~-^v-~COL_0]", "k"},
         true,
         {"k", "o1", "o2", "o3"}},
    };
    for (const Case& c : cases) {
        ScriptGrid g;
        g.setColCount(1);
        g.setRowCount(4);
        g.setColCells(0, {"o0", "o1", "o2", "o3"});
        EXPECT_EQ(StrGrid_FromStrings(g, c.lines), c.result) << c.what;
        EXPECT_EQ(g.colCells(0), c.column) << c.what;
    }
}

TEST(GridFile, FixedColsEqualToColCountStopsWithTheCountError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // FixedCols equals ColCount, so the load throws only after ColCount and RowCount were applied;
    // the next checks confirm that the 3 and 5 remain.
    f.write("   [~~~COMMON]\r\nItsMe=~9977553311\r\nColCount=3\r\nRowCount=5\r\nFixedCols=3\r\nFixedRows=1\r\n");
    f.close();
    ScriptGrid g;
    try {
        StrGrid_LoadFromFile(g, path);
        FAIL() << "no error";
    } catch (const GridError& e) {
        EXPECT_EQ(e.message(), "Fixed column count must be less than column count");
    }
    EXPECT_EQ(g.colCount(), 3) << "the counts already set stay";
    EXPECT_EQ(g.rowCount(), 5);
}

// Counts beyond what the text holds are refused with a clear error before anything is allocated; the grid
// keeps what it had.
TEST(GridFile, CountsBeyondTheFileAreRefused)
{
    const struct {
        const char* cols;
        const char* rows;
    } cases[] = {{"100000000", "1"}, {"2000000000", "2"}, {"2", "2000000000"}, {"10", "2"}};
    for (const auto& c : cases) {
        const QStringList lines = {"[~~~COMMON]",
                                   "ItsMe=~9977553311",
                                   QStringLiteral("ColCount=%1").arg(c.cols),
                                   QStringLiteral("RowCount=%1").arg(c.rows),
                                   "FixedCols=0",
                                   "FixedRows=0"};
        ScriptGrid g;
        try {
            StrGrid_FromStrings(g, lines);
            ADD_FAILURE() << c.cols << "x" << c.rows << " accepted";
        } catch (const GridError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("The grid data is damaged: ColCount=%1, RowCount=%2 for 6 lines").arg(c.cols, c.rows));
        }
        EXPECT_EQ(g.colCount(), 2);
    }
}

TEST(GridFile, SectionExtract)
{
    QStringList lines{"x", "[S]", "a", "b", "[~~-^v-~COL_9]", "c"};
    // The name is trimmed, so " S " finds "[S]". The result is the lines after that header up to
    // the next column header, and the "x" before it is dropped.
    EXPECT_TRUE(StrGrid_Section_Extract(" S ", lines));
    EXPECT_EQ(lines, QStringList({"a", "b"}));
    QStringList missing{"[s]", "a"};
    // Headers match with case, so "[s]" is not found; the call returns false and leaves the list
    // empty.
    EXPECT_FALSE(StrGrid_Section_Extract("S", missing));
    EXPECT_TRUE(missing.isEmpty());
    QStringList last{"[S]"};
    // A header on the last line has no lines under it, which also gives false.
    EXPECT_FALSE(StrGrid_Section_Extract("S", last));
}

} // namespace
} // namespace ormivex
