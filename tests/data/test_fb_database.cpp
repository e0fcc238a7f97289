// The database layer against the real embedded engine.
#include "fb_fixture.h"

#include "platform/format_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace ormivex::test {
namespace {

// Adds nothing to FbFixture; the tests use its db, dir and path members and its exec helper as
// they are.
class FbDatabaseTest : public FbFixture {};

TEST_F(FbDatabaseTest, RunsStatementsWithAutoCommitAndValuesAsText)
{
    db.connect();
    ASSERT_TRUE(db.connected());
    exec("create table T (ID integer, NAME varchar(20), PRICE numeric(15,2), R double precision, "
         "D date, TS timestamp, NOTE blob sub_type text)");
    // Checked straight after a DDL statement: the table already exists for the inserts below, and
    // no transaction is left open for a later call to commit.
    EXPECT_FALSE(db.transactionActive()) << "auto-commit ends the transaction";
    // A colon inside a literal is no parameter.
    FbResult ins = db.run({"insert into T (ID, NAME, PRICE, R, D, TS, NOTE)",
                           "values (1, '12:30', 12.50, 0.1, '2024-03-05', '2024-03-05 14:07:09', 'Привет')"});
    // The two text lines form one insert statement; rowsAffected counts its single row.
    EXPECT_EQ(ins.rowsAffected, 1);
    exec("insert into T (ID, NAME) values (2, 'Борис')");
    // Row 3 holds a negative fraction and a large double; both are checked below as the texts
    // "-0.05" and "1E20".
    exec("insert into T (ID, PRICE, R, TS) values (3, -0.05, 1e20, '2024-01-02 00:00:00')");

    // The format settings decide how dates and timestamps come back as text: the stored 2024-03-05
    // is read below as "05.03.2024".
    FormatSettings fs = defaultFormatSettings();
    setFormatSettings(fs);
    FbResult r = db.run({"select ID, NAME, PRICE, R, D, TS, NOTE as N from T order by ID"});
    ASSERT_TRUE(r.hasRow());
    // Three rows match, but a plain run stops after the first, so rows holds one list.
    EXPECT_EQ(r.rows.size(), 1u) << "only the first row is fetched";
    EXPECT_EQ(r.columns, QStringList({"ID", "NAME", "PRICE", "R", "D", "TS", "N"}));
    // Each value comes back as text: numeric 12.50 loses its trailing zero as "12.5", the literal
    // '12:30' stays as stored, and the alias N names the last column.
    EXPECT_EQ(r.rows[0], QStringList({"1", "12:30", "12.5", "0.1", "05.03.2024", "05.03.2024 14:07:09", "Привет"}));

    FbResult all =
        db.run({"select NAME, PRICE, R, TS from T where ID > 1 order by ID"}, true, FbDatabase::Fetch::AllRows);
    ASSERT_EQ(all.rows.size(), 2u);
    EXPECT_EQ(all.rows[0], QStringList({"Борис", "", "", ""})) << "NULL is the empty text";
    // Row 3's timestamp at midnight comes back as the date alone, "02.01.2024", while row 1's
    // keeps its time.
    EXPECT_EQ(all.rows[1], QStringList({"", "-0.05", "1E20", "02.01.2024"}));

    FbResult upd = db.run({"update T set NAME = 'x'", "where ID >= 2"});
    // Both row 2 and row 3 satisfy ID >= 2, so the update reports 2.
    EXPECT_EQ(upd.rowsAffected, 2);
}

TEST_F(FbDatabaseTest, TextTravelsInTheConnectionCharacterSet)
{
    db.connect();
    // The column's character set differs from the connection's, so the text is converted on its
    // way in and out.
    exec("create table C (S varchar(10) character set WIN1251)");
    exec("insert into C values ('Ёжик')");
    // A char_length of 4 shows the four letters were stored as four characters, and the select
    // returns them unchanged.
    EXPECT_EQ(db.run({"select S, char_length(S) from C"}).rows[0], QStringList({"Ёжик", "4"}));
}

// Text the connection's character set cannot carry raises an error naming the character; nothing is stored
// changed. A UTF8 connection carries every character.
TEST_F(FbDatabaseTest, TextOutsideTheCharacterSetRaisesAndStoresNothing)
{
    db.connect();
    exec("create table C (S varchar(10) character set WIN1251)");
    // Each case pairs a statement with the text the error must hold: the first character WIN1251
    // lacks, quoted with its code point. For '漢字' only "漢" is named.
    const struct {
        const char* sql;
        const char* named;
    } cases[] = {
        {"insert into C values ('café')", "\"é\" (U+00E9)"},
        {"insert into C values ('a😀')", "\"😀\" (U+1F600)"},
        {"insert into C values ('漢字')", "\"漢\" (U+6F22)"},
    };
    // exec must throw for every case; if it returns, the case is reported as a failure and the
    // loop goes on to the next one.
    for (const auto& c : cases) {
        try {
            exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " was accepted";
        } catch (const FbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("WIN1251")) << e.message().toStdString();
        }
    }
    // None of the three rejected inserts left a row behind.
    EXPECT_EQ(db.run({"select count(*) from C"}).rows[0], QStringList{"0"});
    // The character set is changed between a disconnect and a connect, so the next connection uses
    // UTF8.
    db.disconnect();

