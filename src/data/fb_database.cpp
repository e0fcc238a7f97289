// The database layer over the Firebird object interface (see fb_database.h).
#include "data/fb_database.h"

#include "data/fb_values.h"
#include "platform/atomic_file.h"
#include "platform/file_helpers.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <firebird/Interface.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace ormivex {

using namespace Firebird;

// The message is kept as a QString for message(). what() carries its UTF-8 form through
// toStdString().
FbError::FbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

// A loaded client library. Libraries stay loaded for the life of the process.
struct Client {
    IMaster* master = nullptr;
    IUtil* util = nullptr;
    IProvider* provider = nullptr;
};

// Gives the process-wide client for a library name, loading it on first use. A failed load raises
// FbError and adds no map entry, so a later call tries again.
Client& loadClient(const QString& name)
{
    // One per library for the life of the process, never destroyed: a database closed during the
    // process's exit may still use it. A map keeps each where it is as others are added.
    static auto* const clients = new std::map<QString, Client>;
    if (const auto found = clients->find(name); found != clients->end())
        return found->second;
    // The engine's environment variables are set before the library is loaded for the first time.
    FbDatabase::prepareEnvironment();
    const QByteArray file = QFile::encodeName(name);
    // RTLD_GLOBAL makes the library's symbols available to libraries loaded after it.
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        throw FbError(QStringLiteral("Unable to load the client library \"%1\": %2")
                          .arg(name, QString::fromLocal8Bit(dlerror())));
    using GetMaster = IMaster* (*)();
    auto get = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    if (!get)
        throw FbError(QStringLiteral("\"%1\" is not a Firebird client library").arg(name));
    // The entry is created only after the entry point is found, so a failed load leaves no empty
    // Client behind.
    Client& c = (*clients)[name];
    c.master = get();
    c.util = c.master->getUtilInterface();
    c.provider = c.master->getDispatcher();
    return c;
}

// The Qt codec name for a Firebird character set name.
QByteArray codecName(const QString& charset)
{
    // "WIN1251" becomes "windows-1251" (the part after "WIN"). Any name not listed here, including
    // "UTF8", falls back to "UTF-8".
    const QString c = charset.trimmed().toUpper();
    if (c.startsWith(u"WIN125"))
        return QByteArray("windows-") + c.mid(3).toLatin1();
    if (c == u"KOI8R")
        return "KOI8-R";
    if (c == u"KOI8U")
        return "KOI8-U";
    if (c == u"DOS866")
        return "IBM866";
    if (c == u"ISO8859_1")
        return "ISO-8859-1";
    return "UTF-8";
}

} // namespace

// Text conversion between the connection's character set and UTF-16. Single-byte character sets decode
// through a table built once; UTF-8 through Qt's own conversion.
struct FbCodec {
    FbCodec() = default;
    explicit FbCodec(const QByteArray& codecName) { setName(codecName); }

