#include "library/translit.h"

#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_codec.h"

#include <QByteArray>
#include <QHash>

namespace ormivex {

namespace {

const QHash<QChar, QString>& translitTable()
{
    static const QHash<QChar, QString> table = [] {
        const QString lower = QStringLiteral(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
        const char* latin[] = {"a", "b", "v", "g", "d", "e", "e", "g",  "z",  "i",  "ij", "k", "l", "m", "n", "o", "p",
                               "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sh", "`",  "y", "",  "e", "u", "ja"};
        QHash<QChar, QString> t;
        for (qsizetype i = 0; i < lower.size(); ++i) {
            const QString l = QString::fromLatin1(latin[i]);
            t.insert(lower[i], l);
            t.insert(lower[i].toUpper(), l.toUpper());
        }
        t.insert(QChar(0x2116), QStringLiteral("N"));
        return t;
    }();
    return table;
}

int hexValue(uint c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QString bytesToText(const QByteArray& bytes)
{
    return decodeText(bytes, isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1251);
}

} // namespace

QString cyrToLat(const QString& text)
{
    const auto& table = translitTable();
    QString result;
    result.reserve(text.size() + text.size() / 4);
    for (QChar c : text) {
        const auto it = table.constFind(c);
        if (it == table.cend())
            result += c;
        else
            result += *it;
    }
    return result;
}

QString urlEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    for (const char ch : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_') {
            result += QChar(b);
        } else if (b == ' ') {
            result += u'+';
        } else {
            result += u'%';
            result += QChar(hex[b >> 4]);
            result += QChar(hex[b & 15]);
        }
    }
    return result;
}

QString urlDecode(const QString& text)
{
    // Work on characters (code points): "%" takes the two characters after it, whatever they are, so a
    // non-ASCII character after "%" is consumed whole. Only the bytes that "%" codes (and "+") are turned
    // into text as UTF-8 or Windows-1251, run by run; every other character comes back as it stands.
    const QList<uint> chars = text.toUcs4();
    QString out;
    out.reserve(text.size());
    QByteArray run;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += bytesToText(run);
        run.clear();
    };
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const uint c = chars[i];
        if (c == '+') {
            run += ' ';
        } else if (c == '%' && i + 2 < chars.size()) {
            const int hi = hexValue(chars[i + 1]);
            const int lo = hexValue(chars[i + 2]);
            run += (hi < 0 || lo < 0) ? '\0' : static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            // Includes a "%" with fewer than two characters after it, which is kept as it stands.
            flush();
            const char32_t cp = c;
            out += QString::fromUcs4(&cp, 1);
        }
    }
    flush();
    return out;
}

// Rows of the host function table; the text arguments are taken as they stand.
void registerTranslitFunctions(FunctionTable& table)
{
    table.addAliases(
        QStringLiteral("function"), QStringLiteral("string"), QStringLiteral("Sx:string"),
        QString::fromUtf16(u"Строка_КириллицаВЛатиницу;String_CyrToLat"),
        [](CallContext& c) { c.setResult(cyrToLat(c.rawText(0))); }, Pump::Yes);
    table.addDeclarations({QStringLiteral("function Url_Encode(Str: string): string;")},
                          [](CallContext& c) { c.setResult(urlEncode(c.rawText(0))); });
    table.addDeclarations({QStringLiteral("function Url_Decode(Str: string): string;")},
                          [](CallContext& c) { c.setResult(urlDecode(c.rawText(0))); });
}

} // namespace ormivex
