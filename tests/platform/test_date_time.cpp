// Dates and times against values computed once with the reference runtime: FormatDateTime with every
// letter, the date and time readers with their errors, and the day-count arithmetic.
#include <gtest/gtest.h>

#include <QDate>

#include "platform/date_time.h"

namespace ormivex {
namespace {

// Every test uses these fixed settings. The dot date separator is why "/" in a format prints ".",
// the short and long formats feed "c", "ddddd", "dddddd", "t" and "tt", and the window of 50
// drives the two-digit years.
FormatSettings settings()
{
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.dateSeparator = u'.';
    fs.timeSeparator = u':';
    fs.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.longDateFormat = QStringLiteral("d mmmm yyyy");
    fs.shortTimeFormat = QStringLiteral("hh:nn");
    fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    fs.twoDigitYearCenturyWindow = 50;
    return fs;
}

// stamp spells out every field down to milliseconds, so parsed values and the day-count table can
// be compared as text.
QString stamp(double value)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value, settings());
}

// A value's whole part counts days from 1899-12-30, which is 0, and its fraction is the time of
// day, so 45678.75 is 2025-01-21 18:00. For -1.5 the fraction is used without its sign, giving
// 12:00 on 1899-12-29.
TEST(FormatDateTime, EveryLetterAndQuotedText)
{
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // "c" omits the time at exactly midnight. "m" right after an hour means minutes. An am/pm
    // marker anywhere turns h into a 12-hour clock, showing 0 as 12. Letters with no meaning come
    // out upper-cased, and "/" and ":" print the configured separators. Adjacent quoted pieces
    // join, so 'it''s' prints its. 36526.999988 is 23:59:58.963, so "c" shows 58 seconds, not 59.
    const Case cases[] = {
        {R"~(dd.mm.yyyy hh:nn:ss)~", 45678.75, "21.01.2025 18:00:00"},
        {R"~(dd.mm.yyyy hh:nn:ss)~", 0, "30.12.1899 00:00:00"},
        {R"~(dd.mm.yyyy hh:nn:ss)~", -1.5, "29.12.1899 12:00:00"},
        {R"~(d/m/yy h:n:s)~", 45678.75, "21.1.25 18:0:0"},
        {R"~(ddd dddd mmm mmmm)~", 45678.75, "Tue Tuesday Jan January"},
        {R"~(c)~", 45678.75, "21.01.2025 18:00:00"},
        {R"~(c)~", 0, "30.12.1899"},
        {R"~(c)~", -1.5, "29.12.1899 12:00:00"},
        {R"~(c)~", 36526.999988, "01.01.2000 23:59:58"},
        {R"~(c)~", 45292.0, "01.01.2024"},
        {R"~(c)~", 2.0000115740740741, "01.01.1900 00:00:01"},
        {R"~(c)~", 45300.5123456, "09.01.2024 12:17:46"},
        {R"~(c)~", 0.041666666666666664, "30.12.1899 01:00:00"},
        {R"~(ddddd)~", 45678.75, "21.01.2025"},
        {R"~(dddddd)~", 45678.75, "21 January 2025"},
        {R"~(t)~", 45678.75, "18:00"},
        {R"~(tt)~", 45678.75, "18:00:00"},
        {R"~(hh:mm)~", 45678.75, "18:00"},
        {R"~(mm)~", 45678.75, "01"},
        {R"~(h:m)~", 45678.75, "18:0"},
        {R"~(yyyy-mm-dd"T"hh:nn:ss.zzz)~", 45678.75, "2025-01-21T18:00:00.000"},
        {R"~(z zzz)~", 45678.75, "0 000"},
        {R"~(h am/pm)~", 45678.75, "6 pm"},
        {R"~(h am/pm)~", 0, "12 am"},
        {R"~(h am/pm)~", -1.5, "12 pm"},
        {R"~(h am/pm)~", 36526.999988, "11 pm"},
        {R"~(h am/pm)~", 45292.0, "12 am"},
        {R"~(h am/pm)~", 2.0000115740740741, "12 am"},
        {R"~(h am/pm)~", 45300.5123456, "12 pm"},
        {R"~(h am/pm)~", 0.041666666666666664, "1 am"},
        {R"~(hh:nn AM/PM)~", 45678.75, "06:00 PM"},
        {R"~(h a/p)~", 45678.75, "6 p"},
        {R"~(h A/P)~", 45678.75, "6 P"},
        {R"~(hh ampm)~", 45678.75, "06 PM"},
        {R"~('quoted' d)~", 45678.75, "quoted 21"},
        {R"~("dq" m)~", 45678.75, "dq 1"},
        {R"~(yyy y yyyyy)~", 45678.75, "2025 25 2025"},
        {R"~(dddddd dd)~", 45678.75, "21 January 2025 21"},
        {R"~(dddddd dd)~", 0, "30 December 1899 30"},
        {R"~(dddddd dd)~", -1.5, "29 December 1899 29"},
        {R"~(dddddd dd)~", 36526.999988, "1 January 2000 01"},
        {R"~(dddddd dd)~", 45292.0, "1 January 2024 01"},
        {R"~(dddddd dd)~", 2.0000115740740741, "1 January 1900 01"},
        {R"~(dddddd dd)~", 45300.5123456, "9 January 2024 09"},
        {R"~(dddddd dd)~", 0.041666666666666664, "30 December 1899 30"},
        {R"~(hh:nn:ss.zzz)~", 45678.75, "18:00:00.000"},
        {R"~(hh:nn:ss.zzz)~", 0, "00:00:00.000"},
        {R"~(hh:nn:ss.zzz)~", -1.5, "12:00:00.000"},
        {R"~(hh:nn:ss.zzz)~", 36526.999988, "23:59:58.963"},
        {R"~(hh:nn:ss.zzz)~", 45292.0, "00:00:00.000"},
        {R"~(hh:nn:ss.zzz)~", 2.0000115740740741, "00:00:01.000"},
        {R"~(hh:nn:ss.zzz)~", 45300.5123456, "12:17:46.660"},
        {R"~(hh:nn:ss.zzz)~", 0.041666666666666664, "01:00:00.000"},
        {R"~(/ :)~", 45678.75, ". :"},
        {R"~(m/d)~", 45678.75, "1.21"},
        {R"~(hhh nnn sss)~", 45678.75, "18 00 00"},
        {R"~(e ee)~", 45678.75, "E EE"},
        {R"~(gg)~", 45678.75, "GG"},
        {R"~(x d x)~", 45678.75, "X 21 X"},
        {R"~(am/pm h)~", 45678.75, "pm 6"},
        {R"~(d 'it''s' m)~", 45678.75, "21 its 1"},
        {R"~(hhmm)~", 45678.75, "1800"},
        {R"~(hh:mm:ss)~", 45678.75, "18:00:00"},
        {R"~(mmmm m)~", 45678.75, "January 1"},
        {R"~(D M Y H N S)~", 45678.75, "21 1 25 18 0 0"},
        {R"~(AMPM h)~", 45678.75, "PM 6"},
        {R"~(c dd)~", 45678.75, "21.01.2025 18:00:00 21"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, settings()).toStdString(), c.expected)
            << c.format << " " << c.value;
    // A bare "a" that starts no am/pm marker throws. DateTimeToStr adds the time only when the
    // fraction is non-zero, so 45678 prints just the date, while 0.5 prints both.
    EXPECT_THROW(FormatDateTime(QStringLiteral("a"), 1, settings()), ConvertError);
    EXPECT_EQ(DateToStr(45678.75, settings()), QStringLiteral("21.01.2025"));
    EXPECT_EQ(TimeToStr(45678.75, settings()), QStringLiteral("18:00:00"));
    EXPECT_EQ(DateTimeToStr(45678, settings()), QStringLiteral("21.01.2025"));
    EXPECT_EQ(DateTimeToStr(0.5, settings()), QStringLiteral("30.12.1899 12:00:00"));
}

