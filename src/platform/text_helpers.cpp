// Text rules shared by the whole system (see text_helpers.h).
#include "platform/text_helpers.h"

#include <algorithm>

#include <QStringList>

namespace ormivex {

namespace {

// Codes 0 to 32 count as blank, so tabs, CR, LF and every other control character are trimmed
// along with the space.
inline bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Reads the whole of s as an integer; false when something is left over or nothing is read.
bool readInteger(const QString& s, qint32& out)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    // An optional sign comes first. It is applied after the digits are read, in both bases.
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Three hexadecimal prefixes are accepted: "$", "0x" or "0X", and a bare "x" or "X". Without
    // the two-character check, "0x1F" would start as decimal and fail at the "x".
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    }
    // A sign or prefix with no digits after it, such as "-", "$" or "0x", is rejected here, and so
    // is the empty text.
    if (i >= n)
        return false;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // The range is tested after each digit, so "$100000000" and "4294967296" fail as soon as
        // they pass 32 bits, before the accumulator can wrap.
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        // Hexadecimal texts give the 32-bit pattern as a signed value: $FFFFFFFF is -1.
        const qint32 v = qint32(quint32(value));
        // Negation is done on the unsigned pattern: "-$1" gives -1, and "-$FFFFFFFF" gives 1
        // (minus -1).
        out = negative ? qint32(0u - quint32(v)) : v;
        return true;
    }
    // Decimal texts keep the signed range. The magnitude may reach 2147483648 only with "-", so
    // "-2147483648" reads and "2147483648" fails.
    if (negative ? value > 2147483648ull : value > 2147483647ull)
        return false;
    out = negative ? qint32(-qint64(value)) : qint32(value);
    return true;
}

