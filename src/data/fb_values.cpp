// Field values as text (see fb_values.h).
#include "data/fb_values.h"

#include "platform/format_settings.h"

#include <QDateTime>

namespace ormivex {

QString fbScaledText(qint64 value, int scale)
{
    // A non-negative scale appends zeros: 12 with scale 2 gives "1200", while 0 stays "0".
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
    // Padding leaves at least one digit before the point: 5 with scale -2 becomes "005", which
    // splits into "0" and "05", giving "0.05".
    if (digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    QString whole = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    // 1250 with scale -2 splits into "12" and "50"; stripping the zeros gives "12.5", and 1200
    // gives just "12".
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (negative && text != u"0")
        text.prepend(u'-');
    return text;
}

QString fbFloatText(double value, bool single)
{
    // The 'g' format switches to exponent notation only for very large or very small magnitudes.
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
    // At least one exponent digit is kept, so an exponent of "00" becomes "0".
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + sign + exponent;
}

QString fbDateTimeText(const QDate& date, const QTime& time, FbTemporal kind)
{
    const FormatSettings& fs = formatSettings();
    switch (kind) {
    case FbTemporal::Date: return formatDateTimePattern(fs.shortDateFormat, QDateTime(date, QTime(0, 0)), fs);
    // The fixed date only serves to build a QDateTime; the time pattern formats only the time
    // part.
    case FbTemporal::Time: return formatDateTimePattern(fs.longTimeFormat, QDateTime(QDate(2000, 1, 1), time), fs);
    case FbTemporal::DateTime: break;
    }
    return dateTimeText(QDateTime(date, time), fs);
}

} // namespace ormivex
