// Dates and times on the day-count value, and their texts.
#include "platform/date_time.h"

#include <QDate>
#include <cmath>

namespace ormivex {

namespace {

// 1899-12-30 as a Julian day: day 0 of the platform's count.
constexpr qint64 JulianDayZero = 2415019;
// This is the integer millisecond count per day, used to split the rounded total; MSecsPerDay
// serves the floating-point divisions.
constexpr qint64 MSecs = 86400000;

// A value split as the reference runtime splits it: the milliseconds of the whole value are rounded, then
// divided into whole days (towards zero) and the time of day (of the magnitude).
struct Stamp {
    // Whole days, truncated towards zero, so −1.25 gives day −1.
    qint64 day = 0;
    // The time of day in milliseconds, 0..86399999, taken from the magnitude. −1.25 gives
    // 21600000, which is 6:00.
    int msec = 0;
};

Stamp toStamp(double value)
{
    // One day of slack is allowed at each end so that a fraction on either edge day passes here.
    // dateOf then checks the whole day.
    if (!std::isfinite(value) || value < MinDateTimeDay - 1.0 || value > MaxDateTimeDay + 1.0)
        throw ConvertError(QStringLiteral("Invalid argument to date decode"));
    double ms = value * MSecsPerDay;
    // Rounds half away from zero before truncating. 0.9999999999 days is 86399999.99 ms, which
    // becomes 86400000, that is day 1 at 0 ms.
    ms += ms < 0 ? -0.5 : 0.5;
    const qint64 total = qint64(ms);
    return {total / MSecs, int((total < 0 ? -total : total) % MSecs)};
}

QDate dateOf(qint64 day)
{
    if (day < MinDateTimeDay || day > MaxDateTimeDay)
        throw ConvertError(QStringLiteral("Invalid argument to date decode"));
    // Day 0 is 1899-12-30, so day 2 is 1900-01-01.
    return QDate::fromJulianDay(JulianDayZero + day);
}

QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

bool hasTwelveHourMarker(const QString& format)
{
    // A marker anywhere in the format turns every h into 12-hour form, even an h that comes before
    // the marker.
    return format.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive)
           || format.contains(QStringLiteral("a/p"), Qt::CaseInsensitive)
           || format.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
}

// Appends the text of a date and a time of day (milliseconds since midnight) in the given format.
void appendFormatted(QString& out, const QString& format, const QDate& date, int timeMs, const FormatSettings& fs,
                     int depth)
{
    // timeMs is 0..86399999 from both callers, so hour is 0..23.
    const int hour = timeMs / 3600000;
    const int minute = timeMs / 60000 % 60;
    const int second = timeMs / 1000 % 60;
    const int msec = timeMs % 1000;
    const bool twelve = hasTwelveHourMarker(format);
    bool lastWasHour = false;
    const qsizetype n = format.size();
    // Named formats such as c, ddddd and t expand through this. Beyond two levels a nested format
    // adds nothing, which stops a format that names itself from recursing without end.
    auto nested = [&](const QString& f) {
        if (depth < 2)
            appendFormatted(out, f, date, timeMs, fs, depth + 1);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        const char16_t lc = c.toLower().unicode();
        // Quoted text is copied without its quotes. An unclosed quote runs to the end of the
        // format.
        if (c == u'"' || c == u'\'') {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == u'a') {
            const QString rest = format.mid(i);
            if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
                // The marker keeps the case written in the format: "am/pm" at 14:00 gives "pm",
                // and "AM/PM" gives "PM".
                out += hour < 12 ? rest.left(2) : rest.mid(3, 2);
                i += 5;
            } else if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
                out += hour < 12 ? rest.at(0) : rest.at(2);
                i += 3;
            } else if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
                out += hour < 12 ? fs.timeAMString : fs.timePMString;
                i += 4;
            } else {
                // An a that starts none of the three markers is an error, unlike other unknown
                // letters, which are copied.
                throw ConvertError(QStringLiteral("Illegal character in format string"));
            }
            lastWasHour = false;
            continue;
        }
        qsizetype run = 1;
        // The run ignores letter case, so "dD" is one two-letter token.
        while (i + run < n && format[i + run].toLower().unicode() == lc)
            ++run;
        bool isLetterToken = true;
        bool hourToken = false;
        switch (lc) {
        case u'c':
            nested(fs.shortDateFormat);
            if (timeMs != 0) {
                out += u' ';
                nested(fs.longTimeFormat);
            }
            // c is always one letter wide, so "cc" prints the value twice. The time is left out
            // when it is exactly midnight.
            run = 1;
            break;
        case u'd':
            if (run == 1 || run == 2)
                out += pad(date.day(), int(run));
            else if (run == 3)
                out += fs.shortDayNames.value(date.dayOfWeek() % 7);
            else if (run == 4)
                out += fs.longDayNames.value(date.dayOfWeek() % 7);
            else if (run == 5)
                nested(fs.shortDateFormat);
            else
                nested(fs.longDateFormat);
            break;
        case u'm':
            // An m right after an h token, not separated by a blank, means minutes. So "hh:mm"
            // gives minutes while "dd/mm" gives the month. Three or more m give a month name even
            // after h.
            if (lastWasHour && run <= 2)
                out += pad(minute, int(run));
            else if (run <= 2)
                out += pad(date.month(), int(run));
            else if (run == 3)
                out += fs.shortMonthNames.value(date.month() - 1);
            else
                out += fs.longMonthNames.value(date.month() - 1);
            break;
        // One or two y give the year modulo 100 in two digits; three or more give the full year,
        // so 2024 becomes "24" or "2024".
        case u'y': out += run <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4); break;
        case u'h': {
            int h = hour;
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            // h gives no leading zero and hh two digits, so 9 becomes "9" or "09". In 12-hour form
            // 0 shows as 12 and 13 as 1.
            out += pad(h, run >= 2 ? 2 : 1);
            hourToken = true;
            break;
        }
        case u'n': out += pad(minute, run >= 2 ? 2 : 1); break;
        case u's': out += pad(second, run >= 2 ? 2 : 1); break;
        // z gives the milliseconds unpadded; zz or longer gives three digits, so 5 ms becomes "5"
        // or "005".
        case u'z': out += pad(msec, run >= 2 ? 3 : 1); break;
        case u't': nested(run == 1 ? fs.shortTimeFormat : fs.longTimeFormat); break;
        default:
            isLetterToken = false;
            run = 1;
            if (c == u'/')
                out += fs.dateSeparator;
            else if (c == u':')
                out += fs.timeSeparator;
            else if (c.unicode() < 128 && c.isLetter())
                out += c.toUpper();
            else
                out += c;
            // A blank ends the hour's claim on a following m.
            if (c == u' ')
                lastWasHour = false;
            break;
        }
        if (isLetterToken)
            lastWasHour = hourToken;
        i += run;
    }
}

