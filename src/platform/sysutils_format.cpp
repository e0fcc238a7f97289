// Number texts of the platform. Digits follow the reference runtime: a double is first written as a
// decimal text of 15 significant digits (FloatToStr, FloatToStrF) or 17 (FormatFloat), and that text is
// then rounded half up to the digits asked for; Format receives its floats as extended values, which are
// rounded once, half up, from the exact value (at most 18 significant digits). That is why
// FloatToStrF(1.005, ffFixed, 15, 2) is "1.01" while FormatFloat('0.00', 1.005) and Format('%.2f', [1.005])
// are "1.00".
#include "platform/sysutils_format.h"

#include <cmath>
#include <cstdio>
#include <QStringList>

namespace ormivex {

namespace {

// A finite value as decimal digits: value = 0.d1d2d3... * 10^(exponent + 1), i.e. d1 is the digit of 10^exponent.
struct Digits {
    // ASCII digits, most significant first. Trailing zeros are stripped by makeDigits and
    // roundToSignificant, so the size is the count of significant digits. For example, 1234.5 is
    // "12345" with exponent 3.
    QByteArray digits; // no leading zeros; empty for zero
    int exponent = 0;
    bool negative = false;
    // Caps the significant digits that roundToDecimals keeps. floatToStrF passes 15 for doubles
    // and 18 for extended values; FormatFloat passes 17.
    int cap = 17; // significant digits the source type carries
};

// The magnitude is printed with "%.*e" at sourcePrecision - 1 decimals, which gives
// sourcePrecision significant digits rounded by the C library. The digits before 'e' are then
// collected and the exponent is parsed. For example, 0.1 at 15 digits prints
// "1.00000000000000e-01", giving digits "1" and exponent -1.
Digits makeDigits(double value, int sourcePrecision)
{
    Digits d;
    // signbit is used so that -0.0 is also marked negative, even though its digits stay empty.
    d.negative = std::signbit(value);
    d.cap = sourcePrecision;
    // An extended source is rounded once, from the exact value, to the digits asked for.
    if (sourcePrecision == 18)
        sourcePrecision = 40;
    // Zero keeps empty digits and exponent 0.
    if (value == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sourcePrecision - 1, std::fabs(value));
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Keeps `count` significant digits, rounding half up; count may be 0 or negative (all digits drop).
void roundToSignificant(Digits& d, int count)
{
    // Nothing to do when the digits already fit. A negative count clears everything. A count of 0
    // still rounds on the first digit: 0.6 (digits "6") becomes "1" with the exponent raised by
    // one.
    if (d.digits.size() <= count)
        return;
    if (count < 0) {
        d.digits.clear();
        return;
    }
    // Rounds half up on the first dropped digit of the decimal text, not on the binary value.
    const bool up = d.digits.at(count) >= '5';
    d.digits.truncate(count);
    if (up) {
        int i = count - 1;
        // The carry turns trailing nines into zeros. For example, "1996" kept to 3 digits becomes
        // "200", then "2". When every digit is 9 ("999" kept to 2), the result is "1" with the
        // exponent raised by one, so 999 becomes 1000.
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            d.exponent += 1;
        } else {
            d.digits[i] = char(d.digits.at(i) + 1);
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
}

// Rounds to `decimals` digits after the decimal point.
void roundToDecimals(Digits& d, int decimals)
{
    if (d.digits.isEmpty())
        return;
    // The significant digits kept are the integer digits (exponent + 1) plus the decimals, capped
    // at cap. For example, 12.345 (digits "12345", exponent 1) at 1 decimal keeps 3 digits and
    // gives 12.3. At 2 decimals 1e20 would need 23 digits, but only cap digits are kept.
    roundToSignificant(d, std::min(d.exponent + 1 + decimals, d.cap));
}

char digitAt(const Digits& d, int power)
{
    // Positions outside the stored digits read as '0'. This gives the leading zeros of fractions
    // and the trailing zeros of large integers. For example, with digits "12" and exponent 3
    // (1200), power 1 gives '0'.
    const int index = d.exponent - power;
    return index >= 0 && index < d.digits.size() ? d.digits.at(index) : '0';
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
}

// Integer part with optional thousand separators.
QString integerPart(const Digits& d, QChar thousand)
{
    QString s;
    // At least the units digit is written, so 0.5 starts with "0". A separator follows each digit
    // whose power is a positive multiple of 3: 1234567 gives "1 234 567".
    const int top = std::max(d.exponent, 0);
    for (int power = top; power >= 0; --power) {
        s += QChar(digitAt(d, power));
        if (!thousand.isNull() && power > 0 && power % 3 == 0)
            s += thousand;
    }
    return s;
}

QString fractionPart(const Digits& d, int decimals)
{
    QString s;
    for (int power = -1; power >= -decimals; --power)
        s += QChar(digitAt(d, power));
    return s;
}

QString fixedText(Digits d, int decimals, QChar decimalSep, QChar thousand)
{
    // Rounding comes first so that the integer part sees any carry: 9.96 at 1 decimal gives
    // "10.0".
    roundToDecimals(d, decimals);
    QString s = integerPart(d, thousand);
    if (decimals > 0)
        s += decimalSep + fractionPart(d, decimals);
    // The sign is written only while a non-zero digit remains, so -0.004 at 2 decimals gives
    // "0.00".
    if (d.negative && !d.digits.isEmpty())
        s.prepend(u'-');
    return s;
}

QString exponentText(int exponent, int minDigits, bool plusSign)
{
    // The magnitude is padded before the sign is added: exponent -5 with 3 digits gives "-005".
    QString s = QString::number(std::abs(exponent));
    while (s.size() < minDigits)
        s.prepend(u'0');
    if (exponent < 0)
        s.prepend(u'-');
    else if (plusSign)
        s.prepend(u'+');
    return s;
}

QString generalText(Digits d, int precision, QChar decimalSep)
{
    // If rounding leaves nothing, the result is "0" with no sign, so further on the digits are
    // never empty.
    roundToSignificant(d, precision);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString s;
    // The scientific form is used when the exponent reaches the precision or falls below -5. For
    // example, at precision 15, 1e15 gives "1E15", 0.00001 (exponent -5) stays "0.00001", and 1e-6
    // gives "1E-6". Trailing zeros are never written.
    if (d.exponent >= precision || d.exponent < -5) {
        s = QChar(d.digits.at(0));
        if (d.digits.size() > 1)
            s += decimalSep + QString::fromLatin1(d.digits.mid(1));
        s += u'E' + exponentText(d.exponent, 0, false);
    } else {
        s = integerPart(d, QChar());
        // The decimals are the digits beyond the integer part: 1.25 (digits "125", exponent 0) has
        // 2.
        const int decimals = int(d.digits.size()) - d.exponent - 1;
        if (decimals > 0)
            s += decimalSep + fractionPart(d, decimals);
    }
    if (d.negative)
        s.prepend(u'-');
    return s;
}

QString exponentFormText(Digits d, int precision, int digits, QChar decimalSep)
{
    roundToSignificant(d, precision);
    // A value that is zero after rounding is given exponent 0, so every digit read below is '0'
    // and the exponent part is "E+" followed by zeros.
    if (d.digits.isEmpty())
        d.exponent = 0;
    // Exactly `precision` digits are written, padded with zeros, and the exponent always carries a
    // sign: 1.5 at precision 3 with 3 exponent digits gives "1.50E+000".
    QString s = QChar(digitAt(d, d.exponent));
    if (precision > 1) {
        s += decimalSep;
        for (int i = 1; i < precision; ++i)
            s += QChar(digitAt(d, d.exponent - i));
    }
    // The reference omits a zero exponent entirely when no exponent digits are asked for.
    if (!(d.exponent == 0 && digits == 0))
        s += u'E' + exponentText(d.exponent, digits, true);
    if (d.negative && !d.digits.isEmpty())
        s.prepend(u'-');
    return s;
}

QString floatToStrF(double value, FloatFormat format, int precision, int digits, const FormatSettings& settings,
                    int sourcePrecision)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Precision is clamped to 1..15 for doubles and to 1..18 for extended values. The fixed forms
    // clamp their decimals to 0..18 below.
    precision = std::clamp(precision, 1, sourcePrecision == 17 ? 15 : 18);
    // A double is first written with 15 significant digits, the precision the reference gives it here.
    const Digits d = makeDigits(value, sourcePrecision == 17 ? 15 : sourcePrecision);
    switch (format) {
    case FloatFormat::General: return generalText(d, precision, settings.decimalSeparator);
    case FloatFormat::Exponent: return exponentFormText(d, precision, digits, settings.decimalSeparator);
    case FloatFormat::Fixed: return fixedText(d, std::clamp(digits, 0, 18), settings.decimalSeparator, QChar());
    case FloatFormat::Number:
        return fixedText(d, std::clamp(digits, 0, 18), settings.decimalSeparator, settings.thousandSeparator);
    case FloatFormat::Currency:
        return fixedText(d, std::clamp(digits, 0, 18), settings.decimalSeparator, settings.thousandSeparator);
    }
    return {};
}

// --- FormatFloat ---

QStringList splitSections(const QString& format)
{
    // Splits at ';' outside quotes. The quotes stay in the section text so that formatSection can
    // copy the quoted literals out. For example, "0;'a;b'0" gives "0" and "'a;b'0".
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// What a section asks for, found in one pass before the value is written.
struct SectionLayout {
    int intPlaceholders = 0;
    // Integer digits are forced from this placeholder on: "#0" gives 1, so 0.5 writes "0" before
    // the point.
    int firstIntZero = -1; // index among the integer placeholders of the first '0'
    int decPlaceholders = 0;
    // For "0.0#" this is 1, while decPlaceholders is 2.
    int lastDecZero = 0; // number of decimals up to and including the last '0'
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
};

// An exponent part is E or e, then + or -, then at least one 0.
bool exponentAt(const QString& s, qsizetype i)
{
    // An exponent needs a sign and then a '0'. In "E0" the E is literal text and the 0 is a
    // placeholder.
    return (s[i] == u'E' || s[i] == u'e') && i + 2 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')
           && s[i + 2] == u'0';
}

SectionLayout scanSection(const QString& s)
{
    SectionLayout l;
    bool afterPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Quoted text holds no placeholders. An unterminated quote runs to the end of the section.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = s.indexOf(c, i + 1);
            i = end < 0 ? s.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++l.decPlaceholders;
                if (c == u'0')
                    l.lastDecZero = l.decPlaceholders;
            } else {
                if (c == u'0' && l.firstIntZero < 0)
                    l.firstIntZero = l.intPlaceholders;
                ++l.intPlaceholders;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            l.thousands = true;
        } else if (!l.scientific && exponentAt(s, i)) {
            l.scientific = true;
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++l.expDigits;
                ++i;
            }
            --i;
        }
    }
    return l;
}

QString formatSection(const QString& section, double value, bool withSign, const FormatSettings& settings)
{
    const SectionLayout l = scanSection(section);
    Digits d = makeDigits(value, 17);
    int exponent = 0;
    if (l.scientific) {
        // Rounds to the placeholders' significant digits and shifts the value so that the first
        // intDigits digits form the integer part, with the rest carried in exponent. For example,
        // "0.00E+00" with 12345 keeps "123", exponent 4 and d.exponent 0, giving "1.23E+04".
        const int intDigits = std::max(l.intPlaceholders, 1);
        if (!d.digits.isEmpty()) {
            roundToSignificant(d, intDigits + l.decPlaceholders);
            exponent = d.exponent - (intDigits - 1);
            d.exponent = intDigits - 1;
        }
    } else {
        // Values of 1e17 or more ignore the section and are written as general text: 1e20 gives
        // "1E20".
        if (!d.digits.isEmpty() && d.exponent >= 17)
            return generalText(d, 15, settings.decimalSeparator);
        roundToDecimals(d, l.decPlaceholders);
    }
    // A non-zero value that rounding cleared, such as -0.004 under "0.00". All its decimal places
    // are then written and its sign is kept, giving "-0.00".
    const bool roundedToZero = d.digits.isEmpty() && value != 0;
    // Integer digits the value has; the extra ones go out at the first placeholder.
    const int valueIntDigits = d.digits.isEmpty() || d.exponent < 0 ? 0 : d.exponent + 1;
    // Decimals to write: up to the last '0' placeholder, or further while digits are not zero.
    int decimals = l.lastDecZero;
    if (roundedToZero)
        decimals = l.decPlaceholders;
    // Optional '#' places are written out to the last non-zero digit. For example, "0.0##" with
    // 1.25 gives decimals 2, so "1.25".
    for (int k = l.decPlaceholders; k > decimals; --k)
        if (digitAt(d, -k) != '0') {
            decimals = k;
            break;
        }

    QString out;
    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    bool pointWritten = false;
    // Grouping is decided here by the digit's power, not by where the ',' appears in the section.
    auto writeDigit = [&](int power) {
        out += QChar(digitAt(d, power));
        if (l.thousands && power > 0 && power % 3 == 0)
            out += settings.thousandSeparator;
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            // Quoted text is copied without its quotes.
            out += section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                // Powers count down so that the last integer placeholder is the units digit:
                // "#,##0" gives powers 3, 2, 1 and 0.
                const int power = l.intPlaceholders - 1 - intIndex;
                // The first placeholder also writes any higher digits the section has no room for:
                // "00" with 1234 writes "12", then "3" and "4".
                if (intIndex == 0)
                    for (int p = valueIntDigits - 1; p > power; --p)
                        writeDigit(p);
                // From the first '0' placeholder on, positions beyond the value's digits still
                // write '0', so "000" with 5 gives "005". Under "#.##", 0.5 gives ".5".
                const bool forced = l.firstIntZero >= 0 && intIndex >= l.firstIntZero;
                if (power < valueIntDigits || forced)
                    writeDigit(power);
                ++intIndex;
            } else {
                ++decIndex;
                // The point is written just before the first decimal digit that is printed, so
                // "0.##" with 3 gives "3" with no point.
                if (decIndex <= decimals) {
                    if (!pointWritten) {
                        out += settings.decimalSeparator;
                        pointWritten = true;
                    }
                    out += QChar(digitAt(d, -decIndex));
                }
            }
        } else if (c == u'.') {
            // A section with no integer placeholders still gets the value's integer digits at the
            // point: ".00" with 12.5 gives "12.50".
            if (!afterPoint && l.intPlaceholders == 0 && valueIntDigits > 0)
                for (int p = valueIntDigits - 1; p >= 0; --p)
                    writeDigit(p);
            afterPoint = true;
        } else if (c == u',') {
        } else if (l.scientific && exponentAt(section, i)) {
            // The E keeps its case as written. A negative exponent gets '-', and a non-negative
            // one gets '+' only under "E+". The exponent is padded to the count of zeros: "E-00"
            // with exponent 4 gives "E04".
            out += c;
            if (exponent < 0)
                out += u'-';
            else if (section[i + 1] == u'+')
                out += u'+';
            i += 2;
            int count = 0;
            while (i < section.size() && section[i] == u'0') {
                ++count;
                ++i;
            }
            --i;
            out += QString::number(std::abs(exponent)).rightJustified(count, u'0');
        } else {
            out += c;
        }
    }
    // The negative section (withSign false) supplies its own text instead of a minus.
    if (withSign && d.negative && (!d.digits.isEmpty() || roundedToZero))
        out.prepend(u'-');
    return out;
}

} // namespace