// A null expected means the parse must throw ConvertError with this message; the empty default
// matters only then.
struct ParseCase {
    const char* text;
    const char* expected; // nullptr: an error with the message below
    const char* message = "";
};

// On success the stamp is compared with expected, or with "(error)" when an error was due, so the
// failure shows the value that came back. On ConvertError the message is compared, or "(no error)"
// when a value was due. Any other exception escapes and fails the test.
void checkParse(const ParseCase* begin, const ParseCase* end, double (*parse)(const QString&, const FormatSettings&),
                const FormatSettings& fs)
{
    for (const ParseCase* c = begin; c != end; ++c) {
        try {
            const double v = parse(QString::fromUtf8(c->text), fs);
            EXPECT_EQ(stamp(v).toStdString(), c->expected ? c->expected : "(error)") << c->text;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message().toStdString(), c->expected ? "(no error)" : c->message) << c->text;
        }
    }
}

// Numbers are read in shortDateFormat's order and must be joined by dateSeparator. A wrong
// separator, an empty part or an extra field gives the format message, while numbers that form no
// calendar date give "Invalid date". The two-digit rows depend on the current year through the
// window.
TEST(StrToDate, NumbersInTheShortDateOrder)
{
    const ParseCase cases[] = {
        {"21.01.2025", "2025-01-21 00:00:00.000"},
        {"1.2.2024", "2024-02-01 00:00:00.000"},
        {"01.02.24", "2024-02-01 00:00:00.000"},
        {"31.02.2024", nullptr, "Invalid date"},
        {"29.02.2023", nullptr, "Invalid date"},
        {"29.02.2024", "2024-02-29 00:00:00.000"},
        {" 5.6.2020 ", "2020-06-05 00:00:00.000"},
        {"5/6/2020", nullptr, "\"5/6/2020\" is not a valid date format"},
        {"5-6-2020", nullptr, "\"5-6-2020\" is not a valid date format"},
        {"x", nullptr, "\"x\" is not a valid date format"},
        {"", nullptr, "\"\" is not a valid date format"},
        {"1.2.3.4", nullptr, "\"1.2.3.4\" is not a valid date format"},
        {"32.01.2024", nullptr, "Invalid date"},
        {"00.01.2024", nullptr, "Invalid date"},
        {"1.13.2024", nullptr, "Invalid date"},
        {"1.1.0", "2000-01-01 00:00:00.000"},
        {"1.1.99", "1999-01-01 00:00:00.000"},
        {"1.1.49", "2049-01-01 00:00:00.000"},
        {"1.1.50", "2050-01-01 00:00:00.000"},
        {"01.01.0001", "0001-01-01 00:00:00.000"},
        {"31.12.9999", "9999-12-31 00:00:00.000"},
        {"1. 2. 2024", "2024-02-01 00:00:00.000"},
        {"1..2024", nullptr, "\"1..2024\" is not a valid date format"},
    };
    checkParse(std::begin(cases), std::end(cases), &StrToDate, settings());

    // Changing shortDateFormat changes the field order, and dateSeparator changes with it. Under
    // m/d/yyyy, "13/2/2024" has month 13; under yyyy-mm-dd, "24" is read as a two-digit year.
    FormatSettings mdy = settings();
    mdy.shortDateFormat = QStringLiteral("m/d/yyyy");
    mdy.dateSeparator = u'/';
    FormatSettings ymd = settings();
    ymd.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    ymd.dateSeparator = u'-';
    const ParseCase mdyCases[] = {
        {"2/13/2024", "2024-02-13 00:00:00.000"},
        {"13/2/2024", nullptr, "Invalid date"},
    };
    checkParse(std::begin(mdyCases), std::end(mdyCases), &StrToDate, mdy);
    const ParseCase ymdCases[] = {
        {"2024-02-13", "2024-02-13 00:00:00.000"},
        {"24-2-13", "2024-02-13 00:00:00.000"},
    };
    checkParse(std::begin(ymdCases), std::end(ymdCases), &StrToDate, ymd);
}