    // A name Qt's decoder does not know leaves the codec on UTF-8. Both tables are rebuilt on
    // every call.
    void setName(const QByteArray& codecName)
    {
        name = codecName;
        utf8 = name == "UTF-8";
        table.clear();
        reverse.clear();
        if (utf8)
            return;
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid()) {
            utf8 = true;
            return;
        }
        table.resize(256);
        reverse.clear();
        // Each byte is decoded alone. A byte that does not give exactly one character decodes as
        // the character with the byte's own value. For encoding, reverse keeps only the first byte
        // found for each character.
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString one = decoder.decode(QByteArrayView(&c, 1));
            table[size_t(b)] = one.size() == 1 ? one[0] : QChar(b);
            // Bytes the character set leaves undefined carry nothing back.
            if (one.size() == 1 && one[0] != QChar::ReplacementCharacter && !reverse.contains(one[0].unicode()))
                reverse.insert(one[0].unicode(), c);
        }
    }
    // A single-byte set gives exactly one UTF-16 unit per byte, looked up in the table.
    QString decode(const char* data, qsizetype size) const
    {
        if (utf8)
            return QString::fromUtf8(data, size);
        QString text(size, Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = table[size_t(static_cast<unsigned char>(data[i]))];
        return text;
    }
    // Text the character set cannot carry raises an error naming the first such character: it is never
    // sent changed.
    QByteArray encode(const QString& text) const
    {
        if (utf8) {
            // Valid surrogate pairs are stepped over as one character. A lone surrogate cannot be
            // written as UTF-8 and is refused.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    unrepresentable(text, i);
            }
            return text.toUtf8();
        }
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char* out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // ASCII that the table maps to itself is copied straight. c < 0x80 keeps the index
            // inside the 256 entries.
            if (c < 0x80 && table[c] == QChar(c)) {
                out[i] = char(c);
                continue;
            }
            const auto it = reverse.constFind(c);
            if (it == reverse.constEnd())
                unrepresentable(text, i);
            out[i] = *it;
        }
        return bytes;
    }

    // Names the character and its code point in upper-case hex, at least four digits. A lone
    // surrogate 0xD83D is reported as "U+D83D".
    [[noreturn]] void unrepresentable(const QString& text, qsizetype i) const
    {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        throw FbError(QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the connection's character "
                                     "set %3")
                          .arg(text.mid(i, pair ? 2 : 1),
                               QStringLiteral("%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper(), charset));
    }

    QByteArray name = "UTF-8";
    QString charset = QStringLiteral("UTF8");
    bool utf8 = true;
    std::vector<QChar> table;
    QHash<char16_t, char> reverse;
};

namespace {

// Status wrapper that turns every error into FbError with the server's message.
class Status {
public:
    // Takes a new status object from the master and disposes of it in the destructor. A Status is
    // used only inside the scope that made it.
    explicit Status(Client& client, const FbCodec& codec)
        : client_(client), codec_(codec), status_(client.master->getStatus()), wrapper_(status_)
    {}
    ~Status() { status_->dispose(); }
    // & is overloaded, so &status hands the interface calls the wrapper's pointer. The
    // "(&status)->getState()" tests below rely on this.
    CheckStatusWrapper* operator&() { return &wrapper_; }
    void check()
    {
        // init() clears the status before throwing, so the same Status can be used again after the
        // caller catches. The server text is taken as UTF-8, unless that yields replacement
        // characters; then it is decoded with the connection's codec.
        if (!(wrapper_.getState() & IStatus::STATE_ERRORS))
            return;
        char buffer[2048];
        client_.util->formatStatus(buffer, sizeof buffer, &wrapper_);
        wrapper_.init();
        QByteArray bytes(buffer);
        QString text = QString::fromUtf8(bytes);
        if (text.contains(QChar::ReplacementCharacter))
            text = codec_.decode(bytes.constData(), bytes.size());
        throw FbError(text.trimmed());
    }

private:
    Client& client_;
    const FbCodec& codec_;
    IStatus* status_;
    CheckStatusWrapper wrapper_;
};

// Offsets are byte positions in the output message buffer. type has its nullable bit cleared.
struct ColumnInfo {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
};

} // namespace

struct FbDatabase::Impl {
    Client* client = nullptr;
    IAttachment* attachment = nullptr;
    ITransaction* transaction = nullptr;
    FbCodec codec;
    // The result set whose cursor lives in the default transaction, if any.
    FbResultSet* resultSet = nullptr;
};

namespace {

// A value of type T stored at p, which need not be aligned for T.
template <typename T>
T readAt(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One prepared statement with its output buffer; releases everything it holds when it goes.
class Statement {
public:
    // The client, attachment, transaction and codec are borrowed, not owned. The database's Impl
    // must outlive the statement.
    Statement(Client& client, IAttachment* attachment, ITransaction* transaction, const FbCodec& codec, int dialect)
        : client_(client), attachment_(attachment), transaction_(transaction), codec_(codec), dialect_(dialect),
          status_(client, codec)
    {}
    ~Statement()
    {
        // Closing the cursor and freeing the statement release them on success. When either fails,
        // release() drops the reference instead, so the destructor never throws.
        CheckStatusWrapper* s = &status_;
        if (cursor_) {
            cursor_->close(s);
            if (s->getState() & IStatus::STATE_ERRORS)
                cursor_->release();
        }
        if (inMeta_)
            inMeta_->release();
        if (outMeta_)
            outMeta_->release();
        if (statement_) {
            statement_->free(s);
            if (s->getState() & IStatus::STATE_ERRORS)
                statement_->release();
        }
    }

    void prepare(const QString& sql)
    {
        // Encoding happens before anything is sent, so SQL the character set cannot carry raises
        // FbError without reaching the server.
        const QByteArray text = codec_.encode(sql);
        statement_ = attachment_->prepare(&status_, transaction_, unsigned(text.size()), text.constData(),
                                          unsigned(dialect_), IStatement::PREPARE_PREFETCH_METADATA);
        status_.check();
        outMeta_ = statement_->getOutputMetadata(&status_);
        status_.check();
        const unsigned count = outMeta_->getCount(&status_);
        status_.check();
        columns_.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo& c = columns_[i];
            // The low bit of an SQL type marks a nullable column. Clearing it lets the switches
            // compare against the plain SQL_ constants.
            c.type = outMeta_->getType(&status_, i) & ~1u;
            c.subType = outMeta_->getSubType(&status_, i);
            c.scale = outMeta_->getScale(&status_, i);
            c.length = outMeta_->getLength(&status_, i);
            c.offset = outMeta_->getOffset(&status_, i);
            c.nullOffset = outMeta_->getNullOffset(&status_, i);
            c.charset = outMeta_->getCharSet(&status_, i);
            const char* alias = outMeta_->getAlias(&status_, i);
            status_.check();
            names_ << codec_.decode(alias, qsizetype(std::strlen(alias)));
        }
        // The output buffer is sized from the message length and zero-filled. fetch() and
        // execute() write each row into it.
        buffer_.assign(outMeta_->getMessageLength(&status_), 0);
        status_.check();
    }

    // Binds the statement's single parameter to a text.
    void bindText(const QString& value)
    {
        IMessageMetadata* meta = statement_->getInputMetadata(&status_);
        status_.check();
        IMetadataBuilder* builder = meta->getBuilder(&status_);
        meta->release();
        status_.check();
        const QByteArray bytes = codec_.encode(value);
        // SQL_VARYING + 1 is the nullable text type. Its length is the encoded byte count, not the
        // character count.
        builder->setType(&status_, 0, SQL_VARYING + 1);
        builder->setLength(&status_, 0, unsigned(bytes.size()));
        inMeta_ = builder->getMetadata(&status_);
        builder->release();
        status_.check();
        inBuffer_.assign(inMeta_->getMessageLength(&status_), 0);
        const unsigned offset = inMeta_->getOffset(&status_, 0);
        const unsigned nullOffset = inMeta_->getNullOffset(&status_, 0);
        status_.check();
        const quint16 length = quint16(bytes.size());
        // The message holds a 2-byte length followed by the bytes. A null indicator of 0 marks the
        // value as present.
        std::memcpy(inBuffer_.data() + offset, &length, 2);
        std::memcpy(inBuffer_.data() + offset + 2, bytes.constData(), size_t(bytes.size()));
        std::memset(inBuffer_.data() + nullOffset, 0, 2);
    }

    bool returnsRows() const { return !columns_.empty(); }

    unsigned type()
    {
        const unsigned t = statement_->getType(&status_);
        status_.check();
        return t;
    }

    // Executes; a query opens its cursor. Returns false when there is nothing to fetch. Statements that
    // end or start a transaction are refused: the connection's own transaction would be gone under it.
    void execute()
    {
        const unsigned type = this->type();
        if (type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback
            || type == isc_info_sql_stmt_start_trans)
            throw FbError(QStringLiteral("Transaction statements are not allowed here: every statement runs in "
                                         "the connection's own transaction and is committed by it"));
        unsigned char* in = inBuffer_.empty() ? nullptr : inBuffer_.data();
        // Queries open a cursor. A statement that is no query but has output columns writes its
        // single row straight into buffer_, and fetch() hands that row out once through
        // singleton_.
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            cursor_ = statement_->openCursor(&status_, transaction_, inMeta_, in, outMeta_, 0);
            status_.check();
        } else if (returnsRows()) {
            statement_->execute(&status_, transaction_, inMeta_, in, outMeta_, buffer_.data());
            status_.check();
            singleton_ = true;
        } else {
            statement_->execute(&status_, transaction_, inMeta_, in, nullptr, nullptr);
            status_.check();
        }
    }

    bool fetch()
    {
        if (singleton_) {
            singleton_ = false;
            return true;
        }
        if (!cursor_)
            return false;
        // At the end of the data, the cursor is closed and cleared, so every later fetch() returns
        // false.
        const int r = cursor_->fetchNext(&status_, buffer_.data());
        status_.check();
        if (r == IStatus::RESULT_OK)
            return true;
        cursor_->close(&status_);
        status_.check();
        cursor_ = nullptr;
        return false;
    }

    qint64 rowsAffected()
    {
        const ISC_UINT64 n = statement_->getAffectedRecords(&status_);
        status_.check();
        return qint64(n);
    }

    const QStringList& names() const { return names_; }

    // The declared width of each column in characters, as a table shows it: text columns their length,
    // the other types the width of their longest text.
    std::vector<int> displayWidths() const
    {
        // Example: a VARCHAR(30) column in UTF8 reports 120 bytes, which gives 30. A NUMERIC(9,2)
        // stored as SQL_LONG with scale -2 gives 11 + 1 = 12. Types not listed, such as blobs, get
        // 10.
        std::vector<int> widths;
        for (const ColumnInfo& c : columns_) {
            int w = 10;
            switch (c.type) {
            case SQL_TEXT:
            case SQL_VARYING: w = int(c.length / bytesPerChar(c.charset)); break;
            case SQL_SHORT: w = 6; break;
            case SQL_LONG: w = 11; break;
            case SQL_INT64: w = 20; break;
            case SQL_FLOAT: w = 15; break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT: w = 24; break;
            case SQL_BOOLEAN: w = 5; break;
            case SQL_TYPE_DATE: w = 10; break;
            case SQL_TYPE_TIME: w = 12; break;
            case SQL_TIMESTAMP: w = 23; break;
            default: break;
            }
            if ((c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64) && c.scale < 0)
                ++w; // the decimal separator
            // A zero-length text column still gets a width of 1.
            widths.push_back(std::max(w, 1));
        }
        return widths;
    }

    QStringList row()
    {
        QStringList values;
        values.reserve(int(columns_.size()));
        for (const ColumnInfo& c : columns_)
            values << value(c);
        return values;
    }

private:
    // The most bytes one character takes in a Firebird character set.
    static unsigned bytesPerChar(unsigned charset)
    {
        // Character sets not listed count as one byte per character.
        switch (charset) {
        case 3: return 3; // UNICODE_FSS
        case 4:
        case 69: return 4; // UTF8, GB18030
        case 5:
        case 6:
        case 44:
        case 56:
        case 57:
        case 67:
        case 68: return 2; // multi-byte Asian sets
        default: return 1;
        }
    }

    QString value(const ColumnInfo& c)
    {
        const unsigned char* p = buffer_.data() + c.offset;
        // A non-zero null indicator gives an empty QString, whatever the column type.
        if (*reinterpret_cast<const short*>(buffer_.data() + c.nullOffset))
            return QString();
        switch (c.type) {
        // Fixed-length text keeps its trailing padding. catalogue() strips it from names.
        case SQL_TEXT: return codec_.decode(reinterpret_cast<const char*>(p), c.length);
        // Varying text starts with a 2-byte length; the bytes follow.
        case SQL_VARYING: return codec_.decode(reinterpret_cast<const char*>(p + 2), readAt<quint16>(p));
        case SQL_SHORT: return fbScaledText(readAt<qint16>(p), c.scale);
        case SQL_LONG: return fbScaledText(readAt<qint32>(p), c.scale);
        case SQL_INT64: return fbScaledText(readAt<qint64>(p), c.scale);
        case SQL_FLOAT: return fbFloatText(readAt<float>(p), true);
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return fbFloatText(readAt<double>(p), false);
        case SQL_BOOLEAN: return *p ? QStringLiteral("True") : QStringLiteral("False");
        case SQL_TYPE_DATE: {
            const ISC_DATE d = readAt<ISC_DATE>(p);
            // Dates repeat in a result; each distinct one is written once per statement.
            auto it = dateTexts_.constFind(d);
            if (it != dateTexts_.constEnd())
                return *it;
            unsigned y, m, day;
            client_.util->decodeDate(d, &y, &m, &day);
            const QString text = fbDateTimeText(QDate(int(y), int(m), int(day)), QTime(), FbTemporal::Date);
            dateTexts_.insert(d, text);
            return text;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME t = readAt<ISC_TIME>(p);
            unsigned h, mi, s, f;
            client_.util->decodeTime(t, &h, &mi, &s, &f);
            // Time fractions come in ten-thousandths of a second. Dividing by 10 gives
            // milliseconds: 12345 becomes 1234 ms.
            return fbDateTimeText(QDate(), QTime(int(h), int(mi), int(s), int(f / 10)), FbTemporal::Time);
        }
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP ts = readAt<ISC_TIMESTAMP>(p);
            unsigned y, m, day, h, mi, s, f;
            client_.util->decodeDate(ts.timestamp_date, &y, &m, &day);
            client_.util->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            return fbDateTimeText(QDate(int(y), int(m), int(day)), QTime(int(h), int(mi), int(s), int(f / 10)),
                                  FbTemporal::DateTime);
        }
        case SQL_BLOB: {
            // The whole blob is read into memory and decoded with the connection's codec, whatever
            // its subtype.
            const QByteArray bytes = readBlob(readAt<ISC_QUAD>(p));
            return codec_.decode(bytes.constData(), bytes.size());
        }
        default: return QString();
        }
    }

    QByteArray readBlob(ISC_QUAD id)
    {
        IBlob* blob = attachment_->openBlob(&status_, transaction_, &id, 0, nullptr);
        status_.check();
        QByteArray bytes;
        char chunk[16384];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means the chunk held only part of a segment, and reading goes on. Any
            // other result, the end of the data or an error, stops the loop.
            const int r = blob->getSegment(&status_, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                bytes.append(chunk, got);
            else
                break;
        }
        // After an error the blob is released, not closed, and check() raises the server's
        // message.
        if (status_.operator&()->getState() & IStatus::STATE_ERRORS) {
            blob->release();
            status_.check();
        }
        blob->close(&status_);
        if ((&status_)->getState() & IStatus::STATE_ERRORS)
            blob->release();
        status_.check();
        return bytes;
    }

    Client& client_;
    IAttachment* attachment_;
    ITransaction* transaction_;
    const FbCodec& codec_;
    int dialect_;
    Status status_;
    IStatement* statement_ = nullptr;
    IMessageMetadata* outMeta_ = nullptr;
    IMessageMetadata* inMeta_ = nullptr;
    IResultSet* cursor_ = nullptr;
    std::vector<ColumnInfo> columns_;
    QStringList names_;
    std::vector<unsigned char> buffer_;
    std::vector<unsigned char> inBuffer_;
    bool singleton_ = false;
    QHash<ISC_DATE, QString> dateTexts_;
};

