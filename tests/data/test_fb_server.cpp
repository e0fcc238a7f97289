// The program's database on a real Firebird server: the Debian server package's server is started on the
// loopback address with a configuration, security database and lock folder of its own, and the settings
// file names it as "host/port:path".
#include "data/fb_catalog.h"
#include "data/fb_database.h"
#include "data/fb_rows.h"
#include "fb_server.h"

namespace ormivex::test {
namespace {

// The settings file names the server; the program's database component then opens the server's database,
// and the row functions work on it.
TEST_F(FbServer, RowFunctionsOnTheServerNamedByTheSettings)
{
    const QString remote = QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(dir.filePath("SHARED.FDB"));
    FbSettings s;
    s.databaseName = remote;
    FbDatabase::createDatabase(s);

    const QString programFolder = dir.filePath("program") + "/";
    ASSERT_TRUE(QDir().mkpath(programFolder));
    writeFile(programFolder + "Ormivex.ini", ("[FireBird]\r\nDatabase=" + remote + "\r\n").toUtf8());
    FbDatabase db;
    fbDB_Configure(db, programFolder, programFolder + "Ormivex.ini");
    EXPECT_EQ(db.databaseName(), programFolder + "ORMIVEX.FDB");
    EXPECT_EQ(db.connectionName(), remote);
    db.connect();
    ASSERT_TRUE(db.connected());
    ASSERT_TRUE(fbDB_SQL_Exec(&db, "create table PEOPLE (ID integer, NAME varchar(20))"));
    const QStringList ann{"ID=1", "NAME='Ann'"}, bob{"ID=2", "NAME='Bob'"};
    EXPECT_TRUE(fbTable_Row_Insert(&db, "PEOPLE", &ann));
    EXPECT_TRUE(fbTable_Row_Insert(&db, "PEOPLE", &bob));
    EXPECT_EQ(fbTable_Field_Value_AsString_Get(&db, "PEOPLE", "NAME", "ID = 2", "", ""), "Bob");
    const QStringList rename{"NAME='Eve'"};
    EXPECT_EQ(fbTable_Fields_Values_Set(&db, "PEOPLE", &rename, "ID = 1"), 1);
    EXPECT_EQ(fbTable_Rows_Delete(&db, "PEOPLE", "ID = 2"), 1);
    QStringList row;
    EXPECT_EQ(fbTable_Fields_Values_Get(&db, "PEOPLE", &row, "ID = 1", ""), 2);
    EXPECT_EQ(row, QStringList({"ID=1", "NAME=Eve"}));
    db.disconnect();

    // Another client of the server sees the committed rows; the database file is the server's.
    FbDatabase other;
    other.settings().databaseName = remote;
    other.connect();
    EXPECT_EQ(other.run({"select count(*), min(NAME) from PEOPLE"}).rows[0], QStringList({"1", "Eve"}));
    EXPECT_FALSE(QFileInfo::exists(programFolder + "ORMIVEX.FDB"));
}

} // namespace
} // namespace ormivex::test