// A date with fewer fields takes the rest from today: "1.2" takes the year, and "5" takes the
// month and year.
TEST(StrToDate, MissingPartsComeFromToday)
{
    const QDate today = QDate::currentDate();
    EXPECT_EQ(StrToDate(QStringLiteral("1.2"), settings()), EncodeDate(today.year(), 2, 1));
    EXPECT_EQ(StrToDate(QStringLiteral("5"), settings()), EncodeDate(today.year(), today.month(), 5));
    // Two-digit years: within the window before this year, else the next century.
    const int base = today.year() - 50;
    // With this year Y, base is Y-50. The two digits of Y-49, the oldest year in the window, map
    // to Y-49, and those of Y+49, the newest, map to Y+49.
    const int twoDigits = (base + 1) % 100;
    EXPECT_EQ(StrToDate(QStringLiteral("1.1.%1").arg(twoDigits), settings()), EncodeDate(base + 1, 1, 1));
    EXPECT_EQ(StrToDate(QStringLiteral("1.1.%1").arg((base + 99) % 100), settings()), EncodeDate(base + 99, 1, 1));
}

// Hours run from 0 to 23 and minutes from 0 to 59. A lone number is an hour, and AM/PM in either
// case shifts it, with 12 AM being 0. After the seconds dot come whole milliseconds, so ".5" is 5
// ms. More than three digits, a fourth field, a minus sign or a dot in place of the colon all
// fail.
TEST(StrToTime, HoursMinutesSecondsAndMarkers)
{
    const ParseCase cases[] = {
        {"12:30", "1899-12-30 12:30:00.000"},
        {"12:30:45", "1899-12-30 12:30:45.000"},
        {"12:30:45.123", "1899-12-30 12:30:45.123"},
        {"1:2:3", "1899-12-30 01:02:03.000"},
        {"23:59:59", "1899-12-30 23:59:59.000"},
        {"24:00", nullptr, "\"24:00\" is not a valid time"},
        {"12:60", nullptr, "\"12:60\" is not a valid time"},
        {"7", "1899-12-30 07:00:00.000"},
        {"7:5 PM", "1899-12-30 19:05:00.000"},
        {"7:5 am", "1899-12-30 07:05:00.000"},
        {"12:00 AM", "1899-12-30 00:00:00.000"},
        {"12:00 PM", "1899-12-30 12:00:00.000"},
        {"x", nullptr, "\"x\" is not a valid time"},
        {"", nullptr, "\"\" is not a valid time"},
        {"12:30:45.5", "1899-12-30 12:30:45.005"},
        {" 08:15 ", "1899-12-30 08:15:00.000"},
        {"10:20:30:40", nullptr, "\"10:20:30:40\" is not a valid time"},
        {"-1:00", nullptr, "\"-1:00\" is not a valid time"},
        {"12.30", nullptr, "\"12.30\" is not a valid time"},
        {"1:2:3.4567", nullptr, "\"1:2:3.4567\" is not a valid time"},
    };
    checkParse(std::begin(cases), std::end(cases), &StrToTime, settings());
}