    db.settings().charset = "UTF8";
    db.connect();
    exec("create table U (S varchar(10) character set UTF8)");
    // One value mixes a Latin letter with an accent, a character outside the Basic Multilingual
    // Plane and CJK text, and all of it comes back whole.
    exec(QString::fromUtf8("insert into U values ('café 😀漢')"));
    EXPECT_EQ(db.run({"select S from U"}).rows[0], QStringList{QString::fromUtf8("café 😀漢")});
}

// A statement or commit that fails leaves nothing for a later call to commit, and the connection works on;
// a script's own COMMIT and ROLLBACK texts end the transaction as the connection does.
TEST_F(FbDatabaseTest, FailedStatementsAndCommitsRollBackTheirWork)
{
    db.connect();
    exec("create table T (A integer)");
    exec("insert into T values (1)");
    exec("insert into T values (1)");
    // The two equal values in A make the unique index fail. The create table on the next lines
    // then commits, and the count of 0 in rdb$indices shows the failed index was not committed
    // with it.
    EXPECT_THROW(exec("create unique index UX on T (A)"), FbError);
    EXPECT_FALSE(db.transactionActive());
    exec("create table OTHER (B integer)");
    EXPECT_EQ(db.run({"select count(*) from rdb$indices where rdb$index_name = 'UX'"}).rows[0], QStringList{"0"});

    // Neither failing insert stores anything. After the insert of 2 the table holds 1, 1 and 2:
    // count 3, sum 4.
    EXPECT_THROW(exec("insert into T values ('not a number')"), FbError);
    EXPECT_THROW(exec("insert into NO_SUCH values (1)"), FbError);
    exec("insert into T values (2)");
    EXPECT_EQ(db.run({"select count(*), sum(A) from T"}).rows[0], QStringList({"3", "4"}));

    // Each text ends the transaction started on the next line, whatever its case, the optional
    // WORK and a RETAIN. The count stays 3 because nothing is written inside.
    for (const char* text : {"COMMIT", "commit work", "ROLLBACK", "commit retain"}) {
        db.startTransaction();
        EXPECT_NO_THROW(exec(text)) << text;
        EXPECT_FALSE(db.transactionActive()) << text;
        EXPECT_EQ(db.run({"select count(*) from T"}).rows[0], QStringList{"3"}) << text;
    }
    // This statement is refused with FbError rather than run.
    EXPECT_THROW(exec("set transaction"), FbError);
    exec("insert into T values (3)");
    EXPECT_EQ(db.run({"select count(*) from T"}).rows[0], QStringList{"4"});
    // Reconnecting shows that the insert of 3 was committed: the count of 4 survives the
    // disconnect.
    db.disconnect();
    db.connect();
    EXPECT_EQ(db.run({"select count(*) from T"}).rows[0], QStringList{"4"});
}

