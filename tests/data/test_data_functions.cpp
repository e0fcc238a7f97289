// The data families seen from scripts: runs through the real host on a real embedded database.
#include "library/data_functions.h"
#include "data/fb_database.h"

#include "engine/sys_functions.h"
#include "host/function_table.h"
#include "host/script_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets GoogleTest show a QString in failure messages as quoted UTF-8 text, so blanks at either end
// of an expected or actual result are visible.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ormivex {
namespace {

// Each test gets its own temporary folder holding two freshly created empty database files,
// ORMIVEX.FDB and OTHER.FDB, and a host that uses that folder for both programs and variables. The
// database names ORMIVEX.FDB but is left unconnected, which is why scripts start out seeing
// fbDB_Connected as False.
class DataFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built-in modules and the data family are registered into table before the host is
        // built over it.
        fsRegisterBuiltinModules();
        registerDataFunctions(table);
        // The trailing slash lets file names be appended directly.
        folder = dir.path() + "/";
        host = std::make_unique<ScriptHost>(&table);
        host->setProgramFolder(folder);
        host->setVarsFolder(folder);
        // Both the error reporter and the run message handler store into reported, so a failed
        // run's "ERROR: " result carries whichever text came last.
        host->setErrorReporter([this](const QString& text) { reported = text; });
        host->setRunMessageHandler([this](const QString& text) { reported = text; });
        // One settings object creates both files; only databaseName changes between the two
        // createDatabase calls.
        FbSettings s;
        s.databaseName = folder + "ORMIVEX.FDB";
        FbDatabase::createDatabase(s);
        s.databaseName = folder + "OTHER.FDB";
        FbDatabase::createDatabase(s);
        db.settings().databaseName = folder + "ORMIVEX.FDB";
        host->Host_SetDatabase(&db, false);
    }
    // Members are destroyed in reverse order of declaration, so db, declared after host, would go
    // before it; resetting host here ends it while db and the temporary folder still exist.
    void TearDown() override { host.reset(); }

    // Runs a PascalScript body; returns Script_Action_Result (or "ERROR: " and the reported text).
    QString run(const QString& body)
    {
        // Every body is wrapped with a TStringList variable L and a helper B that turns a Boolean
        // into 'True' or 'False', so a test can concatenate several results into one string and
        // compare it once.
        return runProgram("t.pas", "var L: TStringList;\n"
                                   "function B(x: Boolean): String;\nbegin\n"
                                   "  if x then Result := 'True' else Result := 'False';\nend;\n"
                                   "begin\n"
                                       + body + "\nend.\n");
    }

    // Runs a body with a variant E declared.
    QString runOle(const QString& body) { return runProgram("o.pas", "var E: Variant;\nbegin\n" + body + "\nend.\n"); }

    // Writes the program to the file name in the folder and runs it: what run gives.
    QString runProgram(const QString& name, const QString& program)
    {
        // Truncate makes each run replace the previous program of the same name.
        const QString path = folder + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(program.toUtf8());
        f.close();
        // Cleared so a message from an earlier run cannot show up in this run's error result.
        reported.clear();
        const bool ok = host->Script_RunFile(path);
        // Compilation is checked before the run result, because a program that did not compile has
        // no action result; the answer then holds the engine's error position and message instead.
        if (!host->compiled())
            return "COMPILE: " + host->engineErrorPos() + " " + host->engineErrorMsg();
        return ok ? host->results().actionResult : "ERROR: " + reported;
    }

    // Declared first so it is destroyed last, after everything that may still hold files inside
    // it.
    QTemporaryDir dir;
    QString folder;
    FunctionTable table;
    std::unique_ptr<ScriptHost> host;
    FbDatabase db;
    QString reported;
};

