// Dates and times as the platform keeps them: a double counting days since 30 December 1899 (day 0), the
// fraction being the time of day. Negative values count days backwards with the time still running
// forwards (-1.5 is 29 December 1899, 12:00). Texts follow the reference runtime through a FormatSettings
// value (the process-wide one unless given); failures throw ConvertError with the runtime's messages.
#pragma once

#include <QDateTime>
#include <QString>

#include "platform/format_settings.h"
#include "platform/sysutils_format.h"

namespace ormivex {

constexpr double MSecsPerDay = 86400000.0;
// Day numbers of 1 January 0001 and 31 December 9999.
constexpr int MinDateTimeDay = -693593;
constexpr int MaxDateTimeDay = 2958465;

bool IsLeapYear(int year);
// Days of a month; a month outside 1..12 throws ConvertError.
int DaysInMonth(int year, int month);

// Years 1..9999; an invalid date or time throws ConvertError ("2024-2-30 is not a valid date").
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, double& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& value);
// Values outside the years 1..9999 throw ConvertError.
void DecodeDate(double value, int& year, int& month, int& day);
void DecodeTime(double value, int& hour, int& minute, int& second, int& msec);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(double value);

double Now();
double Date();
double Time();

double toDateTime(const QDateTime& value);
QDateTime toQDateTime(double value);

// Format letters: c d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes right after an hour) yy yyyy h hh
// n nn s ss z zzz t tt am/pm a/p ampm / : and quoted text.
QString FormatDateTime(const QString& format, double value, const FormatSettings& settings);
QString FormatDateTime(const QString& format, double value);
QString DateToStr(double value, const FormatSettings& settings);
QString DateToStr(double value);
QString TimeToStr(double value, const FormatSettings& settings);
QString TimeToStr(double value);
// The short date, then a blank and the long time unless the time is midnight.
QString DateTimeToStr(double value, const FormatSettings& settings);
QString DateTimeToStr(double value);

// Reading: numbers in the order of the short date format, separated by the date separator (a missing year
// is the current one; a year of one or two digits falls in the century window); h[:n[:s[.z]]] with an
// optional AM/PM; a date and a time separated by blanks.
double StrToDate(const QString& text, const FormatSettings& settings);
double StrToDate(const QString& text);
double StrToTime(const QString& text, const FormatSettings& settings);
double StrToTime(const QString& text);
double StrToDateTime(const QString& text, const FormatSettings& settings);
double StrToDateTime(const QString& text);
bool TryStrToDate(const QString& text, double& value, const FormatSettings& settings);
bool TryStrToTime(const QString& text, double& value, const FormatSettings& settings);

} // namespace ormivex
