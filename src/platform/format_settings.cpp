// The format settings value and the translation of a Qt locale into it.
#include "platform/format_settings.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace ormivex {

namespace {

std::optional<FormatSettings>& current()
{
    static std::optional<FormatSettings> value;
    return value;
}

// Translates a Qt date or time pattern into the old platform's letters. Quoted literals are kept;
// time-zone parts (t) are dropped together with the blanks in front of them.
QString translatePattern(const QString& qt)
{
    QString out;
    const qsizetype n = qt.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = qt[i];
        qsizetype run = 1;
        while (i + run < n && qt[i + run] == c)
            ++run;
        if (c == u'\'') {
            // A quoted literal; '' inside or alone is a quote character.
            qsizetype j = i + 1;
            QString lit;
            while (j < n) {
                if (qt[j] == u'\'') {
                    if (j + 1 < n && qt[j + 1] == u'\'') {
                        lit += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += qt[j++];
            }
            out += u'"' + lit + u'"';
            i = j + 1;
            continue;
        }
        switch (c.unicode()) {
        case u'd': out += QString(run, u'd'); break;
        case u'M': out += QString(run, u'm'); break;
        case u'y': out += QString(run, u'y'); break;
        case u'H':
        case u'h': out += QString(qMin<qsizetype>(run, 2), u'h'); break;
        case u'm': out += QString(qMin<qsizetype>(run, 2), u'n'); break;
        case u's': out += QString(qMin<qsizetype>(run, 2), u's'); break;
        case u'z': out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        case u'A':
        case u'a':
            // AP, ap, A, a: the morning/afternoon marker.
            out += QStringLiteral("ampm");
            if (i + run < n && (qt[i + run] == u'P' || qt[i + run] == u'p'))
                ++run;
            break;
        case u't':
            while (out.endsWith(u' '))
                out.chop(1);
            break;
        default: out += QString(run, c); break;
        }
        i += run;
    }
    return out.trimmed();
}

// The first character of a pattern that is neither a letter nor a quote: the separator it uses.
QChar separatorOf(const QString& pattern, QChar fallback)
{
    for (QChar c : pattern) {
        if (!c.isLetter() && c != u'\'' && c != u'"' && c != u' ')
            return c;
    }
    return fallback;
}

// The pattern with every year field shorter than four digits widened to "yyyy" (quoted text left alone),
// so a date written and read back keeps its century.
QString withFourDigitYears(const QString& pattern)
{
    QString out;
    QChar quote;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            ++i;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            out += c;
            ++i;
        } else if (c == u'y' || c == u'Y') {
            qsizetype run = 0;
            while (i + run < pattern.size() && (pattern[i + run] == u'y' || pattern[i + run] == u'Y'))
                ++run;
            out += run < 4 ? QStringLiteral("yyyy") : pattern.mid(i, run);
            i += run;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

FormatSettings defaultFormatSettings()
{
    return FormatSettings();
}

FormatSettings formatSettingsFromLocale(const QLocale& locale)
{
    FormatSettings fs;
    if (locale.language() == QLocale::C)
        return fs;
    const QString dec = locale.decimalPoint();
    if (dec.size() == 1)
        fs.decimalSeparator = dec[0];
    const QString group = locale.groupSeparator();
    if (group.size() == 1)
        fs.thousandSeparator = group[0];
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const QString time = locale.timeFormat(QLocale::LongFormat);
    fs.dateSeparator = separatorOf(date, fs.dateSeparator);
    fs.timeSeparator = separatorOf(time, fs.timeSeparator);
    fs.shortDateFormat = withFourDigitYears(translatePattern(date));
    fs.longTimeFormat = translatePattern(time);
    fs.longDateFormat = translatePattern(locale.dateFormat(QLocale::LongFormat));
    fs.shortTimeFormat = translatePattern(locale.timeFormat(QLocale::ShortFormat));
    if (!locale.amText().isEmpty())
        fs.timeAMString = locale.amText();
    if (!locale.pmText().isEmpty())
        fs.timePMString = locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        fs.shortMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::ShortFormat);
        fs.longMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat);
    }
    // Qt counts days from Monday = 1; the lists start with Sunday.
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        fs.shortDayNames[d] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
        fs.longDayNames[d] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

const FormatSettings& formatSettings()
{
    auto& value = current();
    if (!value)
        value = formatSettingsFromLocale(QLocale::system());
    return *value;
}

void setFormatSettings(const FormatSettings& settings)
{
    current() = settings;
}

QString dateTimeText(const QDateTime& value, const FormatSettings& settings)
{
    QString text = formatDateTimePattern(settings.shortDateFormat, value, settings);
    // Milliseconds alone do not count: 00:00:00.500 still shows the date only.
    const QTime t = value.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += u' ' + formatDateTimePattern(settings.longTimeFormat, value, settings);
    return text;
}

QString dateTimeText(const QDateTime& value)
{
    return dateTimeText(value, formatSettings());
}

} // namespace ormivex
