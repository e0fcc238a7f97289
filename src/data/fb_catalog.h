// The database functions for scripts: connecting, switching files, running SQL text and reading the
// catalogue (tables, fields, generators), and the edit of the embedded engine's "firebird.conf".
// Every function takes the host's database link (nullptr when no run has lent the database) and reports
// failure by its result; server errors raise FbError.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

class FbDatabase;
struct FbSettings;

// The start-up configuration of the program's database component: the file program folder +
// "ORMIVEX.FDB", the system's client library, and user, role, character set and password from the
// settings file's section FireBird (keys User, Role, CharSet, Password), each defaulting to the
// built-in value when absent. The key Database names where the program's database really is: a server
// ("host:path", "host/port:path", path on the server) or another file; connecting to the program
// folder's file then opens that one. Nothing is written back; the password is never written or shown.
void fbDB_Configure(FbDatabase& db, const QString& programFolder, const QString& settingsFile);

// Points the first RootDirectory line of folder + "firebird.conf" at the folder (its trailing "/" dropped),
// or inserts one as the first line. False when the file is missing or the folder is not writable.
bool fbDB_Conf_RootDirectory_Set(const QString& folder);

bool fbDB_Connected(FbDatabase* db);
bool fbDB_SQL_Exec(FbDatabase* db, const QString& sql);

// The list functions fill list (emptied first) and return its count; without a link or connection they
// return 0 and leave list as it was; a null list gives 0.
int fbDB_GeneratorsList_Get(FbDatabase* db, QStringList* list, bool withSystem);
bool fbDB_Generator_Exist(FbDatabase* db, const QString& name);
int fbDB_TablesList_Get(FbDatabase* db, QStringList* list, bool withSystem);
bool fbDB_Table_Exist(FbDatabase* db, const QString& name, bool withSystem);
int fbDB_Table_FieldsList_Get(FbDatabase* db, const QString& table, QStringList* list, bool withComputed);

// The SQL texts.
QStringList fbGeneratorsListSql(bool withSystem);
QString fbTablesListSql(bool withSystem);
QString fbFieldsListSql(bool withComputed);

} // namespace ormivex