[[noreturn]] void dateFormatError(const QString& text)
{
    throw ConvertError(QStringLiteral("\"%1\" is not a valid date format").arg(text));
}

[[noreturn]] void timeError(const QString& text)
{
    throw ConvertError(QStringLiteral("\"%1\" is not a valid time").arg(text));
}

bool isBlank(QChar c)
{
    // Any control character counts as blank, as does the space.
    return c.unicode() <= 32;
}

// The order of day, month and year in a date format: the letters d, m and y by first appearance.
QString dateOrder(const QString& format)
{
    QString order;
    for (QChar c : format) {
        const QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    // Letters absent from the format are appended in d, m, y order. "dd.mm.yyyy" gives "dmy", and
    // "yyyy" alone gives "ydm".
    for (QChar l : {QChar(u'd'), QChar(u'm'), QChar(u'y')})
        if (!order.contains(l))
            order += l;
    return order;
}

// Parses a date; false with formatError set for a text that is not a date at all, false alone for
// numbers that make no valid date.
bool parseDate(const QString& text, const FormatSettings& fs, double& value, bool& formatError)
{
    // This stays true until the text has read as one to three numbers. After that a failure means
    // only an impossible date.
    formatError = true;
    const QString s = text.trimmed();
    QList<int> numbers;
    QList<int> digitCounts;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && isBlank(s[i]))
            ++i;
        int v = 0;
        int digits = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            // Capped at 100000 so a long run of digits cannot overflow. Such a value then fails as
            // a date.
            v = std::min(v * 10 + (s[i].unicode() - u'0'), 100000);
            ++digits;
            ++i;
        }
        if (digits == 0)
            return false;
        numbers.append(v);
        digitCounts.append(digits);
        while (i < n && isBlank(s[i]))
            ++i;
        if (i < n) {
            // Only the settings' date separator may stand between numbers. One at the very end
            // ends the loop and is accepted.
            if (s[i] != fs.dateSeparator)
                return false;
            ++i;
            while (i < n && isBlank(s[i]))
                ++i;
        }
    }
    if (numbers.isEmpty() || numbers.size() > 3)
        return false;
    formatError = false;
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 0;
    bool yearTyped = false;
    int yearDigits = 4;
    if (numbers.size() == 1) {
        // A single number is a day in the current month and year, so "15" gives the 15th of this
        // month.
        day = numbers[0];
    } else {
        QString order = dateOrder(fs.shortDateFormat);
        if (numbers.size() == 2)
            order.remove(u'y');
        for (int k = 0; k < numbers.size(); ++k) {
            switch (order[k].unicode()) {
            case u'd': day = numbers[k]; break;
            case u'm': month = numbers[k]; break;
            default:
                year = numbers[k];
                yearTyped = true;
                yearDigits = digitCounts[k];
                break;
            }
        }
    }
    if (yearTyped && yearDigits <= 2) {
        // Suppose the window is 50 and the year is 2024. The base is then 1974, so 30 becomes 1930
        // and, being below the base, 2030; 80 becomes 1980. With a window of 0 the current century
        // is always used.
        const int base = today.year() - fs.twoDigitYearCenturyWindow;
        year += base / 100 * 100;
        if (fs.twoDigitYearCenturyWindow > 0 && year < base)
            year += 100;
    }
    return TryEncodeDate(year, month, day, value);
}