// Traced: nothing is connected at first, so the check and the first exec both give False; after
// connecting, the table is created, the insert of a literal containing a colon succeeds and reads
// back as 12:30, and disconnecting gives False.
TEST_F(DataFunctionsTest, ConnectionLifecycleOverRuns)
{
    EXPECT_EQ(run("Script_Action_Result := B(fbDB_Connected) + ' ' +\n"
                  "  B(fbDB_SQL_Exec('create table T (A integer)')) + ' ' +\n"
                  "  B(fbDB_Connect(True)) + ' ' +\n"
                  "  B(fbDB_SQL_Exec('create table T (A varchar(10))')) + ' ' +\n"
                  "  B(fbDB_SQL_Exec('insert into T values (''12:30'')')) + ' ' +\n"
                  "  fbTable_Field_Value_AsString_Get('T', 'A', '1=1') + ' ' +\n"
                  "  B(fbDB_Connect(False));"),
              "False False True True True 12:30 False");
    // The run leaves the host's database disconnected.
    EXPECT_FALSE(db.connected());

    // A switch to another file lasts until the end of the run.
    EXPECT_EQ(run("Script_Action_Result := B(fbБД_ИмяФайла_Установить('" + folder
                  + "NONE.FDB', True))"
                    " + ' ' + B(fbDB_FileName_Set('"
                  + folder
                  + "OTHER.FDB', True))"
                    " + ' ' + B(fbDB_Table_Exist('t'));"),
              "False True False");
    // The Cyrillic-named call refused the missing NONE.FDB, the switch to OTHER.FDB succeeded and
    // table T does not exist there; after the run the database is disconnected again and named
    // back to ORMIVEX.FDB.
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(db.databaseName(), folder + "ORMIVEX.FDB");

    // The default file must exist in the variables folder, also after a switch.
    QFile::rename(folder + "ORMIVEX.FDB", folder + "MOVED.FDB");
    // Switching to the moved file with False as the second argument succeeds, yet connecting then
    // fails because ORMIVEX.FDB is no longer there.
    EXPECT_EQ(run("Script_Action_Result := B(fbDB_FileName_Set('" + folder
                  + "MOVED.FDB', False)) + "
                    "B(fbDB_Connect(True));"),
              "TrueFalse");
}

TEST_F(DataFunctionsTest, ServerErrorsStopTheScriptWithTheServerMessage)
{
    // The failing select stops the script, so 'went on' is never assigned; the result is the
    // reported text, which names the missing table.
    const QString r =
        run("fbDB_Connect(True);\nfbDB_SQL_Exec('select * from NOPE');\nScript_Action_Result := 'went on';");
    EXPECT_TRUE(r.startsWith("ERROR: ")) << r.toStdString();
    EXPECT_TRUE(r.contains("NOPE")) << r.toStdString();
    EXPECT_FALSE(db.connected()) << "the clean-up disconnects";
}

TEST_F(DataFunctionsTest, ListsAndRowFunctions)
{
    // In Pascal '' is one quote, so the NAME entry reaches the row insert as an SQL-quoted literal
    // and reads back as O'Brien, while the empty NOTE reads back as the same text as
    // String_EmptyValue. The counts are 3 fields read, 1 table listed with L.Text ending in CR LF,
    // and 3 fields listed.
    EXPECT_EQ(run("fbDB_Connect(True);\n"
                  "fbDB_SQL_Exec('create table CUSTOMERS (ID integer, NAME varchar(20), NOTE varchar(5))');\n"
                  "L := TStringList.Create;\n"
                  "L.Add('ID=1'); L.Add('NAME=''O''''Brien'''); L.Add('NOTE=');\n"
                  "Script_Action_Result := B(fbTable_Row_Insert(0, 'CUSTOMERS', L));\n"
                  "Script_Action_Result := Script_Action_Result + ' ' + "
                  "IntToStr(fbTable_Fields_Values_Get('CUSTOMERS', L, 'ID=1'))"
                  " + ' ' + L.Values['NAME'] + ' ' + L.Values['NOTE'] + ' ' + String_EmptyValue;\n"
                  "Script_Action_Result := Script_Action_Result + ' ' + IntToStr(fbDB_TablesList_Get(L)) + L.Text;\n"
                  "Script_Action_Result := Script_Action_Result + IntToStr(fbDB_Table_FieldsList_Get('CUSTOMERS', L)) "
                  "+ L.CommaText;\n"
                  "L.Free;"),
              "True 3 O'Brien !<~EMPTY~>! !<~EMPTY~>! 1CUSTOMERS\r\n3ID,NAME,NOTE");
}

