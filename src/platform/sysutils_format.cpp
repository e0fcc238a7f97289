// Number texts of the platform. Digits are produced in two steps, as the reference runtime does: the
// value is first written with the precision of its source type (17 significant digits for a double, 18
// where the reference passes an extended) and that decimal text is then rounded half up to the digits
// asked for. That is why FloatToStrF(1.005, ffFixed, 15, 2) is "1.01" while Format('%.2f') gives "1.00".
#include "platform/sysutils_format.h"

#include <cmath>
#include <cstdio>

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