// The connection parameters, as a database parameter block.
std::vector<unsigned char> buildDpb(Client& client, const FbSettings& settings, const FbCodec& codec, bool create)
{
    Status status(client, codec);
    IXpbBuilder* dpb = client.util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    status.check();
    // Strings are encoded with the connection's codec, so a user name or password the character
    // set cannot carry raises FbError before any connection is tried.
    auto add = [&](unsigned char tag, const QString& value) {
        dpb->insertString(&status, tag, codec.encode(value).constData());
    };
    add(isc_dpb_user_name, settings.user);
    add(isc_dpb_password, settings.password);
    if (!settings.role.isEmpty())
        add(isc_dpb_sql_role_name, settings.role);
    add(isc_dpb_lc_ctype, settings.charset);
    dpb->insertInt(&status, isc_dpb_sql_dialect, settings.sqlDialect);
    // Only a new database gets the default character set and the 8192-byte page size.
    if (create) {
        add(isc_dpb_set_db_charset, settings.charset);
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
    }
    const unsigned char* buffer = dpb->getBuffer(&status);
    const unsigned length = dpb->getBufferLength(&status);
    // The parameter block is copied out before dispose(), because the builder owns its buffer.
    std::vector<unsigned char> result(buffer, buffer + length);
    dpb->dispose();
    status.check();
    return result;
}

