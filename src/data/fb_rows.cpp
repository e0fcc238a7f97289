// The table row functions and their SQL texts (see fb_rows.h).
#include "data/fb_rows.h"

#include "data/fb_database.h"
#include "data/fb_values.h"
#include "engine/string_list.h"
#include "platform/text_helpers.h"

namespace ormivex {

// Reads put this marker text into a list in place of an empty field text, so that the line is kept
// and can be told apart from a field the row does not have.
const QString kFbEmptyValue = QStringLiteral("!<~EMPTY~>!");

namespace {

bool ready(FbDatabase* db)
{
    // All three conditions must hold; the null check comes first, so a missing database is never
    // dereferenced.
    return db && db->connected() && db->hasDefaultTransaction();
}

// Runs a read and restores the connection afterwards, also when the statement failed.
FbResult runRead(FbDatabase& db, const QStringList& lines)
{
    // The connection is restored on both paths; on failure the original exception is rethrown
    // unchanged after the restore.
    try {
        FbResult r = db.run(lines);
        fbRestoreConnection(db);
        return r;
    } catch (...) {
        fbRestoreConnection(db);
        throw;
    }
}

void addOrder(QStringList& lines, const QString& orderBy)
{
    // An empty sort text adds no clause at all, so callers may always pass it.
    if (!orderBy.isEmpty())
        lines << QStringLiteral("order by") << orderBy;
}

qint64 updateOneField(FbDatabase* db, const QString& table, const QString& field, const QString& value,
                      const QString& filter, const QString& quoteLeft, const QString& quoteRight, bool prepareBefore)
{
    const QString tn = Trim(table), fn = Trim(field), flt = Trim(filter);
    // A blank table, field or filter returns 0 without running anything, so an UPDATE without a
    // WHERE clause is never issued.
    if (!ready(db) || tn.isEmpty() || fn.isEmpty() || flt.isEmpty())
        return 0;
    QString v = Trim(value);
    // Doubling single quotes keeps the value inside a quoted literal: O'Neil becomes O''Neil.
    if (prepareBefore)
        v.replace(u'\'', QStringLiteral("''"));
    // The quotes are trimmed and placed directly around the value; with ' and ' the SET line reads
    // NAME='Smith'.
    return db
        ->run({QStringLiteral("UPDATE ") + tn, QStringLiteral("SET"),
               fn + u'=' + Trim(quoteLeft) + v + Trim(quoteRight), QStringLiteral("WHERE"), flt})
        .rowsAffected;
}

// The text of one field of the first matching row, or the default text when no row matches.
QString readOneField(FbDatabase* db, const QString& table, const QString& field, const QString& filter,
                     const QString& defText, const QString& orderBy, bool* ran)
{
    *ran = false;
    const QString tn = Trim(table), fn = Trim(field), flt = Trim(filter);
    // The default text is also what comes back when the preconditions fail; *ran tells the callers
    // which case applied.
    if (!ready(db) || tn.isEmpty() || fn.isEmpty() || flt.isEmpty())
        return defText;
    *ran = true;
    QStringList lines{QStringLiteral("select"), fn, QStringLiteral("from"), tn, QStringLiteral("where"), flt};
    addOrder(lines, Trim(orderBy));
    const FbResult r = runRead(*db, lines);
    QString text = defText;
    // Only the first column of the first returned row is used; any further rows are ignored.
    if (r.hasRow())
        text = r.rows[0].value(0);
    // The result is trimmed whether it came from the row or from the default text.
    return Trim(text);
}

// Sets the value of a name=value line (see listValue); assigning an empty value removes the line.
void listSetValue(QStringList& list, const QString& name, const QString& value)
{
    // A negative index means that no line has this name yet.
    const int i = listIndexOfName(list, name);
    if (i >= 0) {
        if (value.isEmpty())
            list.removeAt(i);
        else
            list[i] = name + u'=' + value;
    } else if (!value.isEmpty()) {
        list << name + u'=' + value;
    }
}

} // namespace

void fbRestoreConnection(FbDatabase& db)
{
    try {
        // Connecting comes first, because a transaction can only be started on a live connection.
        if (!db.connected())
            db.connect();
        if (db.hasDefaultTransaction() && !db.transactionActive())
            db.startTransaction();
    } catch (const FbError&) {
    }
}

qint64 fbTable_Rows_Delete(FbDatabase* db, const QString& table, const QString& filter)
{
    const QString tn = Trim(table), flt = Trim(filter);
    if (!ready(db) || tn.isEmpty() || flt.isEmpty())
        return 0;
    // The result is the number of rows the server deleted, which can be 0 when the filter matches
    // nothing.
    return db->run({QStringLiteral("delete from"), tn, QStringLiteral("where"), flt}).rowsAffected;
}

qint64 fbTable_Fields_Values_Set(FbDatabase* db, const QString& table, const QStringList* assignments,
                                 const QString& filter)
{
    const QString tn = Trim(table), flt = Trim(filter);
    if (!ready(db) || tn.isEmpty() || flt.isEmpty() || !assignments || assignments->isEmpty())
        return 0;
    QStringList lines{QStringLiteral("UPDATE ") + tn, QStringLiteral("SET")};
    for (const QString& a : *assignments) {
        const QString t = Trim(a);
        // Blank assignments are skipped; every kept one gets a comma, so ["A=1", "B=2"] gives the
        // lines "A=1," and "B=2,".
        if (!t.isEmpty())
            lines << t + u',';
    }
    // The last SET line loses its trailing commas.
    QString last = Trim(lines.last());
    // The loop also removes commas the script itself wrote: "B=2,," becomes "B=2".
    while (last.endsWith(u','))
        last.chop(1);
    lines.last() = last;
    lines << QStringLiteral("WHERE") << flt;
    return db->run(lines).rowsAffected;
}

int fbTable_Fields_Values_Get(FbDatabase* db, const QString& table, QStringList* list, const QString& filter,
                              const QString& orderBy)
{
    if (!list)
        return 0;
    // The list is emptied before the checks, so a call that runs nothing still leaves it empty.
    list->clear();
    const QString tn = Trim(table), flt = Trim(filter);
    if (!ready(db) || tn.isEmpty() || flt.isEmpty())
        return 0;
    QStringList lines{
        QStringLiteral("select"), QStringLiteral("*"), QStringLiteral("from"), tn, QStringLiteral("where"), flt};
    addOrder(lines, Trim(orderBy));
    // ROWS 1 follows the ORDER BY clause, so the sort is applied before the single row is taken.
    lines << QStringLiteral("ROWS 1");
    const FbResult r = runRead(*db, lines);
    if (r.hasRow())
        for (qsizetype i = 0; i < r.columns.size(); ++i) {
            QString text = Trim(r.rows[0].value(i));
            // listSetValue drops a line when its value is empty, so without the marker empty
            // fields would vanish from the list.
            if (text.isEmpty())
                text = kFbEmptyValue;
            listSetValue(*list, r.columns[i], text);
        }
    // The count is 0 when no row matched; otherwise it is one line per distinct column name.
    return int(list->size());
}

bool fbTable_Row_Insert(FbDatabase* db, const QString& table, const QStringList* values)
{
    const QString tn = Trim(table);
    if (!ready(db) || tn.isEmpty() || !values || values->isEmpty())
        return false;
    QString names, literals;
    for (const QString& line : *values) {
        const QString name = Trim(listLineName(line));
        if (name.isEmpty())
            continue;
        // The value is looked up by name in the whole list rather than taken from this line.
        const QString value = Trim(listValue(*values, name));
        if (value.isEmpty())
            continue;
        // Commas go only between items: NAME='Smith' and AGE=40 give "NAME,AGE" and "'Smith',40".
        if (!names.isEmpty()) {
            names += u',';
            literals += u',';
        }
        names += name;
        literals += value;
    }
    if (names.isEmpty())
        return false;
    // True only when the server reports exactly one inserted row.
    return db->run({QStringLiteral("insert into ") + tn, QStringLiteral("("), names, QStringLiteral(")"),
                    QStringLiteral("VALUES"), QStringLiteral("("), literals, QStringLiteral(")")})
               .rowsAffected
           == 1;
}

QString fbTable_Field_Value_AsString_Get(FbDatabase* db, const QString& table, const QString& field,
                                         const QString& filter, const QString& def, const QString& orderBy)
{
    // The string form does not need to know whether a query ran; readOneField already returns the
    // default when none did.
    bool ran;
    return readOneField(db, table, field, filter, Trim(def), orderBy, &ran);
}

bool fbTable_Field_Value_AsBoolean_Get(FbDatabase* db, const QString& table, const QString& field,
                                       const QString& filter, bool def, const QString& orderBy)
{
    bool ran;
    const QString text =
        readOneField(db, table, field, filter, def ? QStringLiteral("1") : QStringLiteral("0"), orderBy, &ran);
    // Without a query the default is returned directly; a read text that cannot be converted also
    // falls back to it.
    return ran ? Text_ToBool(text, def) : def;
}

int fbTable_Field_Value_AsInteger_Get(FbDatabase* db, const QString& table, const QString& field, const QString& filter,
                                      int def, const QString& orderBy)
{
    bool ran;
    const QString text = readOneField(db, table, field, filter, QString::number(def), orderBy, &ran);
    // A text that is not an integer, such as "12.5", yields the default rather than a partial
    // conversion.
    if (!ran || !Text_IsInteger(text))
        return def;
    return Text_ToIntDef(text, def);
}

double fbTable_Field_Value_AsFloat_Get(FbDatabase* db, const QString& table, const QString& field,
                                       const QString& filter, double def, const QString& orderBy)
{
    bool ran;
    // The default is written in the layer's own number format, so when no row matches it is parsed
    // back to the same number.
    const QString text = readOneField(db, table, field, filter, fbFloatText(def, false), orderBy, &ran);
    if (!ran || !Text_IsNumber(text))
        return def;
    // Number texts of this layer always use "." (see fb_values.h).
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : def;
}

bool fbTable_Field_Value_AsString_Set(FbDatabase* db, const QString& table, const QString& field, const QString& value,
                                      const QString& filter, bool prepareBefore)
{
    // The value is always wrapped in single quotes; true means that at least one row was updated.
    return updateOneField(db, table, field, value, filter, QStringLiteral("'"), QStringLiteral("'"), prepareBefore) > 0;
}

bool fbTable_Field_Value_Set(FbDatabase* db, const QString& table, const QString& field, const QString& value,
                             const QString& filter, const QString& quoteLeft, const QString& quoteRight,
                             bool prepareBefore)
{
    return updateOneField(db, table, field, value, filter, quoteLeft, quoteRight, prepareBefore) > 0;
}

} // namespace ormivex
