// The time-of-day functions of scripts: texts such as 9:05, 09:05:30 or 9.05 are tested, normalised,
// taken apart, compared and shifted by minutes. A time is hours 0-23, minutes and seconds 0-59; there is
// no date and nothing wraps past midnight. Every text argument is trimmed.
#pragma once

#include <QString>

namespace ormivex {

class FunctionTable;

// The characters that separate the parts of a time text: TAB, blank . : / \ - , and the Cyrillic "ю"
// (the key that carries "." on a Russian keyboard).
extern const QString timeSeparators;

// Hour * 10000 + minute * 100 + second, each part falling back to 0; 0 for an empty text.
int Time_ID_Get(const QString& sTime);
// 1, -1 or 0 by Time_ID_Get.
int Time_Compare(const QString& sTime1, const QString& sTime2);
// "HH:MM:SS" (or "HH:MM" for a negative Se) with the separator (":" when empty); empty out of range.
QString Time_HMS_to_String(int Ho, int Mi, int Se, const QString& sSep = QStringLiteral(":"));
// The whole time with seconds, or empty when the text is no time.
QString Time_Normalize(const QString& sTime, const QString& sSep = QStringLiteral(":"));
// At least two of the first three parts numeric, and all three in range.
bool String_IsTime(const QString& sTime);
// On success Ho, Mi and Se receive the parts; on failure they keep their values.
bool Time_String_to_HMS(const QString& sTime, int& Ho, int& Mi, int& Se);
// Minutes from sTime1 to a later sTime2 (seconds do not count); 0 when sTime2 is not later.
int Time2_Minus_Time1(const QString& sTime1, const QString& sTime2);
// The time DT minutes later; empty once the hour passes 23 or the minute goes below 0 within its hour.
QString Time_Plus_Minutes(const QString& sTime, int DT, bool YesFull = false);
// One part of the time, or DefValue when it is missing, not an integer or out of range.
int Time_Hour_Extract(const QString& sTime, int DefValue = 0);
int Time_Minutes_Extract(const QString& sTime, int DefValue = 0);
int Time_Seconds_Extract(const QString& sTime, int DefValue = 0);

// Adds the rows of the time functions (both names each) to the host's table.
void registerTimeFunctions(FunctionTable& table);

} // namespace ormivex