TEST_F(DataFunctionsTest, GridsLiveForOneRun)
{
    // Traced: indices 0 and 101 are refused; destroying grid 5, never made, still gives True and
    // its column count is -1; a new grid 1 has 2 columns and 1 fixed row; a set cell is trimmed;
    // an empty cell in range returns the default trimmed, while a cell out of range returns it as
    // given.
    EXPECT_EQ(run("Script_Action_Result := B(Grid_Create(0)) + B(Grid_Create(101)) +\n"
                  "  B(Grid_Destroy(5)) + IntToStr(Grid_Cols_Count_Get(5)) +\n"
                  "  B(Сетка_Создать(1)) + IntToStr(Grid_Cols_Count_Get(1)) + IntToStr(Grid_FixedRows_Count_Get(1)) +\n"
                  "  B(Grid_Cell_Set(1, 1, 1, '  x  ')) + '[' + Grid_Cell_Get(1, 1, 1) + ']' +\n"
                  "  '[' + Grid_Cell_Get(1, 0, 1, ' d ') + '][' + Grid_Cell_Get(1, 5, 1, ' d ') + ']';"),
              "FalseFalseTrue-1True21True[x][d][ d ]");
    // Grids made by one run do not survive into the next, so grid 1 reports -1.
    EXPECT_EQ(run("Script_Action_Result := IntToStr(Grid_Rows_Count_Get(1));"), "-1") << "freed after the run";
}

TEST_F(DataFunctionsTest, GridFileAndDatabaseLoad)
{
    const QString file = folder + "g.txt";
    // Traced: 2 rows load ordered by ID, so Grid_Cell_Get(3, 2, 0) is the header NAME and (3, 2,
    // 2) is the b of ID 2 though it was inserted first; the first save gives True, saving to the
    // same path with False gives False; grid 4 then loads 3 columns, cell (4, 1, 1) is 1, and '
    // name ' finds column 2 regardless of case and blanks.
    EXPECT_EQ(run("fbDB_Connect(True);\n"
                  "fbDB_SQL_Exec('create table P (ID integer, NAME varchar(9))');\n"
                  "fbDB_SQL_Exec('insert into P values (2, ''b'')');\n"
                  "fbDB_SQL_Exec('insert into P values (1, ''a'')');\n"
                  "Grid_Create(3);\n"
                  "Script_Action_Result := IntToStr(Grid_LoadFromFbTableDB(3, 'P', '*', '', 'ID', -1, 1, 1, True)) +\n"
                  "  Grid_Cell_Get(3, 0, 0) + Grid_Cell_Get(3, 2, 0) + Grid_Cell_Get(3, 2, 2) +\n"
                  "  B(Grid_SaveToFile(3, '"
                  + file + "')) + B(Grid_SaveToFile(3, '" + file
                  + "', False));\n"
                    "Grid_Create(4);\n"
                    "Script_Action_Result := Script_Action_Result + B(Grid_LoadFromFile(4, '"
                  + file
                  + "')) +\n"
                    "  IntToStr(Grid_Cols_Count_Get(4)) + Grid_Cell_Get(4, 1, 1) + IntToStr(Grid_Col_ByName_Get(4, ' "
                    "name '));"),
              "2NNAMEbTrueFalseTrue312");
    ASSERT_TRUE(QFile::exists(file));
}

TEST_F(DataFunctionsTest, GridCountErrorStopsTheScript)
{
    // The file declares as many fixed columns as columns, which the loader refuses with an error
    // that stops the script before 'went on'.
    QFile f(folder + "bad.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[~~~COMMON]\r\nItsMe=~9977553311\r\nColCount=2\r\nRowCount=3\r\nFixedCols=2\r\n");
    f.close();
    const QString r =
        run("Grid_Create(1);\nGrid_LoadFromFile(1, '" + f.fileName() + "');\nScript_Action_Result := 'went on';");
    EXPECT_EQ(r, "ERROR: Fixed column count must be less than column count");
    // A negative row index is out of range and also stops the script.
    EXPECT_EQ(run("Grid_Create(1);\nGrid_Row_Delete(1, -1);"), "ERROR: Grid index out of range");
}