TEST_F(FbDatabaseTest, ServerErrorsCarryTheServerMessage)
{
    db.connect();
    try {
        db.run({"select * from NO_SUCH_TABLE"});
        FAIL() << "no error";
    } catch (const FbError& e) {
        // The message carries the server's own text and the table's name, but never the password
        // from the settings.
        EXPECT_TRUE(e.message().contains("Table unknown")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("NO_SUCH_TABLE"));
        EXPECT_FALSE(e.message().contains(db.settings().password));
    }
    // The connection still works, the transaction may be started again.
    EXPECT_EQ(db.run({"select 1 from rdb$database"}).rows[0], QStringList{"1"});
    try {
        // The colon inside 'a:b' is left alone, while :X outside the literal reaches the server,
        // which rejects it.
        db.run({"select 'a:b' from rdb$database where 1 = :X"});
        FAIL() << "a named marker outside a literal reaches the server unchanged";
    } catch (const FbError&) {
    }
}

TEST_F(FbDatabaseTest, ConnectFailuresRaise)
{
    // 4096 bytes of 'x' make a file that is no database, so connect must throw and leave the
    // object unconnected.
    QFile junk(dir.filePath("junk.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    FbDatabase other;
    other.settings().databaseName = junk.fileName();
    EXPECT_THROW(other.connect(), FbError);
    EXPECT_FALSE(other.connected());

    // The database path is valid this time, but the client library file does not exist; the error
    // names that file.
    other.settings().databaseName = path;
    other.settings().libraryName = dir.filePath("libnothing.so");
    try {
        other.connect();
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.message().contains("libnothing.so"));
    }
}

TEST_F(FbDatabaseTest, CatalogueQueriesRunInTheirOwnTransaction)
{
    db.connect();
    // The computed column TOTAL is a relation field like the others, and the view is a relation
    // that the second query below leaves out through RDB$VIEW_BLR is NULL.
    exec("create table CUSTOMERS (ID integer, NAME varchar(10), TOTAL computed by (ID * 2))");
    exec("create view V_CUST as select ID from CUSTOMERS");
    db.startTransaction();
    const QString tn = "CUSTOMERS";
    // The address of tn supplies the value for :TN; the second call has no parameter and passes
    // nothing.
    EXPECT_EQ(db.catalogue("Select R.RDB$FIELD_NAME from RDB$RELATION_FIELDS R where "
                           "R.RDB$RELATION_NAME = :TN ORDER BY R.RDB$FIELD_POSITION",
                           &tn),
              QStringList({"ID", "NAME", "TOTAL"}));
    EXPECT_EQ(db.catalogue("Select RDB$RELATION_NAME from RDB$RELATIONS where RDB$VIEW_BLR is NULL and "
                           "RDB$SYSTEM_FLAG = 0 ORDER BY RDB$RELATION_NAME"),
              QStringList({"CUSTOMERS"}));
    EXPECT_TRUE(db.transactionActive()) << "the default transaction is left alone";
    db.commit();
}

TEST_F(FbDatabaseTest, ResultSetHoldsEveryRow)
{
    db.connect();
    exec("create table R (A integer, B varchar(5))");
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("insert into R values (%1, 'v%1')").arg(i));
    FbResultSet rs;
    rs.open(db, {"select A, B as BEE from R order by A desc"});
    ASSERT_TRUE(rs.isOpen());
    ASSERT_EQ(rs.fields().size(), 2u);
    // The display label is taken from the alias, not from the column name.
    EXPECT_EQ(rs.fields()[1].displayLabel, "BEE");
    QStringList seen;
    for (rs.first(); !rs.eof(); rs.next())
        seen << rs.value(0) + rs.value(1);
    // Descending order gives 3, 2, 1, each row shown as A joined to B.
    EXPECT_EQ(seen, QStringList({"3v3", "2v2", "1v1"}));
    EXPECT_FALSE(db.transactionActive());
}