QString FloatToStr(double value, const FormatSettings& settings)
{
    // General form at 15 significant digits.
    return floatToStrF(value, FloatFormat::General, 15, 0, settings, 17);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, formatSettings());
}

QString FloatToStrF(double value, FloatFormat format, int precision, int digits, const FormatSettings& settings)
{
    return floatToStrF(value, format, precision, digits, settings, 17);
}

QString FloatToStrF(double value, FloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, formatSettings());
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& settings)
{
    const QChar sep = settings.decimalSeparator;
    const qsizetype n = text.size();
    qsizetype i = 0;
    QByteArray ascii;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ascii += char(text[i++].unicode());
    const QString rest = text.mid(i);
    if (rest.compare(QStringLiteral("inf"), Qt::CaseInsensitive) == 0) {
        value = ascii == "-" ? -INFINITY : INFINITY;
        return true;
    }
    if (rest.compare(QStringLiteral("nan"), Qt::CaseInsensitive) == 0) {
        // The sign of "-nan" is not applied.
        value = NAN;
        return true;
    }
    int digits = 0;
    while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
        ascii += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == sep) {
        ascii += '.';
        ++i;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            ascii += char(text[i++].unicode());
            ++digits;
        }
    }
    // Both "." and "e5" fail here, as neither has a mantissa digit.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ascii += char(text[i++].unicode());
        int expDigits = 0;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            ascii += char(text[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    value = ascii.toDouble(&ok);
    // Accepted when the conversion succeeds or, failing that, still yields an infinity.
    return ok || std::isinf(value);
}

} // namespace ormivex

