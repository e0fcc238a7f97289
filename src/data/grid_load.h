// Filling a script grid from a query on a database table (Grid_LoadFromFbTableDB).
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

class FbDatabase;
class ScriptGrid;

// The query's lines: select, fields, from, table, then the optional where / order by / ROWS parts.
QStringList gridLoadSql(const QString& table, const QString& fields, const QString& filter, const QString& orderBy,
                        int countRows);

// Reshapes the grid (fixed rows at least 1, fixed columns at least 0, one row and column more, all
// visible cells emptied), then, with a connected database and a table name, runs the query in the
// default transaction without committing and writes the header into row 0 and one grid row per result
// row (with the optional running number in column 0). Returns the number of rows loaded. The connection
// is restored afterwards, also when the query fails (its error is raised).
int gridLoadFromTable(ScriptGrid& grid, FbDatabase* db, const QString& table, const QString& fields,
                      const QString& filter, const QString& orderBy, int countRows, int fixedRows, int fixedCols,
                      bool numberRows);

} // namespace ormivex
