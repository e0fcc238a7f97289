// The table row functions and grid loading: the exact SQL lines sent and their effect on a real database.
#include "data/fb_rows.h"
#include "data/grid.h"
#include "data/grid_load.h"

#include "fb_fixture.h"

namespace ormivex::test {
namespace {

// Every test starts connected, with three PEOPLE rows whose NULLs and non-numeric notes feed the
// typed reads.
class FbRowsTest : public FbFixture {
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        db.connect();
        exec("create table PEOPLE (ID integer, NAME varchar(20), AGE integer, NOTE varchar(20), "
             "R double precision)");
        exec("insert into PEOPLE values (7, 'Ann', 30, 'да', 12.5)");
        exec("insert into PEOPLE values (8, 'Bob', NULL, 'NO', NULL)");
        exec("insert into PEOPLE values (9, 'Cid', 12, '7', 2)");
        // The trace is installed after the setup statements, so sent holds only the lines the row
        // functions send.
        db.setTrace([this](const QStringList& lines) { sent.push_back(lines); });
    }
    // Returns the first column of the first row as text; it runs through db, so its lines are
    // traced too.
    QString one(const QString& sql) { return db.run({sql}).rows.at(0).at(0); }
    std::vector<QStringList> sent;
};

TEST_F(FbRowsTest, UpdatesSendTheirLines)
{
    EXPECT_TRUE(fbTable_Field_Value_AsString_Set(&db, " PEOPLE ", "NAME", " O'Brien ", "ID=7", true));
    EXPECT_EQ(sent.back(), QStringList({"UPDATE PEOPLE", "SET", "NAME='O''Brien'", "WHERE", "ID=7"}));
    EXPECT_EQ(one("select NAME from PEOPLE where ID=7"), "O'Brien");
    EXPECT_THROW(fbTable_Field_Value_AsString_Set(&db, "PEOPLE", "NAME", "O'Brien", "ID=7", false), FbError);
    // ID=99 matches no row, so the update reports false.
    EXPECT_FALSE(fbTable_Field_Value_AsString_Set(&db, "PEOPLE", "NAME", "x", "ID=99", true)) << "no row updated";

    EXPECT_TRUE(fbTable_Field_Value_Set(&db, "PEOPLE", "AGE", "42", "ID=8", "", "", false));
    EXPECT_EQ(sent.back()[2], "AGE=42");
    EXPECT_TRUE(fbTable_Field_Value_Set(&db, "PEOPLE", "NOTE", "it's", "ID=8", "'", "'", true));
    EXPECT_EQ(sent.back()[2], "NOTE='it''s'");
    EXPECT_EQ(one("select AGE || NOTE from PEOPLE where ID=8"), "42it's");

    // The blank entry is dropped and " B=2 " is trimmed. Every entry but the last is sent with a
    // trailing comma.
    const QStringList set{"A=1", "  ", " B=2 "};
    sent.clear();
    exec("create table AB (A integer, B integer, K integer)");
    exec("insert into AB values (0, 0, 1)");
    exec("insert into AB values (0, 0, 1)");
    sent.clear();
    // Both AB rows have K=1, so 2 rows change in one statement; each then has A+B = 3, a sum of 6.
    EXPECT_EQ(fbTable_Fields_Values_Set(&db, "AB", &set, "K=1"), 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], QStringList({"UPDATE AB", "SET", "A=1,", "B=2", "WHERE", "K=1"}));
    EXPECT_EQ(one("select sum(A + B) from AB"), "6");
}