namespace ormivex {

QString FormatFloat(const QString& format, double value, const FormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const QStringList sections = splitSections(format);
    // splitSections always returns at least one section.
    QString section = sections.at(0);
    bool withSign = true;
    // Zero, including -0.0, uses the third section when there is one. Negatives use the second,
    // without a minus.
    if (value == 0 && sections.size() >= 3) {
        section = sections.at(2);
    } else if (value < 0 && sections.size() >= 2) {
        section = sections.at(1);
        withSign = false;
    }
    if (section.isEmpty())
        return generalText(makeDigits(value, 17), 15, settings.decimalSeparator);
    return formatSection(section, value, withSign, settings);
}

QString FormatFloat(const QString& format, double value)
{
    return FormatFloat(format, value, formatSettings());
}

} // namespace ormivex

namespace ormivex {

namespace {

// A conversion without its argument.
[[noreturn]] void formatError(const QString& format)
{
    throw ConvertError(QStringLiteral("Invalid argument index in format \"%1\"").arg(format));
}

// An argument whose type the conversion cannot write (a number for "%s", a text for "%d", ...).
[[noreturn]] void argumentTypeError(QStringView conversion, const QString& format)
{
    throw ConvertError(
        QStringLiteral("Invalid argument type for \"%1\" in format \"%2\"").arg(conversion.toString(), format));
}

QString currencyText(double value, int decimals, const FormatSettings& fs)
{
    // Uses the extended path, rounding once from the near-exact digits. The minus that fixedText
    // writes decides between the positive and negative layouts, so an amount rounded to zero uses
    // the positive layout. For example, -1234.5 with 2 decimals, negCurrFormat 5 and default
    // separators gives "-1 234.50$".
    const Digits d = makeDigits(value, 18);
    QString amount = fixedText(d, std::clamp(decimals, 0, 18), fs.decimalSeparator, fs.thousandSeparator);
    const QString& c = fs.currencyString;
    if (!amount.startsWith(u'-')) {
        switch (fs.currencyFormat) {
        case 0: return c + amount;
        case 2: return c + u' ' + amount;
        case 3: return amount + u' ' + c;
        default: return amount + c;
        }
    }
    amount.remove(0, 1);
    switch (fs.negCurrFormat) {
    case 0: return u'(' + c + amount + u')';
    case 1: return u'-' + c + amount;
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return QStringLiteral("(") + c + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + c + u')';
    default: return u'-' + amount + c;
    }
}

QString hexText(quint64 v, bool wide)
{
    // Integer arguments keep only their low 32 bits: -1 gives "FFFFFFFF" as Integer and sixteen
    // F's as Int64.
    if (!wide)
        v &= 0xFFFFFFFFu;
    return QString::number(v, 16).toUpper();
}

} // namespace

QString Format(const QString& format, const QList<FormatArg>& args, const FormatSettings& settings)
{
    QString out;
    const qsizetype n = format.size();
    int next = 0; // the argument a conversion without an index takes
    qsizetype i = 0;
    qsizetype spec = 0; // where the current conversion begins (its '%')
    // An index outside the arguments throws.
    auto takeArg = [&](int index) -> const FormatArg& {
        if (index < 0 || index >= args.size())
            formatError(format);
        return args.at(index);
    };
    // A number or '*' (taken from the arguments); false when there is neither. A width or precision
    // beyond a sane size (16 M characters) is an error, never cut short.
    constexpr qint64 limit = 1 << 24;
    auto readNumber = [&](int& value) -> bool {
        if (i < n && format[i] == u'*') {
            ++i;
            const FormatArg& a = takeArg(next++);
            if (a.kind != FormatArg::Kind::Integer && a.kind != FormatArg::Kind::Int64)
                argumentTypeError(QStringView(format).mid(spec, i - spec), format);
            if (a.integer < -limit || a.integer > limit)
                formatError(format);
            value = int(a.integer);
            return true;
        }
        if (i >= n || !format[i].isDigit())
            return false;
        qint64 v = 0;
        while (i < n && format[i].isDigit()) {
            v = v * 10 + format[i].digitValue();
            if (v > limit)
                formatError(format);
            ++i;
        }
        value = int(v);
        return true;
    };
    // Texts outside conversions are copied unchanged.
    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        spec = i - 1;
        // "%" [index ":"] ["-"] [width] ["." precision] type
        int number = 0;
        // A first number followed by ':' is an index, not a width, and later conversions go on
        // from it. For example, "%1:d %d" takes arguments 1 and 2, and "%:d" restarts at 0.
        bool hasNumber = readNumber(number);
        if (i < n && format[i] == u':') {
            ++i;
            next = hasNumber ? number : 0;
            hasNumber = false;
            number = 0;
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        if (!hasNumber)
            readNumber(number);
        int width = number;
        // A negative width from '*' means left alignment.
        if (width < 0) {
            left = true;
            width = -width;
        }
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            int p = 0;
            readNumber(p);
            // A negative precision from '*' becomes 0, and "%.d" reads precision 0.
            precision = std::max(p, 0);
        }
        // A format that ends inside a conversion drops that conversion.
        if (i >= n)
            break;
        const QChar type = format[i++].toLower();
        QString text;
        auto typeError = [&]() { argumentTypeError(QStringView(format).mid(spec, i - spec), format); };
        auto needInteger = [&](const FormatArg& a) {
            if (a.kind != FormatArg::Kind::Integer && a.kind != FormatArg::Kind::Int64)
                typeError();
        };
        auto needFloat = [&](const FormatArg& a) {
            if (a.kind != FormatArg::Kind::Float)
                typeError();
            return a.number;
        };
        switch (type.unicode()) {
        case u'd': {
            const FormatArg& a = takeArg(next++);
            needInteger(a);
            // The magnitude is taken as unsigned, which keeps the most negative value exact.
            // Precision pads digits only, and the sign goes before them: "%.4d" with -12 gives
            // "-0012".
            text = QString::number(a.integer < 0 ? -quint64(a.integer) : quint64(a.integer));
            if (precision > text.size())
                text = text.rightJustified(precision, u'0');
            if (a.integer < 0)
                text.prepend(u'-');
            break;
        }
        case u'u': {
            const FormatArg& a = takeArg(next++);
            needInteger(a);
            // An Integer is read as unsigned 32 bits: -1 gives 4294967295.
            const quint64 v = a.kind == FormatArg::Kind::Integer ? quint64(quint32(a.integer)) : quint64(a.integer);
            text = QString::number(v);
            if (precision > text.size())
                text = text.rightJustified(precision, u'0');
            break;
        }
        case u'x': {
            const FormatArg& a = takeArg(next++);
            needInteger(a);
            text = hexText(quint64(a.integer), a.kind == FormatArg::Kind::Int64);
            if (precision > text.size())
                text = text.rightJustified(precision, u'0');
            break;
        }
        case u'p': {
            const FormatArg& a = takeArg(next++);
            if (a.kind != FormatArg::Kind::Pointer)
                typeError();
            // Always 16 hex digits.
            text = QString::number(quint64(a.integer), 16).toUpper().rightJustified(16, u'0');
            break;
        }
        case u's': {
            const FormatArg& a = takeArg(next++);
            if (a.kind != FormatArg::Kind::String)
                typeError();
            // A precision cuts the text to that many characters.
            text = precision >= 0 ? a.text.left(precision) : a.text;
            break;
        }
        case u'e': {
            const double v = needFloat(takeArg(next++));
            // With 3 exponent digits, "%.3e" with 1234.5 gives "1.23E+003". The type letter is
            // lowered earlier, so the output always uses 'E'.
            const int p = precision < 0 ? 17 : std::max(precision, 2);
            text = floatToStrF(v, FloatFormat::Exponent, p, 3, settings, 18);
            break;
        }
        case u'g': {
            const double v = needFloat(takeArg(next++));
            text = floatToStrF(v, FloatFormat::General, precision < 0 ? 17 : std::max(precision, 1), 3, settings, 18);
            break;
        }
        case u'f':
        case u'n': {
            const double v = needFloat(takeArg(next++));
            // Two decimals are the default.
            text = floatToStrF(v, type == u'f' ? FloatFormat::Fixed : FloatFormat::Number, 18,
                               precision < 0 ? 2 : precision, settings, 18);
            break;
        }
        case u'm': {
            const double v = needFloat(takeArg(next++));
            text = std::isfinite(v) ? currencyText(v, precision < 0 ? settings.currencyDecimals : precision, settings)
                                    : nonFinite(v);
            break;
        }
        default:
            // An unknown conversion writes nothing, as in the reference runtime.
            continue;
        }
        // Widths pad with blanks and never cut the text.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString Format(const QString& format, const QList<FormatArg>& args)
{
    return Format(format, args, formatSettings());
}

} // namespace ormivex

namespace ormivex {

namespace {

struct MaskItem {
    bool data = false; // a position that takes a character of the value
    QChar literal;
};

} // namespace

// The reference runtime copies value characters into the data positions without checking them or changing
// their case, writes blanks for missing ones, and with "save literals" takes the value apart at the mask's
// literals. A '!' aligns the value to the right of its positions.
QString FormatMaskText(const QString& editMask, const QString& value)
{
    if (editMask.isEmpty())
        return value;
    QString mask = editMask;
    bool saveLiterals = true;
    const qsizetype n = mask.size();
    // A mask ending in ";flag;char" or ";flag" loses that suffix. A '0' flag turns saving literals
    // off; the trailing character is not used, as missing characters are always written as blanks.
    // For example, "99/99;0;_" becomes "99/99" with saveLiterals false.
    if (n >= 5 && mask[n - 2] == u';' && mask[n - 4] == u';') {
        saveLiterals = mask[n - 3] != u'0';
        mask.truncate(n - 4);
    } else if (n >= 3 && mask[n - 2] == u';') {
        saveLiterals = mask[n - 1] != u'0';
        mask.truncate(n - 2);
    }
    const FormatSettings& fs = formatSettings();
    QList<MaskItem> items;
    bool rightAlign = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // A '!' anywhere sets right alignment for every run. '>' and '<' produce nothing.
        case u'!': rightAlign = true; break;
        case u'>':
        case u'<': break;
        // A backslash makes the next character a literal. A trailing backslash is dropped.
        case u'\\':
            if (i + 1 < mask.size())
                items.append({false, mask[++i]});
            break;
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
        case u'0':
        case u'9':
        case u'#': items.append({true, QChar()}); break;
        // ':' and '/' become the current settings' separators.
        case u':': items.append({false, fs.timeSeparator}); break;
        case u'/': items.append({false, fs.dateSeparator}); break;
        default: items.append({false, c}); break;
        }
    }
    // Fills `count` data positions from `text`, aligned as asked.
    auto fill = [&](QString& out, qsizetype count, const QString& text) {
        QString part = text;
        if (rightAlign) {
            // Right alignment keeps the last characters and left alignment keeps the first.
            part = part.right(count);
            part = part.rightJustified(count, u' ');
        } else {
            part = part.left(count).leftJustified(count, u' ');
        }
        out += part;
    };
    QString out;
    // The value holds only data characters, spread over every data position in order. For example,
    // "99/99;0" with "1231" and dateSeparator '.' gives "12.31".
    if (!saveLiterals) {
        qsizetype dataCount = 0;
        for (const MaskItem& it : items)
            dataCount += it.data ? 1 : 0;
        QString chars;
        fill(chars, dataCount, value);
        qsizetype k = 0;
        for (const MaskItem& it : items)
            out += it.data ? chars[k++] : it.literal;
        return out;
    }
    QString rest = value;
    // Each run of data positions takes the value up to the next occurrence of the literal that
    // follows it, and that literal is taken out of the value. For example, "99:99" with "9:5"
    // gives "9 :5 ". When the literal is missing, the rest of the value goes to this run and later
    // runs are blanks.
    for (qsizetype i = 0; i < items.size();) {
        qsizetype run = 0;
        while (i + run < items.size() && items[i + run].data)
            ++run;
        const bool literalFollows = i + run < items.size();
        QString segment;
        if (literalFollows) {
            const qsizetype at = rest.indexOf(items[i + run].literal);
            if (at >= 0) {
                segment = rest.left(at);
                rest = rest.mid(at + 1);
            } else {
                segment = rest;
                rest.clear();
            }
        } else {
            // The last run takes whatever is left, and fill cuts any excess.
            segment = rest;
        }
        fill(out, run, segment);
        if (literalFollows)
            out += items[i + run].literal;
        i += run + (literalFollows ? 1 : 0);
    }
    return out;
}

} // namespace ormivex
