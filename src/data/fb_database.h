// The database layer over the Firebird client library: a database (file, client library, connection
// settings, SQL dialect 3, one default transaction), statements run in that transaction with auto-commit,
// the catalogue queries in short transactions of their own, and the read-only result set of the SQL window.
//
// The client library is loaded at run time by its name (default: the system's client library); a file path
// without a host name opens the database in-process through the embedded engine, no server runs.
// Every value is handed out as text (NULL as the empty text). SQL texts are sent as they are: nothing scans
// them for parameters, so a colon inside a string literal is just a character.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ormivex {

// A failure reported by the server or the client library, carrying the server's message.
class FbError : public std::runtime_error {
public:
    explicit FbError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The connection settings of a database. The password is never written anywhere by this layer.
struct FbSettings {
    QString databaseName; // full path of the database file
    // Where the program's database lives when the settings name it: a server ("host:path",
    // "host/port:path") or another file. Connecting to programFile then opens this instead.
    QString databaseSetting;
    QString programFile;                                      // the program folder's database file
    QString libraryName = QStringLiteral("libfbclient.so.2"); // the client library
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("vintrelap");
    QString role;
    QString charset = QStringLiteral("WIN1251");
    int sqlDialect = 3;
};

// What a statement gave: rows affected, the column names and the first row (or, for queries that keep
// all rows, every row), every value as text.
struct FbResult {
    qint64 rowsAffected = 0;
    QStringList columns;
    std::vector<QStringList> rows;
    bool hasRow() const { return !rows.empty(); }
};

// A column of a read-only result set.
struct FbField {
    QString name;         // the field name (alias when the query gives one)
    QString displayLabel; // the heading shown for it
    int displayWidth = 0; // characters
    bool visible = true;
};

class FbDatabase {
public:
    FbDatabase();
    ~FbDatabase();
    FbDatabase(const FbDatabase&) = delete;
    FbDatabase& operator=(const FbDatabase&) = delete;

    FbSettings& settings() { return settings_; }
    const FbSettings& settings() const { return settings_; }
    QString databaseName() const { return settings_.databaseName; }
    void setDatabaseName(const QString& name) { settings_.databaseName = name; }

    // What a connection opens: the database setting for the program's own file, else databaseName.
    QString connectionName() const;
    bool connected() const;
    // Connects (or disconnects) as asked; a failed connection raises FbError.
    void setConnected(bool value);
    void connect();
    // Ends the connection; an active default transaction is rolled back.
    void disconnect();

    // The default transaction always exists; it is started on demand and ended by auto-commits.
    bool hasDefaultTransaction() const { return true; }
    bool transactionActive() const;
    void startTransaction();
    // A commit that fails rolls the transaction back and raises.
    void commit();
    void rollback();

    enum class Fetch { FirstRow, AllRows };
    // Runs the SQL lines (joined by line breaks) in the default transaction, starting it when needed.
    // With autoCommit the transaction is committed when the statement is done; a statement or commit that
    // fails rolls the transaction back, so its work is never committed later. COMMIT and ROLLBACK texts
    // end the default transaction; other transaction statements are refused. A query's first row (or
    // every row) is fetched at once.
    FbResult run(const QStringList& lines, bool autoCommit = true, Fetch fetch = Fetch::FirstRow);
    // Runs a query in the default transaction without committing and hands each row to onRow (values as
    // text); onColumns gets the column names before the first row. Returns the number of rows.
    qint64 forEachRow(const QStringList& lines, const std::function<void(const QStringList&)>& onColumns,
                      const std::function<void(const QStringList&)>& onRow);
    // Runs a catalogue query in a short transaction of its own (committed after it). With a parameter
    // value, the query's single parameter :TN is bound to it. Returns the first column of every row with
    // its trailing blanks removed.
    QStringList catalogue(const QString& sql, const QString* parameter = nullptr);

    // Every SQL text sent (statement lines, or the catalogue query as one line) is shown to the trace
    // first, when one is set; tests use it to see the exact lines.
    using Trace = std::function<void(const QStringList&)>;
    void setTrace(Trace trace) { trace_ = std::move(trace); }

    // Creates an empty database file (character set, SQL dialect 3) through the client library.
    static void createDatabase(const FbSettings& settings);

    // Sets up the process environment for the embedded engine once: our own configuration folder (the
    // installation's settings, classic mode so that processes share database files) unless FIREBIRD names
    // one, and, when the engine's shared lock folder is not usable by this user, a private one. Raises
    // FbError when no safe private folder can be had.
    static void prepareEnvironment();

private:
    // Rolls the default transaction back (releasing it when even that fails) and forgets it.
    void dropTransaction();
    // The same, raising the server's error when the rollback failed and `raise` is set.
    void rollBackOpen(bool raise);

    friend class FbResultSet;
    struct Impl;
    FbSettings settings_;
    std::unique_ptr<Impl> d_;
    Trace trace_;
};

// The read-only result set of the SQL window: the rows of one query, fetched as they are asked for, with a
// cursor. Its statement runs in the database's default transaction, which is committed once every row is
// fetched or the set is closed; a transaction that ends under an open set (a disconnect) stops its
// fetching, and the rows fetched so far stay.
class FbResultSet {
public:
    FbResultSet();
    ~FbResultSet();
    FbResultSet(const FbResultSet&) = delete;
    FbResultSet& operator=(const FbResultSet&) = delete;

    // Runs the query (starting the default transaction when needed) and fetches its first firstRows rows,
    // every row when firstRows is negative. A statement that returns no rows is refused (FbError) without
    // being run. Field display widths are the declared widths in characters.
    void open(FbDatabase& database, const QStringList& lines, int firstRows = -1);
    void close();
    bool isOpen() const { return open_; }

    const std::vector<FbField>& fields() const { return fields_; }
    std::vector<FbField>& fields() { return fields_; }
    // The rows fetched so far.
    int recordCount() const { return int(rows_.size()); }
    bool allFetched() const;
    // Fetches up to count more rows; returns how many came.
    int fetchMore(int count);
    void fetchAll();

    void first() { position_ = 0; }
    // Fetches the next rows when the cursor reaches the last one fetched.
    void next();
    void prior()
    {
        if (position_ > 0)
            --position_;
    }
    // Fetches every row.
    void last();
    bool eof() const { return position_ >= int(rows_.size()); }
    int position() const { return position_; }
    void setPosition(int row) { position_ = row; }
    // Value of field i of the current record, as text (empty at the end).
    QString value(int field) const;
    QString value(int row, int field) const;

private:
    friend class FbDatabase;
    // Ends the statement and commits the transaction once nothing more is to come.
    void finish();
    // The database's transaction ends: the statement goes, the rows stay.
    void dropCursor();

    struct Cursor;
    std::unique_ptr<Cursor> cursor_;
    FbDatabase* database_ = nullptr;
    bool open_ = false;
    std::vector<FbField> fields_;
    std::vector<QStringList> rows_;
    int position_ = 0;
};

} // namespace ormivex
