// The format settings: how numbers, dates and times are written and read, in the old platform's terms
// (pattern letters d m y h n s and ampm). One process-wide value, taken from the system locale at start-up
// and set explicitly by tests.
#pragma once

#include <QString>
#include <QStringList>

class QDateTime;
class QLocale;

namespace ormivex {

struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u' ';
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    // Further texts of the platform's settings, with the reference runtime's defaults.
    QString longDateFormat = QStringLiteral("d mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                   QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                   QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                   QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    QStringList longMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                  QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                  QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                  QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    // Sunday first, as DayOfWeek counts.
    QStringList shortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                                 QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                                 QStringLiteral("Sat")};
    QStringList longDayNames = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                                QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                QStringLiteral("Saturday")};
    // Currency texts of Format's %m: format 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; negative formats 0..15.
    QString currencyString = QStringLiteral("$");
    int currencyFormat = 1;
    int negCurrFormat = 5;
    int currencyDecimals = 2;
    // Two-digit years within this many years before the current one belong to the current century.
    int twoDigitYearCenturyWindow = 50;
};

// The C/POSIX values: decimal ".", date "dd.mm.yyyy" with ".", time "hh:nn:ss" with ":".
FormatSettings defaultFormatSettings();

// The process-wide value: taken from the system locale on first use, unless set before.
const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

// Translates a locale's number, date and time formats, month and day names and AM/PM texts into the old
// platform's terms (Qt's d M y H/h m s AP become d m y h n s ampm; time-zone parts are dropped). The C
// locale gives defaultFormatSettings().
FormatSettings formatSettingsFromLocale(const QLocale& locale);

// Writes a date and time with an old-platform pattern, read as FormatDateTime reads its format (d dd ddd dddd
// m mm mmm mmmm yy yyyy h hh n nn s ss z zzz ampm am/pm a/p, "/" and ":" for the separators, quoted
// literals; m right after h means minutes). An empty pattern gives an empty text. Defined in date_time.cpp.
QString formatDateTimePattern(const QString& pattern, const QDateTime& value, const FormatSettings& settings);

// The system's default date-time text: short date, a blank and long time; the time is left out when it is
// exactly midnight.
QString dateTimeText(const QDateTime& value, const FormatSettings& settings);
QString dateTimeText(const QDateTime& value);

} // namespace ormivex
