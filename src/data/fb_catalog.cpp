// The database connection and catalogue functions (see fb_catalog.h).
#include "data/fb_catalog.h"

#include "data/fb_database.h"
#include "platform/atomic_file.h"
#include "platform/file_helpers.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace ormivex {

// The folder is joined to the file name as given, so it has to end with "/" for the path to name a
// file inside it.
bool fbDB_Conf_RootDirectory_Set(const QString& folder)
{
    const QString path = folder + QStringLiteral("firebird.conf");
    if (!QFileInfo(path).isFile())
        return false;
    if (!Dir_IsWritable(folder))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // Written back in the encoding it was read in.
    QByteArray bom;
    TextEncoding encoding = TextEncoding::Windows1251;
    // A file with a byte-order mark is read and written back as UTF-8 with that mark. Valid UTF-8
    // without a mark (plain ASCII included) is handled as UTF-8. Anything else is handled as
    // Windows-1251.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom = bytes.left(3);
        encoding = TextEncoding::Utf8;
    } else if (isValidUtf8(bytes)) {
        encoding = TextEncoding::Utf8;
    }
    QStringList lines = splitLines(decodeText(bytes.mid(bom.size()), encoding));

    // The trailing "/" is dropped: "/opt/db/" becomes "RootDirectory = /opt/db".
    QString value = folder;
    if (value.endsWith(u'/'))
        value.chop(1);
    value = Trim(value);
    const QString line = QStringLiteral("RootDirectory = ") + value;
    bool replaced = false;
    for (QString& l : lines) {
        const QString t = Trim(l);
        // Blank and commented lines are skipped, so "#RootDirectory = x" stays as it is. Only the
        // first active RootDirectory line is rewritten.
        if (t.isEmpty() || t.startsWith(u'#') || !t.startsWith(QStringLiteral("RootDirectory")))
            continue;
        l = line;
        replaced = true;
        break;
    }
    if (!replaced)
        lines.prepend(line);
    // The byte-order mark, if any, goes back in front of the re-encoded text. The result is
    // whether the atomic write succeeded.
    return writeFileAtomically(path, bom + encodeText(joinLines(lines), encoding));
}

void fbDB_Configure(FbDatabase& db, const QString& programFolder, const QString& settingsFile)
{
    // The defaults come from a default-constructed FbSettings. The client library name is always
    // the default and is never read from the settings file.
    const FbSettings defaults;
    const QString section = QStringLiteral("FireBird");
    FbSettings& s = db.settings();
    s.databaseName = programFolder + QStringLiteral("ORMIVEX.FDB");
    // programFile equal to databaseName is what makes connectionName() use the Database setting,
    // as long as databaseName is left unchanged.
    s.programFile = s.databaseName;
    // A team's shared database: a server ("host:path", "host/port:path") or another file.
    s.databaseSetting = Trim(Ini_ReadText(settingsFile, section, QStringLiteral("Database"), QString()));
    s.libraryName = defaults.libraryName;
    s.user = Ini_ReadText(settingsFile, section, QStringLiteral("User"), defaults.user);
    s.role = Ini_ReadText(settingsFile, section, QStringLiteral("Role"), defaults.role);
    s.charset = Ini_ReadText(settingsFile, section, QStringLiteral("CharSet"), defaults.charset);
    s.password = Ini_ReadText(settingsFile, section, QStringLiteral("Password"), defaults.password);
    // The SQL dialect is fixed at 3, whatever the settings file holds.
    s.sqlDialect = 3;
}

bool fbDB_Connected(FbDatabase* db)
{
    return db && db->connected();
}

bool fbDB_SQL_Exec(FbDatabase* db, const QString& sql)
{
    if (!db)
        return false;
    const QString text = Trim(sql);
    // The statement needs a connection and a default transaction. The text is split into lines for
    // run(), which joins them with "\n" again. Server errors raise FbError out of run() and do not
    // produce false.
    if (text.isEmpty() || !db->connected() || !db->hasDefaultTransaction())
        return false;
    db->run(text.split(u'\n'));
    return true;
}