// Read-write, read-committed record-version transactions. With nowait, a statement that meets a
// conflicting lock fails at once instead of waiting.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_nowait};

} // namespace

FbDatabase::FbDatabase() : d_(std::make_unique<Impl>()) {}

FbDatabase::~FbDatabase()
{
    // Errors while disconnecting in the destructor are dropped.
    try {
        disconnect();
    } catch (...) {
    }
}

namespace {

// The embedded engine's own installation: the folder with its plugins, messages and configuration.
QString systemFirebirdRoot()
{
    // The first candidate whose plugins folder holds the engine library wins. When none does, the
    // result is empty, and FIREBIRD is then left unset.
    static const char* const candidates[] = {"/usr/lib/x86_64-linux-gnu/firebird/3.0",
                                             "/usr/lib/aarch64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0",
                                             "/usr/lib64/firebird/3.0", "/opt/firebird"};
    for (const char* c : candidates) {
        const QString root = QString::fromLatin1(c);
        if (QFileInfo(root + QStringLiteral("/plugins/libEngine12.so")).isFile())
            return root;
    }
    return QString();
}

// The folder for our engine configuration: in the user's cache folder (a place where libraries may be
// loaded from, unlike some temporary folders), else in the private runtime folder.
QString engineRootFolder(QString* error)
{
    // Only absolute cache paths are used. mkdir results are not checked: Dir_IsPrivate decides
    // whether the folders can be used.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (cache.isEmpty() && !home.isEmpty())
        cache = home + QStringLiteral("/.cache");
    if (!cache.isEmpty() && cache.startsWith(u'/')) {
        QDir().mkpath(cache);
        const QString base = cache + QStringLiteral("/ormivex");
        const QString root = base + QStringLiteral("/firebird-root");
        ::mkdir(QFile::encodeName(base).constData(), 0700);
        ::mkdir(QFile::encodeName(root).constData(), 0700);
        if (Dir_IsPrivate(base) && Dir_IsPrivate(root))
            return root + u'/';
    }
    return Dir_PrivateRuntime(QStringLiteral("firebird-root"), error);
}

// Our own configuration folder for the engine: the installation's files by links, and a firebird.conf
// that takes the installation's settings and runs the embedded engine in classic mode, so that several
// processes (the desktop program, runners) share one database file. The system's files stay untouched.
// The character-set library is copied: the engine loads it from "intl" under the configuration folder
// and refuses a linked one.
QString makeEngineRoot(const QString& systemRoot, QString* error)
{
    const QString folder = engineRootFolder(error);
    if (folder.isEmpty())
        return QString();
    const auto failed = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("Cannot prepare %1: %2").arg(folder, what);
        return QString();
    };
    const QDir sys(systemRoot);
    // Every entry of the installation except firebird.conf and intl gets a link of the same name.
    for (const QString& name : sys.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (name == u"firebird.conf" || name == u"intl")
            continue;
        const QByteArray link = QFile::encodeName(folder + name);
        const QByteArray target = QFile::encodeName(sys.filePath(name));
        char current[4096];
        // A link that already points at the right target is left alone.
        const ssize_t n = ::readlink(link.constData(), current, sizeof current - 1);
        if (n >= 0 && QByteArray(current, n) == target)
            continue;
        // Other processes may be starting the engine from this folder: a link is added, or replaced by a
        // rename, never removed first.
        bool ok = ::symlink(target.constData(), link.constData()) == 0 || errno == EEXIST;
        if (ok && n >= 0) {
            const QByteArray temp = link + ".new" + QByteArray::number(::getpid());
            ::unlink(temp.constData());
            ok = ::symlink(target.constData(), temp.constData()) == 0
                 && ::rename(temp.constData(), link.constData()) == 0;
        }
        if (!ok)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QString intl = folder + QStringLiteral("intl");
    ::mkdir(QFile::encodeName(intl).constData(), 0700);
    const QFileInfo systemIntl(sys.filePath(QStringLiteral("intl/libfbintl.so")));
    const QFileInfo ourIntl(intl + QStringLiteral("/libfbintl.so"));
    // The character-set library is copied again when our copy is missing, differs in size or is
    // older.
    if (systemIntl.isFile()
        && (!ourIntl.isFile() || ourIntl.size() != systemIntl.size()
            || ourIntl.lastModified() < systemIntl.lastModified())) {
        QFile in(systemIntl.filePath());
        QString why;
        if (!in.open(QIODevice::ReadOnly) || !writeFileAtomically(ourIntl.filePath(), in.readAll(), &why))
            return failed(why.isEmpty() ? in.errorString() : why);
    }
    const QByteArray conf =
        "# Written by Ormivex: the installation's settings, and the embedded engine in classic mode\n"
        "# so that several processes share a database file.\n"
        "include "
        + QFile::encodeName(sys.filePath(QStringLiteral("firebird.conf")))
        + "\n"
          "ServerMode = Classic\n";
    QFile current(folder + QStringLiteral("firebird.conf"));
    // The configuration is rewritten only when its content differs, so a file other processes may
    // be reading is not replaced needlessly.
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != conf) {
        QString why;
        if (!writeFileAtomically(folder + QStringLiteral("firebird.conf"), conf, &why))
            return failed(why);
    }
    return folder;
}