TEST_F(FbRowsTest, InsertSkipsEmptyValuesAndDeleteNeedsAFilter)
{
    // Only NAME='X' and AGE=5 reach the statement: the empty NOTE, the entry "ID =1" and the one
    // without a name are left out, and ID stays NULL.
    const QStringList values{"NAME='X'", "NOTE=", "AGE=5", "ID =1", "=3"};
    EXPECT_TRUE(fbTable_Row_Insert(&db, "PEOPLE", &values));
    EXPECT_EQ(sent.back(), QStringList({"insert into PEOPLE", "(", "NAME,AGE", ")", "VALUES", "(", "'X',5", ")"}));
    EXPECT_EQ(one("select count(*) from PEOPLE where NAME='X' and AGE=5 and ID is null"), "1");
    const QStringList empty{"NAME=", "AGE= "};
    sent.clear();
    // A list whose values are all empty, or no list at all, gives false without sending anything.
    EXPECT_FALSE(fbTable_Row_Insert(&db, "PEOPLE", &empty));
    EXPECT_FALSE(fbTable_Row_Insert(&db, "PEOPLE", nullptr));
    EXPECT_TRUE(sent.empty());

    // A blank filter deletes nothing and sends nothing, so there is no unfiltered delete.
    EXPECT_EQ(fbTable_Rows_Delete(&db, "PEOPLE", "  "), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(fbTable_Rows_Delete(&db, "PEOPLE", "ID=9"), 1);
    EXPECT_EQ(sent.back(), QStringList({"delete from", "PEOPLE", "where", "ID=9"}));
    // Three rows remain after deleting ID 9: IDs 7 and 8 and the inserted X row.
    EXPECT_EQ(fbTable_Rows_Delete(&db, "PEOPLE", "1=1"), 3);
    EXPECT_EQ(one("select count(*) from PEOPLE"), "0");
}

TEST_F(FbRowsTest, ReadAllFieldsOfOneRow)
{
    // The list's old content is replaced. ROWS 1 keeps the first row of ID>7 in descending order,
    // ID 9, and the result is its field count, 5.
    QStringList list{"old=1"};
    EXPECT_EQ(fbTable_Fields_Values_Get(&db, "PEOPLE", &list, "ID>7", "ID desc"), 5);
    EXPECT_EQ(sent.back(),
              QStringList({"select", "*", "from", "PEOPLE", "where", "ID>7", "order by", "ID desc", "ROWS 1"}));
    EXPECT_EQ(list, QStringList({"ID=9", "NAME=Cid", "AGE=12", "NOTE=7", "R=2"}));
    EXPECT_EQ(fbTable_Fields_Values_Get(&db, "PEOPLE", &list, "ID=8", ""), 5);
    // NULL fields appear as the marker text !<~EMPTY~>!, not as empty values.
    EXPECT_EQ(list, QStringList({"ID=8", "NAME=Bob", "AGE=!<~EMPTY~>!", "NOTE=NO", "R=!<~EMPTY~>!"}));
    // With an empty order the "order by" lines are left out: 7 lines instead of 9.
    EXPECT_EQ(sent.back().size(), 7);
    // With no matching row the result is 0 and the list is emptied.
    EXPECT_EQ(fbTable_Fields_Values_Get(&db, "PEOPLE", &list, "ID=99", ""), 0);
    EXPECT_TRUE(list.isEmpty());
    // An unknown column throws, yet the connection and its transaction remain.
    EXPECT_THROW(fbTable_Fields_Values_Get(&db, "PEOPLE", &list, "NOPE=1", ""), FbError);
    EXPECT_TRUE(db.connected()) << "restored after the failure";
    EXPECT_TRUE(db.transactionActive());
}

TEST_F(FbRowsTest, TypedReads)
{
    struct Case {
        const char* field;
        const char* filter;
        QString text;
        int integer;
        double number;
        bool boolean;
    };
    // Defaults: text "def", integer -1, number -1.5, boolean as given in the last column's partner.
    const Case cases[] = {
        {"R", "ID=7", "12.5", -1, 12.5, false}, // 12.5 is no whole number
        {"AGE", "ID=9", "12", 12, 12, true},      {"NOTE", "ID=7", "да", -1, -1.5, true},
        {"NOTE", "ID=8", "NO", -1, -1.5, false},  {"NOTE", "ID=9", "7", 7, 7, true},
        {"AGE", "ID=8", "", -1, -1.5, true},      // NULL: empty text, the other reads give their default
        {"NAME", "ID=99", "def", -1, -1.5, true}, // no row: the defaults
        {"count(*)", "ID>7", "2", 2, 2, true},    {"-AGE", "ID=9", "-12", -12, -12, false},
    };
    for (const Case& c : cases) {
        // The default "  def " is trimmed to "def" and used only when no row matches; a NULL value
        // gives "" instead.
        EXPECT_EQ(fbTable_Field_Value_AsString_Get(&db, "PEOPLE", c.field, c.filter, "  def ", ""), c.text)
            << c.field << " " << c.filter;
        // Values that are not whole numbers, such as 12.5, "да" and "NO", give the default -1,
        // while the text "7" gives 7.
        EXPECT_EQ(fbTable_Field_Value_AsInteger_Get(&db, "PEOPLE", c.field, c.filter, -1, ""), c.integer)
            << c.field << " " << c.filter;
        EXPECT_DOUBLE_EQ(fbTable_Field_Value_AsFloat_Get(&db, "PEOPLE", c.field, c.filter, -1.5, ""), c.number)
            << c.field << " " << c.filter;
        EXPECT_EQ(fbTable_Field_Value_AsBoolean_Get(&db, "PEOPLE", c.field, c.filter, true, ""), c.boolean)
            << c.field << " " << c.filter;
    }
    // The field may be an expression such as -AGE; with an empty order, the where filter ends the
    // lines.
    EXPECT_EQ(sent.back(), QStringList({"select", "-AGE", "from", "PEOPLE", "where", "ID=9"}));
    fbTable_Field_Value_AsString_Get(&db, "PEOPLE", "NAME", "ID>0", "", "ID desc");
    // The order lines follow the six select, from and where lines.
    EXPECT_EQ(sent.back().mid(6), QStringList({"order by", "ID desc"}));
    EXPECT_EQ(fbTable_Field_Value_AsString_Get(&db, "PEOPLE", "NAME", "ID>0", "", "ID desc"), "Cid");
    // A NULL gives the default here, false, just as it gave true in the table above.
    EXPECT_EQ(fbTable_Field_Value_AsBoolean_Get(&db, "PEOPLE", "AGE", "ID=8", false, ""), false);
    sent.clear();
    // A blank filter or an empty table name returns the trimmed default without running a query,
    // so sent stays empty.
    EXPECT_EQ(fbTable_Field_Value_AsString_Get(&db, "PEOPLE", "NAME", " ", " d ", ""), "d");
    EXPECT_EQ(fbTable_Field_Value_AsInteger_Get(&db, "", "NAME", "ID=1", 5, ""), 5);
    EXPECT_TRUE(sent.empty());
}

TEST_F(FbRowsTest, NothingRunsWithoutAConnection)
{
    // Once disconnected, every function returns its empty result or default without sending a
    // line, and a null database pointer is handled the same way.
    db.disconnect();
    QStringList list{"A=1"};
    EXPECT_EQ(fbTable_Rows_Delete(&db, "PEOPLE", "1=1"), 0);
    EXPECT_EQ(fbTable_Fields_Values_Set(&db, "PEOPLE", &list, "1=1"), 0);
    EXPECT_FALSE(fbTable_Row_Insert(&db, "PEOPLE", &list));
    EXPECT_EQ(fbTable_Field_Value_AsString_Get(&db, "PEOPLE", "NAME", "1=1", " d ", ""), "d");
    EXPECT_EQ(fbTable_Fields_Values_Get(nullptr, "PEOPLE", &list, "1=1", ""), 0);
    EXPECT_TRUE(list.isEmpty()) << "the list is emptied first, whatever happens next";
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(db.connected());
}

TEST_F(FbRowsTest, GridLoad)
{
    // Each case gives the loader arguments, the lines expected in the trace and the grid expected
    // afterwards.
    struct Case {
        const char* what;
        QString fields, filter, order;
        int count, fixedRows, fixedCols;
        bool numbers;
        QStringList sql;
        QStringList rows; // each grid row joined by "|"
        int fixed;        // fixed columns afterwards
        int loaded;
    };
    // "numbered": the stray commas of ",ID, NAME," are dropped, count 5 adds ROWS 5, and the
    // number column N counts the rows 1 and 2. Count -1 or 0 adds no ROWS line. Empty fields
    // select "*". With no fixed columns there is no number column. Two fixed rows leave an empty
    // row between header and data. With no rows, two empty rows of four cells remain.
    const Case cases[] = {
        {"numbered",
         ",ID, NAME,",
         "ID>7",
         "ID desc",
         5,
         1,
         1,
         true,
         {"select", "ID, NAME", "from", "PEOPLE", "where", "ID>7", "order by", "ID desc", "ROWS 5"},
         {"N|ID|NAME", "1|9|Cid", "2|8|Bob"},
         1,
         2},
        {"no number column without fixed columns",
         "NAME",
         "",
         "",
         -1,
         0,
         0,
         true,
         {"select", "NAME", "from", "PEOPLE"},
         {"NAME", "Ann", "Bob", "Cid"},
         0,
         3},
        {"two fixed rows",
         "",
         "ID=7",
         "",
         0,
         2,
         1,
         false,
         {"select", "*", "from", "PEOPLE", "where", "ID=7"},
         {"ID|NAME|AGE|NOTE|R", "||||", "7|Ann|30|да|12.5"},
         1,
         1},
        {"no rows",
         "ID",
         "ID=0",
         "",
         -1,
         1,
         3,
         false,
         {"select", "ID", "from", "PEOPLE", "where", "ID=0"},
         {"|||", "|||"},
         3,
         0},
    };
    // Each grid starts 7 by 9 and full of "old", so the expected rows show that the loader
    // replaces both the size and every cell.
    for (const Case& c : cases) {
        ScriptGrid g;
        g.setColCount(7);
        g.setRowCount(9);
        for (int r = 0; r < 9; ++r)
            g.setRowCells(r, {"old", "old", "old", "old", "old", "old", "old"});
        sent.clear();
        const int loaded = gridLoadFromTable(g, &db, "PEOPLE", c.fields, c.filter, c.order, c.count, c.fixedRows,
                                             c.fixedCols, c.numbers);
        EXPECT_EQ(loaded, c.loaded) << c.what;
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0], c.sql) << c.what;
        QStringList rows;
        for (int r = 0; r < g.rowCount(); ++r)
            rows << g.rowCells(r).join("|");
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(g.fixedCols(), c.fixed) << c.what;
        EXPECT_TRUE(db.transactionActive()) << "the query is not committed";
    }
    ScriptGrid g;
    // An unknown table throws but leaves the connection up; once disconnected, the loader returns
    // 0 and the grid holds 2 rows.
    EXPECT_THROW(gridLoadFromTable(g, &db, "NOPE", "", "", "", -1, 1, 1, false), FbError);
    EXPECT_TRUE(db.connected());
    db.disconnect();
    EXPECT_EQ(gridLoadFromTable(g, &db, "PEOPLE", "", "", "", -1, 1, 1, false), 0);
    EXPECT_EQ(g.rowCount(), 2);
}

} // namespace
} // namespace ormivex::test
