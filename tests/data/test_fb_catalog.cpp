// The connection, SQL and catalogue functions against a real embedded database.
#include "data/fb_catalog.h"

#include "fb_fixture.h"

#include <QFile>

namespace ormivex::test {
namespace {

// Records each statement sent to the server as its lines, so tests can check whether anything was
// sent and what.
class FbCatalogTest : public FbFixture {
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        db.setTrace([this](const QStringList& lines) { sent.push_back(lines); });
    }
    std::vector<QStringList> sent;
};

TEST_F(FbCatalogTest, NothingRunsUntilConnected)
{
    // Not connected: every call gives false or 0, leaves the list as it was, and nothing reaches
    // the trace.
    EXPECT_FALSE(fbDB_Connected(&db));
    EXPECT_FALSE(fbDB_SQL_Exec(&db, "delete from X"));
    QStringList list{"kept"};
    EXPECT_EQ(fbDB_TablesList_Get(&db, &list, false), 0);
    EXPECT_EQ(list, QStringList{"kept"}) << "a disconnected database leaves the list as it was";
    EXPECT_EQ(fbDB_GeneratorsList_Get(&db, &list, false), 0);
    EXPECT_EQ(fbDB_Table_FieldsList_Get(&db, "X", &list, false), 0);
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_FALSE(fbDB_Table_Exist(&db, "X", false));
    EXPECT_TRUE(sent.empty());
    // No link at all.
    EXPECT_FALSE(fbDB_Connected(nullptr));
    EXPECT_FALSE(fbDB_SQL_Exec(nullptr, "select 1 from rdb$database"));
    EXPECT_EQ(fbDB_TablesList_Get(nullptr, &list, true), 0);
}

TEST_F(FbCatalogTest, ExecRunsTextWithAColonInALiteral)
{
    db.connect();
    ASSERT_TRUE(fbDB_SQL_Exec(&db, "create table T (S varchar(10))"));
    // The colon inside the literal and the CR LF inside the statement both reach the server
    // intact, as the read back shows.
    ASSERT_TRUE(fbDB_SQL_Exec(&db, "insert into T\r\nvalues ('12:30')"));
    EXPECT_EQ(db.run({"select S from T"}).rows[0], QStringList{"12:30"});
    // Blank text gives false, while a server error throws FbError instead of giving false.
    EXPECT_FALSE(fbDB_SQL_Exec(&db, "   "));
    EXPECT_THROW(fbDB_SQL_Exec(&db, "insert into NOWHERE values (1)"), FbError);
}

TEST_F(FbCatalogTest, GeneratorsTablesAndFields)
{
    db.connect();
    fbDB_SQL_Exec(&db, "create table CUSTOMERS (ID integer, NAME varchar(10), TWICE computed by (ID * 2))");
    // The quoted name keeps its lower case.
    fbDB_SQL_Exec(&db, "create table \"lower\" (A integer)");
    fbDB_SQL_Exec(&db, "create view V_CUSTOMERS as select ID from CUSTOMERS");
    fbDB_SQL_Exec(&db, "create generator GEN_B");
    // A generator and a sequence are both listed by the generator functions.
    fbDB_SQL_Exec(&db, "create sequence GEN_A");

    // Cleared so sent holds only the list queries below.
    sent.clear();
    QStringList list{"old"};
    // With false only user generators are listed, sorted by name and replacing "old".
    EXPECT_EQ(fbDB_GeneratorsList_Get(&db, &list, false), 2);
    EXPECT_EQ(list, QStringList({"GEN_A", "GEN_B"}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], QStringList({"select ", "rdb$generator_name", "from", "RDB$GENERATORS",
                                    "where rdb$system_flag<=0", "order by rdb$generator_name"}));
    // True adds the system generators; a null list gives 0.
    EXPECT_GT(fbDB_GeneratorsList_Get(&db, &list, true), 2);
    EXPECT_EQ(fbDB_GeneratorsList_Get(&db, nullptr, true), 0);
    // The lookup ignores case and surrounding blanks.
    EXPECT_TRUE(fbDB_Generator_Exist(&db, " gen_a "));
    EXPECT_FALSE(fbDB_Generator_Exist(&db, "GEN_C"));

    EXPECT_EQ(fbDB_TablesList_Get(&db, &list, false), 2);
    // Views are left out and the quoted table keeps its case.
    EXPECT_EQ(list, QStringList({"CUSTOMERS", "lower"})) << "views are never listed";
    EXPECT_GT(fbDB_TablesList_Get(&db, &list, true), 2);
    EXPECT_TRUE(list.contains("RDB$RELATIONS"));
    EXPECT_FALSE(list.contains("V_CUSTOMERS"));
    // Table_Exist ignores case; system tables count only when the last flag is true, and views
    // never.
    EXPECT_TRUE(fbDB_Table_Exist(&db, "customers", false));
    EXPECT_FALSE(fbDB_Table_Exist(&db, "V_CUSTOMERS", true));
    EXPECT_FALSE(fbDB_Table_Exist(&db, "RDB$RELATIONS", false));
    EXPECT_TRUE(fbDB_Table_Exist(&db, "RDB$RELATIONS", true));

    EXPECT_EQ(fbDB_Table_FieldsList_Get(&db, "customers", &list, true), 0) << "the stored case is needed";
    // With true the computed TWICE is included, giving 3; with false only the stored columns,
    // giving 2.
    EXPECT_EQ(fbDB_Table_FieldsList_Get(&db, "CUSTOMERS", &list, true), 3);
    EXPECT_EQ(list, QStringList({"ID", "NAME", "TWICE"}));
    EXPECT_EQ(fbDB_Table_FieldsList_Get(&db, "CUSTOMERS", &list, false), 2);
    EXPECT_EQ(list, QStringList({"ID", "NAME"}));
    EXPECT_EQ(fbDB_Table_FieldsList_Get(&db, "lower", &list, false), 1);
    // The last field query is sent as one line, the text from fbFieldsListSql(false).
    EXPECT_EQ(sent.back(), QStringList{fbFieldsListSql(false)});
}

// Without the ini file the defaults apply: the database file in folder, user SYSDBA, no role,
// WIN1251, the FbSettings default password and dialect 3.
TEST(FbConf, ConnectionSettingsFromTheSettingsFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString ini = folder + "Ormivex.ini";
    FbDatabase db;
    fbDB_Configure(db, folder, ini);
    EXPECT_EQ(db.settings().databaseName, folder + "ORMIVEX.FDB");
    EXPECT_EQ(db.settings().user, "SYSDBA");
    EXPECT_EQ(db.settings().role, "");
    EXPECT_EQ(db.settings().charset, "WIN1251");
    EXPECT_EQ(db.settings().password, FbSettings().password);
    EXPECT_EQ(db.settings().sqlDialect, 3);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Values from the [FireBird] section override the defaults; the leading blank of the Password
    // value is dropped.
    f.write("[FireBird]\r\nUser=ALICE\r\nRole=READER\r\nCharSet=UTF8\r\nPassword= s3cret\r\n");
    f.close();
    fbDB_Configure(db, folder, ini);
    EXPECT_EQ(db.settings().user, "ALICE");
    EXPECT_EQ(db.settings().role, "READER");
    EXPECT_EQ(db.settings().charset, "UTF8");
    EXPECT_EQ(db.settings().password, "s3cret");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("vintrelap")) << "nothing is written back";
}

