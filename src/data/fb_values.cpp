// Field values as text (see fb_values.h).
#include "data/fb_values.h"

#include "platform/format_settings.h"

namespace ormivex {

QString fbScaledText(qint64 value, int scale)
{
    if (scale >= 0) {
        QString text = QString::number(value);
        if (value != 0)
            text += QString(scale, u'0');
        return text;
    }
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so that the smallest 64-bit value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    const int places = -scale;
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    QString whole = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (negative && text != u"0")
        text.prepend(u'-');
    return text;
}

QString fbFloatText(double value, bool single)
{
    QString text = QString::number(value, 'g', single ? 7 : 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    // "1.5e-06" -> "1.5E-6", "1e+20" -> "1E20"
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(u'-'))
        sign = QStringLiteral("-");
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+'))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + sign + exponent;
}

namespace {

// Writes a date or time by the old platform's pattern letters (d m y for dates, h n s for times) with the
// format settings' separators for "/" and ":".
QString applyPattern(const QString& pattern, const QDate& date, const QTime& time)
{
    const FormatSettings& fs = formatSettings();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        if (c == u'd')
            out += n >= 2 ? two(date.day()) : QString::number(date.day());
        else if (c == u'm')
            out += n >= 2 ? two(date.month()) : QString::number(date.month());
        else if (c == u'y')
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
        else if (c == u'h')
            out += n >= 2 ? two(time.hour()) : QString::number(time.hour());
        else if (c == u'n')
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
        else if (c == u's')
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
        else if (c == u'/')
            out += QString(n, fs.dateSeparator);
        else if (c == u':')
            out += QString(n, fs.timeSeparator);
        else
            out += pattern.mid(i, n);
        i += n;
    }
    return out;
}

} // namespace

QString fbDateTimeText(const QDate& date, const QTime& time, FbTemporal kind)
{
    const FormatSettings& fs = formatSettings();
    switch (kind) {
    case FbTemporal::Date:
        return applyPattern(fs.shortDateFormat, date, QTime(0, 0));
    case FbTemporal::Time:
        return applyPattern(fs.longTimeFormat, QDate(2000, 1, 1), time);
    case FbTemporal::DateTime:
        break;
    }
    QString text = applyPattern(fs.shortDateFormat, date, QTime(0, 0));
    if (time != QTime(0, 0))
        text += u' ' + applyPattern(fs.longTimeFormat, date, time);
    return text;
}

} // namespace ormivex
