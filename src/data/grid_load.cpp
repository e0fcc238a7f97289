// Loading a grid from a database table (see grid_load.h).
#include "data/grid_load.h"

#include "data/fb_database.h"
#include "data/fb_rows.h"
#include "data/grid.h"
#include "platform/text_helpers.h"

namespace ormivex {

QStringList gridLoadSql(const QString& table, const QString& fields, const QString& filter, const QString& orderBy,
                        int countRows)
{
    QString list = Trim(Text_TrimChars(QStringLiteral(","), Trim(fields)));
    if (list.isEmpty())
        list = QStringLiteral("*");
    QStringList lines{QStringLiteral("select"), list, QStringLiteral("from"), Trim(table)};
    const QString f = Trim(filter), o = Trim(orderBy);
    if (!f.isEmpty())
        lines << QStringLiteral("where") << f;
    if (!o.isEmpty())
        lines << QStringLiteral("order by") << o;
    if (countRows > 0)
        lines << QStringLiteral("ROWS %1").arg(countRows);
    return lines;
}

int gridLoadFromTable(ScriptGrid& grid, FbDatabase* db, const QString& table, const QString& fields,
                      const QString& filter, const QString& orderBy, int countRows, int fixedRows, int fixedCols,
                      bool numberRows)
{
    fixedRows = std::max(fixedRows, 1);
    fixedCols = std::max(fixedCols, 0);
    if (fixedCols == 0)
        numberRows = false;
    grid.setRowCount(fixedRows + 1);
    grid.setColCount(fixedCols + 1);
    grid.setFixedRows(fixedRows);
    grid.setFixedCols(fixedCols);
    for (int c = 0; c < grid.colCount(); ++c)
        grid.clearCol(c);
    // The header rows are emptied whole, so that fixed rows below the header stay empty when the grid
    // widens to the result's columns.
    for (int r = 0; r < fixedRows; ++r)
        grid.clearRow(r);

    const QString tn = Trim(table);
    if (tn.isEmpty() || !db || !db->connected() || !db->hasDefaultTransaction())
        return 0;
    db->startTransaction();
    const int shift = numberRows ? 1 : 0;
    qint64 loaded = 0;
    qint64 n = 0;
    try {
        QStringList names;
        loaded = db->forEachRow(
            gridLoadSql(tn, fields, filter, orderBy, countRows), [&](const QStringList& columns) { names = columns; },
            [&](const QStringList& values) {
                if (n++ == 0) {
                    grid.setColCount(int(names.size()) + shift);
                    if (numberRows)
                        grid.setCell(0, 0, QStringLiteral("N"));
                    for (qsizetype i = 0; i < names.size(); ++i)
                        grid.setCell(int(i) + shift, 0, Trim(names[i]));
                } else {
                    grid.setRowCount(grid.rowCount() + 1);
                }
                const int target = grid.rowCount() - 1;
                if (numberRows)
                    grid.setCell(0, target, QString::number(n));
                for (qsizetype i = 0; i < values.size(); ++i)
                    grid.setCell(int(i) + shift, target, Trim(values[i]));
            });
    } catch (...) {
        fbRestoreConnection(*db);
        throw;
    }
    fbRestoreConnection(*db);
    return int(loaded);
}

} // namespace ormivex