bool parseTime(const QString& text, const FormatSettings& fs, double& value)
{
    QString s = text.trimmed();
    int ampm = 0; // 1 morning, 2 afternoon
    auto stripSuffix = [&](const QString& suffix, int kind) {
        // Only the first matching suffix is stripped. The settings' strings are tried before the
        // plain AM and PM, and an empty string is never matched.
        if (ampm == 0 && !suffix.isEmpty() && s.endsWith(suffix, Qt::CaseInsensitive)) {
            s.chop(suffix.size());
            s = s.trimmed();
            ampm = kind;
        }
    };
    stripSuffix(fs.timeAMString, 1);
    stripSuffix(fs.timePMString, 2);
    stripSuffix(QStringLiteral("AM"), 1);
    stripSuffix(QStringLiteral("PM"), 2);
    int parts[3] = {0, 0, 0};
    int count = 0;
    int msec = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(s[i]))
            ++i;
    };
    auto readNumber = [&](int maxDigits, int& v) {
        skipBlanks();
        int digits = 0;
        v = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            v = v * 10 + (s[i].unicode() - u'0');
            ++i;
            // A fifth digit in a part fails the parse, and a fourth digit fails in the
            // milliseconds.
            if (++digits > maxDigits)
                return false;
        }
        skipBlanks();
        return digits > 0;
    };
    while (true) {
        // A fourth part fails here, as does a separator with no number after it.
        if (count == 3 || !readNumber(4, parts[count]))
            return false;
        ++count;
        if (i >= n)
            break;
        if (s[i] == fs.timeSeparator) {
            ++i;
            continue;
        }
        // Milliseconds are allowed only after the third part and must end the text. "10:20:30.5"
        // gives 5 ms.
        if (count == 3 && s[i] == fs.decimalSeparator) {
            ++i;
            if (!readNumber(3, msec) || i < n)
                return false;
            break;
        }
        return false;
    }
    int hour = parts[0];
    if (ampm != 0) {
        // With a marker the hour must be 1..12. 12 AM becomes 0, and 12 PM stays 12.
        if (hour < 1 || hour > 12)
            return false;
        hour %= 12;
        if (ampm == 2)
            hour += 12;
    }
    // The other ranges are checked by TryEncodeTime, so "25:00" fails there.
    return TryEncodeTime(hour, parts[1], parts[2], msec, value);
}

} // namespace

bool IsLeapYear(int year)
{
    // The Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw ConvertError(QStringLiteral("Month %1 is not in the range 1..12").arg(month));
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, double& value)
{
    // The || chain checks the month before DaysInMonth is called, so a bad month returns false
    // instead of throwing.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = double(QDate(year, month, day).toJulianDay() - JulianDayZero);
    return true;
}