// Each case writes firebird.conf, sets the root to the folder and checks the whole file; the value
// written is the folder without its trailing slash, and every line of the result ends in CR LF.
TEST(FbConf, RootDirectoryLine)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QByteArray root = "RootDirectory = " + dir.path().toUtf8();
    // Only the first line starting with RootDirectory in exact case, after optional blanks, is
    // replaced; commented lines and later matches stay; with no match the line is inserted at the
    // top; a byte-order mark stays in front.
    const Case cases[] = {
        {"first matching line replaced",
         "# RootDirectory = /x\r\n\r\nRootDirectory = D:\\Old\r\nRootDirectory = /second\r\n",
         "# RootDirectory = /x\r\n\r\n" + root + "\r\nRootDirectory = /second\r\n"},
        {"line inserted when none", "Providers = Engine12\n#RootDirectory\n",
         root + "\r\nProviders = Engine12\r\n#RootDirectory\r\n"},
        {"leading blanks allowed, exact case needed", "  RootDirectory=/a\nrootdirectory = /b\n",
         root + "\r\nrootdirectory = /b\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBFRootDirectory = /a\r\n", "\xEF\xBB\xBF" + root + "\r\n"},
    };
    const QString conf = folder + "firebird.conf";
    for (const Case& c : cases) {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.before);
        f.close();
        EXPECT_TRUE(fbDB_Conf_RootDirectory_Set(folder)) << c.what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.after) << c.what;
        f.close();
    }
    QFile::remove(conf);
    // Without firebird.conf the call gives false.
    EXPECT_FALSE(fbDB_Conf_RootDirectory_Set(folder));
}

} // namespace
} // namespace ormivex::test