// The date comes first and the time follows after whitespace, which may be several spaces. A text
// that is only a time lands on day 0, and the error names only the piece that failed.
TEST(StrToDateTime, DateThenTime)
{
    const ParseCase cases[] = {
        {"21.01.2025 18:30", "2025-01-21 18:30:00.000"},
        {"21.01.2025", "2025-01-21 00:00:00.000"},
        {"21.01.2025 18:30:15", "2025-01-21 18:30:15.000"},
        {"18:30", "1899-12-30 18:30:00.000"},
        {"21.01.2025  7:05:09", "2025-01-21 07:05:09.000"},
        {"21.01.2025 x", nullptr, "\"x\" is not a valid time"},
        {"x 18:00", nullptr, "\"x\" is not a valid date format"},
    };
    checkParse(std::begin(cases), std::end(cases), &StrToDateTime, settings());
}

TEST(DateArithmetic, EncodeDecodeAndCalendar)
{
    // EncodeDate counts days from 1899-12-30, so 1899-12-29 is -1. EncodeTime gives a fraction of
    // a day: 23:59:59.999 is 86399.999 / 86400.
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
    EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTimeDay);
    EXPECT_EQ(EncodeDate(9999, 12, 31), MaxDateTimeDay);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    EXPECT_NEAR(EncodeTime(23, 59, 59, 999), 0.999999988426, 1e-12);
    try {
        EncodeDate(2024, 2, 30);
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        // The message prints the fields unpadded, as they were passed.
        EXPECT_EQ(e.message(), QStringLiteral("2024-2-30 is not a valid date"));
    }
    try {
        EncodeTime(24, 0, 0, 0);
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("24:0:0.0 is not a valid time"));
    }
    // DayOfWeek runs from 1 for Sunday to 7 for Saturday; 45678.75 is a Tuesday, so 3. -0.25 stays
    // on day 0 at 06:00, and 0.99999999999 rounds to midnight of the next day.
    const struct {
        double value;
        int dayOfWeek;
        const char* text;
    } days[] = {
        {0, 7, "1899-12-30 00:00:00.000"},
        {45678.75, 3, "2025-01-21 18:00:00.000"},
        {-1.5, 6, "1899-12-29 12:00:00.000"},
        {-0.25, 7, "1899-12-30 06:00:00.000"},
        {0.99999999999, 1, "1899-12-31 00:00:00.000"},
        {-693593, 2, "0001-01-01 00:00:00.000"},
    };
    for (const auto& d : days) {
        EXPECT_EQ(DayOfWeek(d.value), d.dayOfWeek) << d.value;
        EXPECT_EQ(stamp(d.value).toStdString(), d.text);
    }
    int y, m, d, h, n, s, ms;
    // 0.5123456 of a day is 44266.65984 seconds, which decodes to 12:17:46 and 660 ms, rounding to
    // the nearest millisecond.
    DecodeDate(45300.5123456, y, m, d);
    DecodeTime(45300.5123456, h, n, s, ms);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, ms}), QList<int>({2024, 1, 9, 12, 17, 46, 660}));
    // A day count of 1e9 lies beyond the supported range and throws.
    EXPECT_THROW(DecodeDate(1e9, y, m, d), ConvertError);

    // 1900 is a century year not divisible by 400, so it is not a leap year. A month outside 1 to
    // 12 throws instead of giving a count.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_THROW(DaysInMonth(2024, 13), ConvertError);
    EXPECT_THROW(DaysInMonth(2024, 0), ConvertError);
}

} // namespace
} // namespace ormivex
