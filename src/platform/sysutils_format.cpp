// Number texts of the platform. Digits are produced in two steps, as the reference runtime does: the
// value is first written with the precision of its source type (17 significant digits for a double, 18
// where the reference passes an extended) and that decimal text is then rounded half up to the digits
// asked for. That is why FloatToStrF(1.005, ffFixed, 15, 2) is "1.01" while Format('%.2f') gives "1.00".
#include "platform/sysutils_format.h"

#include <cmath>
#include <cstdio>
#include <QStringList>

namespace ormivex {

namespace {

// A finite value as decimal digits: value = 0.d1d2d3... * 10^(exponent + 1), i.e. d1 is the digit of 10^exponent.
struct Digits {
    QByteArray digits;  // no leading zeros; empty for zero
    int exponent = 0;
    bool negative = false;
};

Digits makeDigits(double value, int sourcePrecision)
{
    Digits d;
    d.negative = std::signbit(value);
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
    if (d.digits.size() <= count)
        return;
    if (count < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(count) >= '5';
    d.digits.truncate(count);
    if (up) {
        int i = count - 1;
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
    roundToSignificant(d, d.exponent + 1 + decimals);
}

char digitAt(const Digits& d, int power)
{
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
    roundToDecimals(d, decimals);
    QString s = integerPart(d, thousand);
    if (decimals > 0)
        s += decimalSep + fractionPart(d, decimals);
    if (d.negative && !d.digits.isEmpty())
        s.prepend(u'-');
    return s;
}

QString exponentText(int exponent, int minDigits, bool plusSign)
{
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
    roundToSignificant(d, precision);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString s;
    if (d.exponent >= precision || d.exponent < -5) {
        s = QChar(d.digits.at(0));
        if (d.digits.size() > 1)
            s += decimalSep + QString::fromLatin1(d.digits.mid(1));
        s += u'E' + exponentText(d.exponent, 0, false);
    } else {
        s = integerPart(d, QChar());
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
    if (d.digits.isEmpty())
        d.exponent = 0;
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
    precision = std::clamp(precision, 1, sourcePrecision == 17 ? 15 : 18);
    const Digits d = makeDigits(value, sourcePrecision);
    switch (format) {
    case FloatFormat::General:
        return generalText(d, precision, settings.decimalSeparator);
    case FloatFormat::Exponent:
        return exponentFormText(d, precision, digits, settings.decimalSeparator);
    case FloatFormat::Fixed:
        return fixedText(d, std::clamp(digits, 0, 18), settings.decimalSeparator, QChar());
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
    int firstIntZero = -1;      // index among the integer placeholders of the first '0'
    int decPlaceholders = 0;
    int lastDecZero = 0;        // number of decimals up to and including the last '0'
    bool thousands = false;
    bool scientific = false;
    int expDigits = 0;
};

// An exponent part is E or e, then + or -, then at least one 0.
bool exponentAt(const QString& s, qsizetype i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 2 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')
        && s[i + 2] == u'0';
}

SectionLayout scanSection(const QString& s)
{
    SectionLayout l;
    bool afterPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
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
        const int intDigits = std::max(l.intPlaceholders, 1);
        if (!d.digits.isEmpty()) {
            roundToSignificant(d, intDigits + l.decPlaceholders);
            exponent = d.exponent - (intDigits - 1);
            d.exponent = intDigits - 1;
        }
    } else {
        if (!d.digits.isEmpty() && d.exponent >= 17)
            return generalText(d, 15, settings.decimalSeparator);
        roundToDecimals(d, l.decPlaceholders);
    }
    const bool roundedToZero = d.digits.isEmpty() && value != 0;
    // Integer digits the value has; the extra ones go out at the first placeholder.
    const int valueIntDigits = d.digits.isEmpty() || d.exponent < 0 ? 0 : d.exponent + 1;
    // Decimals to write: up to the last '0' placeholder, or further while digits are not zero.
    int decimals = l.lastDecZero;
    if (roundedToZero)
        decimals = l.decPlaceholders;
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
    auto writeDigit = [&](int power) {
        out += QChar(digitAt(d, power));
        if (l.thousands && power > 0 && power % 3 == 0)
            out += settings.thousandSeparator;
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            out += section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                const int power = l.intPlaceholders - 1 - intIndex;
                if (intIndex == 0)
                    for (int p = valueIntDigits - 1; p > power; --p)
                        writeDigit(p);
                const bool forced = l.firstIntZero >= 0 && intIndex >= l.firstIntZero;
                if (power < valueIntDigits || forced)
                    writeDigit(power);
                ++intIndex;
            } else {
                ++decIndex;
                if (decIndex <= decimals) {
                    if (!pointWritten) {
                        out += settings.decimalSeparator;
                        pointWritten = true;
                    }
                    out += QChar(digitAt(d, -decIndex));
                }
            }
        } else if (c == u'.') {
            if (!afterPoint && l.intPlaceholders == 0 && valueIntDigits > 0)
                for (int p = valueIntDigits - 1; p >= 0; --p)
                    writeDigit(p);
            afterPoint = true;
        } else if (c == u',') {
        } else if (l.scientific && exponentAt(section, i)) {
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
    if (withSign && d.negative && (!d.digits.isEmpty() || roundedToZero))
        out.prepend(u'-');
    return out;
}

} // namespace

QString FloatToStr(double value, const FormatSettings& settings)
{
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

} // namespace ormivex

namespace ormivex {

QString FormatFloat(const QString& format, double value, const FormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const QStringList sections = splitSections(format);
    QString section = sections.at(0);
    bool withSign = true;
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