TEST_F(DataFunctionsTest, ClipboardAndWindowsWithoutADisplay)
{
    // The clipboard copy from grid 1 to grid 2 works here, carrying the 3 rows and the Cyrillic
    // text; Grid_View, Grid_Edit and fbDB_SQL_Open all give False even with a connected database,
    // and Grid_View(7) gives False for a grid never created.
    EXPECT_EQ(run("Grid_Create(1); Grid_Rows_Count_Set(1, 3); Grid_Cell_Set(1, 1, 2, 'Привет');\n"
                  "Grid_Create(2);\n"
                  "Script_Action_Result := B(Grid_SaveToClipboard(1)) + B(Grid_LoadFromClipboard(2)) +\n"
                  "  IntToStr(Grid_Rows_Count_Get(2)) + Grid_Cell_Get(2, 1, 2) +\n"
                  "  B(Grid_View(1)) + B(Grid_Edit(2, 'c', 'h', True)) + B(Grid_View(7)) +\n"
                  "  B(fbDB_Connect(True)) + B(fbDB_SQL_Open('select 1 from rdb$database'));"),
              "TrueTrue3ПриветFalseFalseFalseTrueFalse");
}

TEST_F(DataFunctionsTest, ListsOfRowsAndColumnsAndTheExport)
{
    // Traced: 'sum' finds the ' Sum ' column, giving 4 with L[3] = 9 and 'old' gone; 'none' gives
    // -1 and leaves L empty; column 1 with False gives 5 and grid 9 gives 0; row 5 of five rows
    // gives -1, row 4 gives 2 with L[1] = 9; column 7 gives -1; exporting grid 1 gives 4 and the
    // missing grid 2 gives 0.
    EXPECT_EQ(
        run("Grid_Create(1); Grid_Rows_Count_Set(1, 5); Grid_Cell_Set(1, 1, 0, ' Sum '); Grid_Cell_Set(1, 1, 4, '9');\n"
            "L := TStringList.Create; L.Add('old');\n"
            "Script_Action_Result := IntToStr(Grid_Col_ByName_to_TStrings(1, 'sum', L)) + L[3] +\n"
            "  IntToStr(Grid_Col_ByName_to_TStrings(1, 'none', L)) + IntToStr(L.Count) +\n"
            "  IntToStr(Grid_Col_ByNum_to_TStrings(1, 1, L, False)) + IntToStr(Grid_Col_ByNum_to_TStrings(9, 1, L)) +\n"
            "  IntToStr(Grid_Row_Get(1, 5, L)) + IntToStr(Grid_Row_Get(1, 4, L)) + L[1] +\n"
            "  IntToStr(Grid_Col_Get(1, 7, L)) + IntToStr(Grid_ExportToExcel(1, 'Head')) + "
            "IntToStr(Grid_ExportToExcel(2, 'x'));\n"
            "L.Free;"),
        "49-1050-129-140");
    // Only the export of grid 1 writes a workbook.
    const QStringList files = QDir(folder + "Exports").entryList({"Ormivex-*.xlsx"}, QDir::Files);
    EXPECT_EQ(files.size(), 1);
}

TEST_F(DataFunctionsTest, ScriptsDriveTheSpreadsheetObjects)
{
    const QString path = folder + "out.xlsx";
    // In Pascal '''0042' is the text '0042; the leading apostrophe marks text and is gone when
    // read back, and Workbooks.Count is 1 after one Add.
    EXPECT_EQ(runOle("E := CreateOleObject('Excel.Application');\n"
                     "E.Workbooks.Add;\n"
                     "E.ActiveWorkbook.WorkSheets(1).Cells(2, 3).Value := '''0042';\n"
                     "E.ActiveWorkbook.WorkSheets(1).Cells(2, 3).Font.Bold := 1;\n"
                     "Script_Action_Result := E.ActiveWorkbook.WorkSheets(1).Cells(2, 3).Value + ' ' +\n"
                     "  IntToStr(E.Workbooks.Count);\n"
                     "E.ActiveWorkbook.SaveAs('"
                     + path + "');"),
              "0042 1");
    EXPECT_TRUE(QFile::exists(path));
    // Only the spreadsheet class can be created; another class string is an error that stops the
    // script.
    EXPECT_EQ(runOle("E := CreateOleObject('Word.Application');"), "ERROR: Invalid class string");
    // Only the first 25 characters are compared, since the message continues past the error code.
    EXPECT_EQ(runOle("E := CreateOleObject('Excel.Application');\nE.Nothing := 1;").left(25),
              "ERROR: OLE error 80020006");
}

} // namespace
} // namespace ormivex