// Why the environment could not be prepared; empty when it was.
QString& environmentError()
{
    // Set inside the once-only preparation and read on every later call.
    static QString error;
    return error;
}

} // namespace

void FbDatabase::prepareEnvironment()
{
    static std::once_flag once;
    // The preparation runs once per process. A failure is stored, and every later call raises the
    // same error without retrying.
    std::call_once(once, [] {
        QString& error = environmentError();
        // The engine's configuration: ours, unless the user names one.
        const char* root = std::getenv("FIREBIRD");
        // A FIREBIRD value set by the user is kept. Without a system installation, FIREBIRD stays
        // unset and only the lock folder is handled.
        if (!root || !*root) {
            const QString systemRoot = systemFirebirdRoot();
            if (!systemRoot.isEmpty()) {
                const QString ours = makeEngineRoot(systemRoot, &error);
                if (ours.isEmpty())
                    return;
                ::setenv("FIREBIRD", QFile::encodeName(ours).constData(), 1);
            }
        }
        const char* lock = std::getenv("FIREBIRD_LOCK");
        if (lock && *lock)
            return;
        // The engine keeps its lock files in one shared folder; another user's folder there cannot be
        // used, so this user gets a private one, verified (owner, mode, not a link) or made safely.
        const char* shared = "/tmp/firebird";
        struct stat st;
        // A private lock folder is made only when the shared one exists and this process cannot
        // read, write and enter it.
        if (::stat(shared, &st) != 0 || ::access(shared, R_OK | W_OK | X_OK) == 0)
            return;
        const QString folder = Dir_PrivateRuntime(QStringLiteral("firebird"), &error);
        if (folder.isEmpty())
            return;
        ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 1);
    });
    if (!environmentError().isEmpty())
        throw FbError(environmentError());
}