QStringList fbGeneratorsListSql(bool withSystem)
{
    QStringList lines{QStringLiteral("select "), QStringLiteral("rdb$generator_name"), QStringLiteral("from"),
                      QStringLiteral("RDB$GENERATORS")};
    // System generators are left out by their rdb$system_flag. Joined by run() with "\n", the
    // lines form one statement.
    if (!withSystem)
        lines << QStringLiteral("where rdb$system_flag<=0");
    lines << QStringLiteral("order by rdb$generator_name");
    return lines;
}

QString fbTablesListSql(bool withSystem)
{
    QString sql = QStringLiteral("Select RDB$RELATION_NAME from RDB$RELATIONS where RDB$VIEW_BLR is NULL @SYS "
                                 "ORDER BY RDB$RELATION_NAME");
    // The @SYS placeholder becomes either nothing or the filter that keeps user tables. The
    // RDB$VIEW_BLR test leaves views out.
    return sql.replace(QStringLiteral("@SYS"), withSystem ? QString() : QStringLiteral("and RDB$SYSTEM_FLAG = 0"));
}

QString fbFieldsListSql(bool withComputed)
{
    // :TN is replaced by "?" in catalogue() and bound to the table name. The second text joins
    // rdb$fields so that fields with a computed source are dropped.
    if (withComputed)
        return QStringLiteral("Select RDB$FIELD_NAME  from RDB$RELATION_FIELDS R where R.RDB$RELATION_NAME = :TN "
                              "ORDER BY R.RDB$FIELD_POSITION ");
    return QStringLiteral("Select R.RDB$FIELD_NAME  from  RDB$RELATION_FIELDS R join rdb$fields R2 on "
                          "(R.RDB$FIELD_SOURCE = R2.RDB$FIELD_NAME) where R.RDB$RELATION_NAME = :TN AND "
                          "R2.RDB$COMPUTED_SOURCE IS NULL ORDER BY R.RDB$FIELD_POSITION");
}

int fbDB_GeneratorsList_Get(FbDatabase* db, QStringList* list, bool withSystem)
{
    if (!db || !db->connected() || !list)
        return 0;
    // The list is emptied before the transaction test, so a connection without a default
    // transaction gives 0 and an empty list.
    list->clear();
    if (!db->hasDefaultTransaction())
        return 0;
    const FbResult r = db->run(fbGeneratorsListSql(withSystem), true, FbDatabase::Fetch::AllRows);
    for (const QStringList& row : r.rows) {
        // Names are trimmed, because the catalogue's fixed-width columns come back padded. Names
        // that are empty after trimming are skipped.
        const QString name = Trim(row.value(0));
        if (!name.isEmpty())
            list->append(name);
    }
    return int(list->size());
}

namespace {

// Whether the catalogue list that list() reads holds the trimmed name, ignoring case.
bool listedNoCase(FbDatabase* db, const QString& name, const std::function<void(QStringList*)>& list)
{
    if (!db || !db->connected())
        return false;
    // A name that is empty after trimming is never found. The list is read in full for every test.
    const QString n = Trim(name);
    if (n.isEmpty())
        return false;
    QStringList names;
    list(&names);
    for (const QString& s : names)
        if (QString::compare(s, n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool fbDB_Generator_Exist(FbDatabase* db, const QString& name)
{
    // Only user generators are searched, so a system generator's name gives false.
    return listedNoCase(db, name, [db](QStringList* list) { fbDB_GeneratorsList_Get(db, list, false); });
}

int fbDB_TablesList_Get(FbDatabase* db, QStringList* list, bool withSystem)
{
    if (!db || !db->connected() || !list)
        return 0;
    list->clear();
    *list = db->catalogue(fbTablesListSql(withSystem));
    return int(list->size());
}

bool fbDB_Table_Exist(FbDatabase* db, const QString& name, bool withSystem)
{
    return listedNoCase(db, name, [db, withSystem](QStringList* list) { fbDB_TablesList_Get(db, list, withSystem); });
}

int fbDB_Table_FieldsList_Get(FbDatabase* db, const QString& table, QStringList* list, bool withComputed)
{
    if (!db || !db->connected() || !list)
        return 0;
    list->clear();
    const QString tn = Trim(table);
    // An empty table name gives 0 with the list already emptied.
    if (tn.isEmpty())
        return 0;
    *list = db->catalogue(fbFieldsListSql(withComputed), &tn);
    return int(list->size());
}

} // namespace ormivex
