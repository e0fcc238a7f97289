// Time-of-day functions: tables of texts and their results.
#include "library/time_functions.h"

#include <gtest/gtest.h>

using namespace ormivex;

namespace {
// The tables hold UTF-8 literals, some with a Cyrillic letter as separator, and q reads each one
// as UTF-8 before it reaches the functions.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

// A text is a time when it has an hour and a minute in range; readable seconds must be below 60,
// but unreadable seconds ("12:30:xx") are tolerated. Colons, dots, spaces, tabs, slashes,
// backslashes, dashes, commas and a Cyrillic letter all separate fields, even doubled, but a
// semicolon does not.
TEST(TimeFunctions, StringIsTime)
{
    struct Case {
        const char* text;
        bool isTime;
    } cases[] = {
        {"9:05", true},      {"9.05.30", true}, {"9ю05", true},      {" 9 05 ", true},   {"9\t05", true},
        {"9/05\\30", true},  {"9-05,30", true}, {"9::05", true},     {"12:30:xx", true}, {"23:59:59", true},
        {"9", false},        {"abc", false},    {"", false},         {"24:00", false},   {"12:60", false},
        {"12:30:60", false}, {"-1:30", true},   {"xx:30:yy", false}, {"9;05", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String_IsTime(q(c.text)), c.isTime) << c.text;
}

// Each field is padded to two digits and missing or unreadable seconds become 00. A separator that
// trims to nothing falls back to ":", and " - " trims to "-", giving "07-03-09". An out-of-range
// hour yields an empty string.
TEST(TimeFunctions, NormalizeAndHmsToString)
{
    struct Case {
        const char *text, *sep, *result;
    } normalize[] = {
        {"9:5", ":", "09:05:00"},      {"9:5", ".", "09.05.00"},  {"25:00", ":", ""},
        {"9:5", "", "09:05:00"},       {"9:5", "  ", "09:05:00"}, {" 7ю3ю9 ", " - ", "07-03-09"},
        {"12:30:xx", ":", "12:30:00"},
    };
    for (const Case& c : normalize)
        EXPECT_EQ(Time_Normalize(q(c.text), q(c.sep)), q(c.result)) << c.text;

    // A negative seconds value drops the seconds field, so 7, 3, -1 gives "07:03". Any field out
    // of range, including seconds of 60 or an hour of -1, gives an empty string.
    struct Hms {
        int h, m, s;
        const char *sep, *result;
    } hms[] = {
        {7, 3, -1, ":", "07:03"},      {7, 3, 9, "-", "07-03-09"},    {24, 0, 0, ":", ""}, {0, 0, 0, "", "00:00:00"},
        {23, 59, 59, ":", "23:59:59"}, {23, 60, 0, ":", ""},          {-1, 0, 0, ":", ""}, {1, 2, 60, ":", ""},
        {1, 2, -5, "", "01:02"},       {10, 20, 30, "ч", "10ч20ч30"},
    };
    for (const Hms& c : hms)
        EXPECT_EQ(Time_HMS_to_String(c.h, c.m, c.s, q(c.sep)), q(c.result)) << c.h << ' ' << c.m << ' ' << c.s;
}

// Each extractor returns its default when its field is missing or out of range, so "10:60" with
// default 7 gives 7. A dot or comma also splits fields, and a fourth field is ignored.
TEST(TimeFunctions, Extract)
{
    struct Case {
        int part; // 1 hour, 2 minutes, 3 seconds
        const char* text;
        int def, result;
    } cases[] = {
        {1, "23:10", 0, 23},    {1, "24:10", -1, -1}, {2, "10", 0, 0},    {3, "10:20:3x", 5, 5},
        {3, "10:20:30", 5, 30}, {2, "10:60", 7, 7},   {2, "10:-5", 7, 5}, {1, "", 4, 4},
        {1, "$A:00", 0, 10},    {3, "1:2.5", 9, 5},   {2, "1:2,5", 9, 2}, {3, "1:2:3:4", 0, 3},
    };
    for (const Case& c : cases) {
        const QString t = q(c.text);
        const int got = c.part == 1   ? Time_Hour_Extract(t, c.def)
                        : c.part == 2 ? Time_Minutes_Extract(t, c.def)
                                      : Time_Seconds_Extract(t, c.def);
        EXPECT_EQ(got, c.result) << c.part << ' ' << c.text;
    }
}

// The id packs hours*10000 + minutes*100 + seconds, so "09:05:30" gives 90530. An invalid or empty
// time gives 0, and an unreadable minute counts as 0.
TEST(TimeFunctions, IdCompareAndDifference)
{
    EXPECT_EQ(Time_ID_Get("09:05:30"), 90530);
    EXPECT_EQ(Time_ID_Get(""), 0);
    EXPECT_EQ(Time_ID_Get("25:70:99"), 0);
    EXPECT_EQ(Time_ID_Get("23:x:15"), 230015);

    struct Cmp {
        const char *a, *b;
        int result;
    } compare[] = {
        {"9:5", "09:05:00", 0}, {"10:00", "9:59", 1}, {"9:59", "10:00", -1}, {"", "00:00", 0}, {"10:00:01", "10:00", 1},
    };
    for (const Cmp& c : compare)
        EXPECT_EQ(Time_Compare(q(c.a), q(c.b)), c.result) << c.a << " " << c.b;

    // The result is whole minutes from a to b with seconds dropped, so "10:00:50" to "10:01:10"
    // gives 1 although only 20 seconds pass. A later a, or an empty text on either side, gives 0.
    struct Diff {
        const char *a, *b;
        int minutes;
    } diff[] = {
        {"09:30", "11:15", 105}, {"11:15", "09:30", 0}, {"10:00:10", "10:00:30", 0}, {"", "10:00", 0},
        {"10:00", "", 0},        {"10:00", "10:00", 0}, {"10:00:50", "10:01:10", 1},
    };
    for (const Diff& c : diff)
        EXPECT_EQ(Time2_Minus_Time1(q(c.a), q(c.b)), c.minutes) << c.a << " " << c.b;
}

// The result never wraps: 08:00 plus 960 minutes reaches 24:00 and gives "", as does adding the
// largest int. full decides whether seconds are printed, and an empty text starts from midnight.
TEST(TimeFunctions, PlusMinutesNeverWraps)
{
    struct Case {
        const char* text;
        int dt;
        bool full;
        const char* result;
    } cases[] = {
        {"09:50", 25, false, "10:15"},  {"09:50:12", 25, true, "10:15:12"},
        {"23:50", 20, false, ""},       {"09:10", -20, false, ""},
        {"", 5, false, "00:00"},        {"", 5, true, "00:00:00"},
        {"09:50", -20, false, "09:30"}, {"09:50:12", 25, false, "10:15"},
        {"08:00", 900, false, "23:00"}, {"08:00", 960, false, ""},
        {"9.5", 0, true, "09:05:00"},   {"23:59", 2147483647, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time_Plus_Minutes(q(c.text), c.dt, c.full), q(c.result)) << c.text << " + " << c.dt;
}

// Packing h, m and s into one number checks all three at once, and shows that a failed parse
// leaves them as they were.
TEST(TimeFunctions, StringToHmsKeepsVariablesOnFailure)
{
    int h = 1, m = 2, s = 3;
    EXPECT_FALSE(Time_String_to_HMS("abc", h, m, s));
    EXPECT_EQ(h * 10000 + m * 100 + s, 10203);
    EXPECT_FALSE(Time_String_to_HMS("24:00", h, m, s));
    EXPECT_EQ(h * 10000 + m * 100 + s, 10203);
    EXPECT_TRUE(Time_String_to_HMS(q("21ю07"), h, m, s));
    EXPECT_EQ(h * 10000 + m * 100 + s, 210700);
    EXPECT_TRUE(Time_String_to_HMS("6.5.4", h, m, s));
    EXPECT_EQ(h * 10000 + m * 100 + s, 60504);
}