QString FbDatabase::connectionName() const
{
    // Example: databaseName and programFile both "/p/ORMIVEX.FDB", setting "srv:/db/x.fdb",
    // connects to "srv:/db/x.fdb". Once databaseName names another file, that file is opened.
    if (!settings_.databaseSetting.isEmpty() && !settings_.programFile.isEmpty()
        && settings_.databaseName == settings_.programFile)
        return settings_.databaseSetting;
    return settings_.databaseName;
}

bool FbDatabase::connected() const
{
    return d_->attachment != nullptr;
}

void FbDatabase::setConnected(bool value)
{
    if (value)
        connect();
    else
        disconnect();
}

void FbDatabase::connect()
{
    // Connecting again while attached does nothing.
    if (d_->attachment)
        return;
    Client& client = loadClient(settings_.libraryName);
    d_->client = &client;
    // The codec is set before the parameter block is built, because the block's strings are
    // encoded with it. The upper-cased charset name appears in encoding errors.
    d_->codec.setName(codecName(settings_.charset));
    d_->codec.charset = settings_.charset.trimmed().toUpper();
    const std::vector<unsigned char> dpb = buildDpb(client, settings_, d_->codec, false);
    Status status(client, d_->codec);
    const QByteArray file = QFile::encodeName(connectionName());
    IAttachment* att = client.provider->attachDatabase(&status, file.constData(), unsigned(dpb.size()), dpb.data());
    status.check();
    // The attachment is stored only after the attach succeeds, so a failed connect leaves
    // connected() false.
    d_->attachment = att;
}

void FbDatabase::disconnect()
{
    if (!d_->attachment)
        return;
    // The open result set's cursor lives in the default transaction, so it is closed before that
    // transaction ends.
    if (d_->resultSet)
        d_->resultSet->dropCursor();
    Status status(*d_->client, d_->codec);
    if (d_->transaction) {
        // Every change is committed by its statement, so what is left open holds only reads.
        d_->transaction->commit(&status);
        // A commit that fails is rolled back. A rollback that fails releases the transaction.
        // Either way, no error leaves disconnect() from here.
        if ((&status)->getState() & IStatus::STATE_ERRORS) {
            (&status)->init();
            d_->transaction->rollback(&status);
            if ((&status)->getState() & IStatus::STATE_ERRORS)
                d_->transaction->release();
            (&status)->init();
        }
        d_->transaction = nullptr;
    }
    IAttachment* att = d_->attachment;
    // The attachment is cleared before detaching, so even a failed detach leaves the object
    // disconnected.
    d_->attachment = nullptr;
    att->detach(&status);
    if ((&status)->getState() & IStatus::STATE_ERRORS)
        att->release();
}

bool FbDatabase::transactionActive() const
{
    return d_->transaction != nullptr;
}

void FbDatabase::startTransaction()
{
    // Starting a transaction when one is already open does nothing.
    if (d_->transaction)
        return;
    if (!d_->attachment)
        throw FbError(QStringLiteral("Database not connected"));
    Status status(*d_->client, d_->codec);
    d_->transaction = d_->attachment->startTransaction(&status, sizeof kTpb, kTpb);
    status.check();
}

void FbDatabase::commit()
{
    if (!d_->transaction)
        return;
    // The result set's cursor is dropped before the commit ends the transaction it reads in.
    if (d_->resultSet)
        d_->resultSet->dropCursor();
    Status status(*d_->client, d_->codec);
    d_->transaction->commit(&status);
    if ((&status)->getState() & IStatus::STATE_ERRORS) {
        // A commit that fails (a unique index over duplicates, say) leaves the transaction open with the
        // work that failed; it is rolled back, so no later call can commit it.
        QString message;
        try {
            // The server's message is taken first, because dropTransaction() reuses nothing of
            // this status.
            status.check();
        } catch (const FbError& e) {
            message = e.message();
        }
        dropTransaction();
        throw FbError(message);
    }
    d_->transaction = nullptr;
}