// A result set opened with a first batch fetches the rest as the cursor moves; its transaction stays open
// until the last row came, and a transaction that ends under it (a disconnect) leaves the rows fetched.
TEST_F(FbDatabaseTest, ResultSetFetchesAsItIsRead)
{
    db.connect();
    exec("create table R (A integer, B varchar(40), C numeric(9,2))");
    for (int i = 1; i <= 5; ++i)
        exec(QStringLiteral("insert into R values (%1, 'v%1', %1)").arg(i));
    FbResultSet rs;
    // With a first batch of 2, only two of the five rows are held, and the transaction stays open
    // for the rest.
    rs.open(db, {"select A, B, C from R order by A"}, 2);
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.allFetched());
    EXPECT_TRUE(db.transactionActive());
    EXPECT_EQ(rs.fields()[1].displayWidth, 40) << "the declared width, not the longest value";
    EXPECT_EQ(rs.fields()[0].displayWidth, 11);
    QStringList seen;
    // Walking past the second row fetches the remaining three, so all five are seen.
    for (rs.first(); !rs.eof(); rs.next())
        seen << rs.value(0);
    EXPECT_EQ(seen, QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(rs.allFetched());
    EXPECT_FALSE(db.transactionActive()) << "committed after the last row";

    // The first batch holds 3 rows and fetchMore adds 1, giving 4. The disconnect ends the
    // transaction, so the set counts as complete with 4 rows, and row 5 never arrives.
    rs.open(db, {"select A from R order by A"}, 3);
    EXPECT_EQ(rs.fetchMore(1), 1);
    db.disconnect();
    EXPECT_TRUE(rs.allFetched());
    EXPECT_EQ(rs.recordCount(), 4);
    rs.last();
    EXPECT_EQ(rs.value(0), "4");
    rs.close();

    db.connect();
    EXPECT_THROW(rs.open(db, {"update R set A = 0"}, 1), FbError);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(db.run({"select count(*) from R where A = 0"}).rows[0][0], "0") << "refused without being run";
}

// The embedded engine also works for a user who cannot use the engine's shared lock folder of root.
TEST(FbEmbedded, WorksForAnUnprivilegedUser)
{
    // In the child run, started by the parent part below with this variable set, the test only
    // creates and uses a database in the given folder and returns.
    const QByteArray childDir = qgetenv("ORMIVEX_FB_CHILD_DIR");
    if (!childDir.isEmpty()) {
        FbSettings s;
        s.databaseName = QString::fromLocal8Bit(childDir) + "/USER.FDB";
        FbDatabase::createDatabase(s);
        FbDatabase db;
        db.settings() = s;
        db.connect();
        EXPECT_EQ(db.run({"select 6 * 7 from rdb$database"}).rows[0], QStringList{"42"});
        return;
    }
    // The parent part needs root because it starts the child under another user.
    if (::getuid() != 0)
        GTEST_SKIP() << "runs the unprivileged part when started as root";
    // The path of this running test program, read through the /proc/self/exe link.
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    // The unprivileged user must be able to reach this program.
    for (QFileInfo f(self); !f.isRoot(); f = QFileInfo(f.absolutePath()))
        if (!(f.permissions() & QFileDevice::ExeOther))
            GTEST_SKIP() << f.filePath().toStdString() << " is out of reach of other users";
    // Make sure root's shared lock folder exists first.
    {
        QTemporaryDir d;
        FbSettings s;
        s.databaseName = d.filePath("ROOT.FDB");
        FbDatabase::createDatabase(s);
    }
    // The Qt flags 0x7777 give read, write and execute to owner, user, group and others, so the
    // child can create USER.FDB in this folder.
    QTemporaryDir dir("/tmp/ormivex-fb-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORMIVEX_FB_CHILD_DIR", dir.path());
    // The lock, engine and home settings of root's process are dropped so that the child finds its
    // own.
    env.remove("FIREBIRD_LOCK");
    env.remove("FIREBIRD"); // root's own engine configuration, set up by this process
    env.remove("HOME");
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    // setpriv starts this same program under user and group 65534 with no supplementary groups.
    // The filter keeps only the FbEmbedded tests, whose child branch runs because of the variable
    // set above.
    p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", self, "--gtest_filter=FbEmbedded.*"});
    // Waits at most 120000 ms, two minutes, for the child.
    ASSERT_TRUE(p.waitForFinished(120000));
    // Exit code 0 means every test in the child passed; on failure its output is printed.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    // The file's presence shows that the child, not this process, created the database.
    EXPECT_TRUE(QFile::exists(dir.filePath("USER.FDB")));
}

} // namespace
} // namespace ormivex::test