double EncodeDate(int year, int month, int day)
{
    double value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw ConvertError(QStringLiteral("%1-%2-%3 is not a valid date").arg(year).arg(month).arg(day));
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

double EncodeTime(int hour, int minute, int second, int msec)
{
    double value = 0;
    if (!TryEncodeTime(hour, minute, second, msec, value))
        throw ConvertError(
            QStringLiteral("%1:%2:%3.%4 is not a valid time").arg(hour).arg(minute).arg(second).arg(msec));
    return value;
}

void DecodeDate(double value, int& year, int& month, int& day)
{
    // A value outside the date range throws from toStamp or dateOf; there is no failure flag.
    const QDate d = dateOf(toStamp(value).day);
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(double value, int& hour, int& minute, int& second, int& msec)
{
    // Uses the magnitude's time of day, so −1.25 gives 6:00 just as 1.25 does.
    const int ms = toStamp(value).msec;
    hour = ms / 3600000;
    minute = ms / 60000 % 60;
    second = ms / 1000 % 60;
    msec = ms % 1000;
}

int DayOfWeek(double value)
{
    // Numbers the days Sunday 1 through Saturday 7.
    return dateOf(toStamp(value).day).dayOfWeek() % 7 + 1;
}

double toDateTime(const QDateTime& value)
{
    const double day = double(value.date().toJulianDay() - JulianDayZero);
    const double time = value.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Before day 0 the time is subtracted, mirroring toStamp. 1899-12-29 06:00 gives −1.25, which
    // toStamp reads back as day −1 at 6:00.
    return day >= 0 ? day + time : day - time;
}

QDateTime toQDateTime(double value)
{
    const Stamp st = toStamp(value);
    return QDateTime(dateOf(st.day), QTime::fromMSecsSinceStartOfDay(st.msec));
}

double Now()
{
    return toDateTime(QDateTime::currentDateTime());
}

double Date()
{
    return double(QDate::currentDate().toJulianDay() - JulianDayZero);
}

double Time()
{
    return QTime::currentTime().msecsSinceStartOfDay() / MSecsPerDay;
}

QString FormatDateTime(const QString& format, double value, const FormatSettings& settings)
{
    const Stamp st = toStamp(value);
    QString out;
    // An empty format is read as "c", the short date plus the long time.
    appendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, dateOf(st.day), st.msec, settings, 0);
    return out;
}

QString formatDateTimePattern(const QString& pattern, const QDateTime& value, const FormatSettings& settings)
{
    QString out;
    // Takes the date and time from the QDateTime directly, with none of toStamp's range check or
    // rounding.
    appendFormatted(out, pattern, value.date(), value.time().msecsSinceStartOfDay(), settings, 0);
    return out;
}

QString FormatDateTime(const QString& format, double value)
{
    return FormatDateTime(format, value, formatSettings());
}

QString DateToStr(double value, const FormatSettings& settings)
{
    // Through nesting, "ddddd" is the short date format and "tt" the long time format.
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString DateToStr(double value)
{
    return DateToStr(value, formatSettings());
}

QString TimeToStr(double value, const FormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString TimeToStr(double value)
{
    return TimeToStr(value, formatSettings());
}

QString DateTimeToStr(double value, const FormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateTimeToStr(double value)
{
    return DateTimeToStr(value, formatSettings());
}

bool TryStrToDate(const QString& text, double& value, const FormatSettings& settings)
{
    bool formatError = false;
    // Both kinds of failure come back as the same false.
    return parseDate(text, settings, value, formatError);
}

bool TryStrToTime(const QString& text, double& value, const FormatSettings& settings)
{
    return parseTime(text, settings, value);
}

double StrToDate(const QString& text, const FormatSettings& settings)
{
    double value = 0;
    bool formatError = false;
    if (!parseDate(text, settings, value, formatError)) {
        // A text that is not a date at all gets its own message, with the text quoted. Numbers
        // that make no date get "Invalid date".
        if (formatError)
            dateFormatError(text);
        throw ConvertError(QStringLiteral("Invalid date"));
    }
    return value;
}

double StrToDate(const QString& text)
{
    return StrToDate(text, formatSettings());
}

double StrToTime(const QString& text, const FormatSettings& settings)
{
    double value = 0;
    if (!parseTime(text, settings, value))
        timeError(text);
    return value;
}

double StrToTime(const QString& text)
{
    return StrToTime(text, formatSettings());
}

double StrToDateTime(const QString& text, const FormatSettings& settings)
{
    const QString s = text.trimmed();
    qsizetype blank = 0;
    // The text is split at its first blank: what comes before is the date, what comes after is the
    // time.
    while (blank < s.size() && !isBlank(s[blank]))
        ++blank;
    if (blank >= s.size()) {
        // A single word containing the time separator is a time only, giving a value from 0 up to
        // below 1; any other single word is a date only.
        if (s.contains(settings.timeSeparator))
            return StrToTime(s, settings);
        return StrToDate(s, settings);
    }
    const double date = StrToDate(s.left(blank), settings);
    const double time = StrToTime(s.mid(blank + 1).trimmed(), settings);
    // The same sign rule as toDateTime, so a date before day 0 takes its time subtracted.
    return date >= 0 ? date + time : date - time;
}

double StrToDateTime(const QString& text)
{
    return StrToDateTime(text, formatSettings());
}

} // namespace ormivex