void FbDatabase::rollback()
{
    rollBackOpen(true);
}

void FbDatabase::dropTransaction()
{
    // A rollback that never raises: used on error paths, where the first error is the one to
    // report.
    rollBackOpen(false);
}

void FbDatabase::rollBackOpen(bool raise)
{
    if (!d_->transaction)
        return;
    if (d_->resultSet)
        d_->resultSet->dropCursor();
    Status status(*d_->client, d_->codec);
    d_->transaction->rollback(&status);
    // A transaction the server could not roll back is let go all the same: it must not stay current.
    const bool failed = (&status)->getState() & IStatus::STATE_ERRORS;
    // release() drops the transaction object after a failed rollback.
    if (failed)
        d_->transaction->release();
    d_->transaction = nullptr;
    if (failed && raise)
        status.check();
}

FbResult FbDatabase::run(const QStringList& lines, bool autoCommit, Fetch fetch)
{
    if (!d_->attachment)
        throw FbError(QStringLiteral("Database not connected"));
    // Opens the default transaction if none is open. Statements run through here all share it.
    startTransaction();
    FbResult result;
    try {
        Statement st(*d_->client, d_->attachment, d_->transaction, d_->codec, settings_.sqlDialect);
        if (trace_)
            trace_(lines);
        st.prepare(lines.join(u'\n'));
        // A script's own COMMIT or ROLLBACK ends the connection's transaction the way the connection does.
        const unsigned type = st.type();
        if (type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback) {
            if (type == isc_info_sql_stmt_commit)
                commit();
            else
                rollback();
            return result;
        }
        st.execute();
        result.columns = st.names();
        if (st.returnsRows()) {
            while (st.fetch()) {
                result.rows.push_back(st.row());
                // With Fetch::FirstRow, reading stops after one row. The Statement's destructor
                // closes the cursor when the try block ends.
                if (fetch == Fetch::FirstRow)
                    break;
            }
        }
        // The affected-record count is read after the rows are fetched.
        result.rowsAffected = st.rowsAffected();
    } catch (const FbError&) {
        // A failed statement leaves nothing behind for a later call to commit.
        if (autoCommit)
            dropTransaction();
        throw;
    }
    // Without autoCommit, the transaction stays open for the caller to commit or roll back.
    if (autoCommit)
        commit();
    return result;
}

// Hands each row to the callbacks without collecting them, and returns the number of rows. It
// never commits: the default transaction stays open. A server error drops it whatever the caller
// wanted.
qint64 FbDatabase::forEachRow(const QStringList& lines, const std::function<void(const QStringList&)>& onColumns,
                              const std::function<void(const QStringList&)>& onRow)
{
    if (!d_->attachment)
        throw FbError(QStringLiteral("Database not connected"));
    startTransaction();
    try {
        Statement st(*d_->client, d_->attachment, d_->transaction, d_->codec, settings_.sqlDialect);
        if (trace_)
            trace_(lines);
        st.prepare(lines.join(u'\n'));
        st.execute();
        if (onColumns)
            onColumns(st.names());
        qint64 count = 0;
        if (st.returnsRows()) {
            while (st.fetch()) {
                ++count;
                if (onRow)
                    onRow(st.row());
            }
        }
        return count;
    } catch (const FbError&) {
        dropTransaction();
        throw;
    }
}

QStringList FbDatabase::catalogue(const QString& sql, const QString* parameter)
{
    if (!d_->attachment)
        throw FbError(QStringLiteral("Database not connected"));
    Client& client = *d_->client;
    Status status(client, d_->codec);
    // The catalogue is read in a transaction of its own, so the default transaction and any open
    // result set are left untouched.
    ITransaction* tra = d_->attachment->startTransaction(&status, sizeof kTpb, kTpb);
    status.check();
    QStringList names;
    try {
        Statement st(client, d_->attachment, tra, d_->codec, settings_.sqlDialect);
        if (trace_)
            trace_(QStringList{sql});
        QString text = sql;
        // With a parameter, the first and every other ":TN" in the text becomes "?", and the
        // trimmed table name is bound to it.
        if (parameter)
            text.replace(QStringLiteral(":TN"), QStringLiteral("?"));
        st.prepare(text);
        if (parameter)
            st.bindText(*parameter);
        st.execute();
        while (st.fetch()) {
            QString name = st.row().value(0);
            // Trailing spaces are stripped, because catalogue names come back padded to the
            // column's fixed width.
            while (name.endsWith(u' '))
                name.chop(1);
            names << name;
        }
    } catch (...) {
        // Any error, including one from text encoding, rolls back the private transaction. If the
        // rollback fails, the transaction is released.
        tra->rollback(&status);
        if ((&status)->getState() & IStatus::STATE_ERRORS)
            tra->release();
        throw;
    }
    tra->commit(&status);
    status.check();
    return names;
}

void FbDatabase::createDatabase(const FbSettings& settings)
{
    // Uses the given settings, not the object's own. The new database is detached at once, so
    // connect() has to follow.
    Client& client = loadClient(settings.libraryName);
    FbCodec codec(codecName(settings.charset));
    codec.charset = settings.charset.trimmed().toUpper();
    const std::vector<unsigned char> dpb = buildDpb(client, settings, codec, true);
    Status status(client, codec);
    const QByteArray file = QFile::encodeName(settings.databaseName);
    IAttachment* att = client.provider->createDatabase(&status, file.constData(), unsigned(dpb.size()), dpb.data());
    status.check();
    att->detach(&status);
    if ((&status)->getState() & IStatus::STATE_ERRORS)
        att->release();
    status.check();
}

