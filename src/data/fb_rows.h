// The table row functions: short SQL texts built from fixed keywords and the script's arguments, one item
// per line, run with auto-commit in the database's default transaction. Arguments are pasted in as they
// are (after trimming): table names, filters, sort orders and value literals are the script's SQL.
// Without a link, a connection or a required text the functions return their failure value and run
// nothing; server errors raise FbError.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

class FbDatabase;

// What a read stores for a field whose text is empty (also NULL).
extern const QString kFbEmptyValue; // "!<~EMPTY~>!"

qint64 fbTable_Rows_Delete(FbDatabase* db, const QString& table, const QString& filter);
// Each list line is a whole assignment (NAME='Smith'); returns rows updated.
qint64 fbTable_Fields_Values_Set(FbDatabase* db, const QString& table, const QStringList* assignments,
                                 const QString& filter);
// Fills list (emptied first) with name=value lines of the first matching row; returns its line count.
int fbTable_Fields_Values_Get(FbDatabase* db, const QString& table, QStringList* list, const QString& filter,
                              const QString& orderBy);
// Inserts one row from name=value lines (values are SQL literals; empty names or values are left out).
bool fbTable_Row_Insert(FbDatabase* db, const QString& table, const QStringList* values);

QString fbTable_Field_Value_AsString_Get(FbDatabase* db, const QString& table, const QString& field,
                                         const QString& filter, const QString& def, const QString& orderBy);
bool fbTable_Field_Value_AsBoolean_Get(FbDatabase* db, const QString& table, const QString& field,
                                       const QString& filter, bool def, const QString& orderBy);
int fbTable_Field_Value_AsInteger_Get(FbDatabase* db, const QString& table, const QString& field, const QString& filter,
                                      int def, const QString& orderBy);
double fbTable_Field_Value_AsFloat_Get(FbDatabase* db, const QString& table, const QString& field,
                                       const QString& filter, double def, const QString& orderBy);

bool fbTable_Field_Value_AsString_Set(FbDatabase* db, const QString& table, const QString& field, const QString& value,
                                      const QString& filter, bool prepareBefore);
bool fbTable_Field_Value_Set(FbDatabase* db, const QString& table, const QString& field, const QString& value,
                             const QString& filter, const QString& quoteLeft, const QString& quoteRight,
                             bool prepareBefore);

// Makes sure the database is connected and its default transaction active again (after a read, also a
// failed one). Errors of this step are not reported.
void fbRestoreConnection(FbDatabase& db);

} // namespace ormivex