// Calls f(start, length) for every word of text.
template <typename F>
void forEachWord(const QString& text, const QString& delimiters, F&& f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Delimiters are skipped, then a word runs to the next delimiter. When f returns false the
    // scan stops, which Text_Word uses to stop at its word.
    while (i < n) {
        while (i < n && delimiters.contains(text[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !delimiters.contains(text[i]))
            ++i;
        if (!f(start, i - start))
            return;
    }
}

} // namespace

QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    // When nothing is trimmed, the argument itself is returned, sharing its data.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString TrimLeft(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

int Text_WordCount(const QString& text, const QString& delimiters, bool trimFirst)
{
    // Trimming matters only for blanks or control characters that are not delimiters. With
    // delimiters "," the text " a , b" gives "a " and " b" when trimmed, and " a " and " b" when
    // not.
    const QString t = trimFirst ? Trim(text) : text;
    int count = 0;
    forEachWord(t, delimiters, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString Text_Word(const QString& text, int n, const QString& delimiters, bool trimFirst)
{
    if (n < 1)
        return QString();
    const QString t = trimFirst ? Trim(text) : text;
    QString result;
    int index = 0;
    // index counts the words seen and the callback stops at the n-th. Example: "a,b,c" with n = 2
    // goes on past "a" and then takes "b". An n beyond the count leaves result empty.
    forEachWord(t, delimiters, [&](qsizetype start, qsizetype length) {
        if (++index < n)
            return true;
        result = t.mid(start, length);
        return false;
    });
    return result;
}

QStringList Text_Words(const QString& text, const QString& delimiters, bool trimFirst)
{
    const QString t = trimFirst ? Trim(text) : text;
    QStringList words;
    forEachWord(t, delimiters, [&](qsizetype start, qsizetype length) {
        words.append(t.mid(start, length));
        return true;
    });
    return words;
}

bool Text_IsInteger(const QString& text)
{
    const QString t = Trim(text);
    // A text containing "." or "," is never an integer, so "1.0" and "1,5" fail here.
    if (t.isEmpty() || t.contains(u'.') || t.contains(u','))
        return false;
    qint32 v;
    return readInteger(t, v);
}

bool Text_IsNumber(const QString& text)
{
    const QString t = Trim(text);
    const qsizetype n = t.size();
    qsizetype i = 0;
    // digits() moves i over a run of decimal digits and returns how many it passed, so each part
    // can demand at least one digit.
    auto digits = [&]() {
        const qsizetype start = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // ".5" and "1." fail, while "+3.25E-2" passes. Trailing text such as "1e5x" fails at the final
    // i == n test.
    if (digits() == 0)
        return false;
    if (i < n && t[i] == u'.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

int Text_ToIntDef(const QString& text, int def)
{
    qint32 v;
    // Any text readInteger rejects yields def, including an empty, out-of-range or fractional one.
    return readInteger(Trim(text), v) ? v : def;
}

bool Text_ToBool(const QString& text, bool def)
{
    const QString t = Trim(text);
    if (t.isEmpty())
        return def;
    static const QStringList yes = {QStringLiteral("Y"),     QStringLiteral("YES"), QStringLiteral("YE"),
                                    QStringLiteral("Д"),     QStringLiteral("ДА"),  QStringLiteral("TRUE"),
                                    QStringLiteral("ИСТИНА")};
    // The comparison uses the upper-cased text, so "да", "Yes" and "true" all match the upper-case
    // list.
    if (yes.contains(t.toUpper()))
        return true;
    // Any other text is true only as a positive integer: "2" and "$10" give true, while "0", "-1"
    // and "abc" give false.
    return Text_ToIntDef(t, 0) > 0;
}

QString Bool_ToText(bool value, int style)
{
    switch (style) {
    case 0: return value ? QStringLiteral("1") : QStringLiteral("0");
    case 1: return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 2: return value ? QStringLiteral("YES") : QStringLiteral("NOT");
    case 3: return value ? QStringLiteral("YES") : QStringLiteral("NO");
    default: return value ? QStringLiteral("ДА") : QStringLiteral("НЕТ");
    }
}

QString Text_TrimCharsLeft(const QString& chars, const QString& text)
{
    if (text.isEmpty() || chars.isEmpty())
        return text;
    qsizetype b = 0;
    while (b < text.size() && chars.contains(text[b]))
        ++b;
    return text.mid(b);
}

QString Text_TrimCharsRight(const QString& chars, const QString& text)
{
    if (text.isEmpty() || chars.isEmpty())
        return text;
    qsizetype e = text.size();
    while (e > 0 && chars.contains(text[e - 1]))
        --e;
    return text.left(e);
}

QString Text_TrimChars(const QString& chars, const QString& text)
{
    // Example: chars "x" and text "xxax" become "ax" on the left, then "a".
    return Text_TrimCharsRight(chars, Text_TrimCharsLeft(chars, text));
}

QString UpperCaseAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        // Only a to z change; letters outside ASCII, such as Cyrillic ones, are kept as they are.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

namespace {

// The upper case of a character of the ASCII and basic Cyrillic ranges (the letters of names), or 0 for a
// character outside them.
char16_t upperNameChar(char16_t c)
{
    // In 0x400 to 0x45F, the range 0x430 to 0x44F drops 0x20, the range 0x450 to 0x45F drops 0x50
    // onto 0x400 to 0x40F, and 0x400 to 0x42F is returned unchanged.
    if (c < 128)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    if (c >= 0x400 && c < 0x460) {
        if (c >= 0x430 && c < 0x450)
            return char16_t(c - 0x20);
        return c >= 0x450 ? char16_t(c - 0x50) : c;
    }
    return 0;
}

} // namespace

QString UpperCaseName(const QString& s)
{
    const qsizetype n = s.size();
    const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype firstChange = -1;
    for (qsizetype i = 0; i < n; ++i) {
        // Any character outside both ranges hands the whole text to toUpper. The scan also records
        // the first position whose character changes.
        const char16_t u = upperNameChar(d[i]);
        if (u == 0)
            return s.toUpper();
        if (firstChange < 0 && u != d[i])
            firstChange = i;
    }
    if (firstChange < 0)
        return s;
    // The unchanged prefix is copied as it is; only characters from firstChange onward are mapped
    // again.
    QString r(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(r.data());
    std::copy(d, d + firstChange, out);
    for (qsizetype i = firstChange; i < n; ++i)
        out[i] = upperNameChar(d[i]);
    return r;
}

} // namespace ormivex