struct FbResultSet::Cursor {
    // The Statement keeps the cursor and the output buffer that later fetches use.
    std::unique_ptr<Statement> statement;
};

FbResultSet::FbResultSet() = default;

FbResultSet::~FbResultSet()
{
    try {
        close();
    } catch (...) {
    }
}

void FbResultSet::open(FbDatabase& database, const QStringList& lines, int firstRows)
{
    // Closing the previous set first commits its reads, so the new statement starts in a fresh
    // default transaction.
    close();
    if (!database.d_->attachment)
        throw FbError(QStringLiteral("Database not connected"));
    database.startTransaction();
    FbDatabase::Impl& d = *database.d_;
    auto cursor = std::make_unique<Cursor>();
    try {
        cursor->statement =
            std::make_unique<Statement>(*d.client, d.attachment, d.transaction, d.codec, database.settings_.sqlDialect);
        if (database.trace_)
            database.trace_(lines);
        Statement& st = *cursor->statement;
        st.prepare(lines.join(u'\n'));
        // Only statements with output columns can open here. Anything else raises and drops the
        // transaction.
        if (!st.returnsRows())
            throw FbError(QStringLiteral("The statement returns no rows: only queries open here"));
        st.execute();
        const std::vector<int> widths = st.displayWidths();
        for (int i = 0; i < st.names().size(); ++i) {
            FbField f;
            f.name = st.names()[i];
            // The label starts as the column alias and can be changed by callers through fields_.
            f.displayLabel = f.name;
            f.displayWidth = widths[size_t(i)];
            fields_.push_back(f);
        }
    } catch (const FbError&) {
        // On failure the set stays closed with no fields. Its statement is destroyed before the
        // transaction is rolled back.
        cursor.reset();
        fields_.clear();
        database.dropTransaction();
        throw;
    }
    cursor_ = std::move(cursor);
    database_ = &database;
    // Registering the set lets commit, rollback and disconnect drop its cursor before they end the
    // transaction.
    d.resultSet = this;
    open_ = true;
    position_ = 0;
    // A negative firstRows loads every row. 0 loads none until next() or fetchMore() is called.
    if (firstRows < 0)
        fetchAll();
    else
        fetchMore(firstRows);
}

bool FbResultSet::allFetched() const
{
    // No cursor means every row has been loaded, or the cursor was dropped by an error or by the
    // transaction ending.
    return !cursor_;
}

int FbResultSet::fetchMore(int count)
{
    int got = 0;
    try {
        while (cursor_ && got < count) {
            if (!cursor_->statement->fetch()) {
                // At the end of the data, finish() commits the default transaction, because the
                // set only read.
                finish();
                break;
            }
            rows_.push_back(cursor_->statement->row());
            ++got;
        }
    } catch (const FbError&) {
        // A fetch that fails ends the set's statement; the rows so far stay.
        FbDatabase* db = database_;
        // database_ is saved before dropCursor() clears it, so the transaction can still be
        // dropped.
        dropCursor();
        if (db)
            db->dropTransaction();
        throw;
    }
    return got;
}

void FbResultSet::fetchAll()
{
    // Loads in blocks of 4096 rows until the cursor is gone.
    while (cursor_)
        fetchMore(4096);
}

void FbResultSet::next()
{
    // Loads 256 more rows once position_ reaches the last loaded row. position_ can go one past
    // the last row: with 3 rows, all loaded, position 2 moves to 3 and stays there.
    if (position_ + 1 >= int(rows_.size()))
        fetchMore(256);
    if (position_ < int(rows_.size()))
        ++position_;
}

void FbResultSet::last()
{
    fetchAll();
    // An empty set leaves the position at 0.
    position_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
}

void FbResultSet::dropCursor()
{
    // The registration is cleared only when it still names this set. Destroying the Statement
    // closes its cursor.
    if (database_ && database_->d_->resultSet == this)
        database_->d_->resultSet = nullptr;
    cursor_.reset();
    database_ = nullptr;
}

void FbResultSet::finish()
{
    FbDatabase* db = database_;
    const bool hadCursor = cursor_ != nullptr;
    dropCursor();
    // Commits only when a cursor was still open, so a second finish() commits nothing.
    if (db && hadCursor)
        db->commit();
}

void FbResultSet::close()
{
    open_ = false;
    fields_.clear();
    rows_.clear();
    position_ = 0;
    // Only reads were done under the set's statement: committing ends them.
    if (cursor_) {
        FbDatabase* db = database_;
        dropCursor();
        // Rows are dropped even when no connection remains. The commit happens only while
        // connected.
        if (db && db->connected())
            db->commit();
    }
}

QString FbResultSet::value(int field) const
{
    return value(position_, field);
}

QString FbResultSet::value(int row, int field) const
{
    // A row or field out of range gives an empty QString. QStringList::value covers the field
    // index.
    if (row < 0 || row >= int(rows_.size()))
        return QString();
    return rows_[size_t(row)].value(field);
}

} // namespace ormivex
