// Format against values computed once with the reference runtime: every conversion letter, index, width,
// precision, '*', left alignment, and the argument mismatches that raise errors.
#include <gtest/gtest.h>

#include "platform/sysutils_format.h"

namespace ormivex {
namespace {

// Int and Int64 arguments differ in width: "%u" of I(-1) gives 4294967295 and "%x" of I(-1) gives
// FFFFFFFF, while L(-5) gives 18446744073709551611 and FFFFFFFFFFFFFFFB.
FormatArg I(qint64 v)
{
    return FormatArg::fromInt(v);
}
FormatArg L(qint64 v)
{
    return FormatArg::fromInt64(v);
}
FormatArg F(double v)
{
    return FormatArg::fromFloat(v);
}
FormatArg S(const char* v)
{
    return FormatArg::fromString(QString::fromUtf8(v));
}
FormatArg B(bool v)
{
    return FormatArg::fromBool(v);
}
// A pointer prints as 16 hexadecimal digits, so P(0) gives sixteen zeros.
FormatArg P(qint64 v)
{
    return FormatArg::fromPointer(v);
}

// Fixed separators and currency fields keep the expected texts independent of the machine's
// locale; with them "%m" of 1234567.891 gives "1 234 567.89 р.".
FormatSettings settings()
{
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u' ';
    fs.currencyString = QStringLiteral("р.");
    fs.currencyFormat = 3;
    fs.negCurrFormat = 8;
    fs.currencyDecimals = 2;
    return fs;
}

struct Case {
    const char* format;
    QList<FormatArg> args;
    const char* expected;
};

// Trace "%5.3d" of -7: precision pads the digits to "007", the sign gives "-007", width 5 gives "
// -007". Width never truncates, as "%-3s" of "abcdef" shows. "%1:s %0:s %s" gives "b a b" because
// an unindexed conversion takes the argument after the last one used.
TEST(Format, ConversionsWidthsAndPrecisions)
{
    // "%.2f" gives "1.00" for 1.005 and "1.11" for 1.115 since those doubles lie just below the
    // half, while "%.0f" takes 2.5 to 3 and 3.5 to 4. "%e" without precision shows 17 significant
    // digits and a three-digit exponent, "%f" and "%n" default to two decimals, and "%n" of
    // -0.000123 loses its sign.
    const Case cases[] = {
        {"%d-%s", {I(5), S("x")}, "5-x"},
        {"%d", {I(-42)}, "-42"},
        {"%5d|%-5d|%.3d|%5.3d", {I(42), I(42), I(42), I(-7)}, "   42|42   |042| -007"},
        {"%d", {L(9223372036854775807LL)}, "9223372036854775807"},
        {"%u", {I(-1)}, "4294967295"},
        {"%u", {L(-5)}, "18446744073709551611"},
        {"%x|%X|%.4x|%8x", {I(255), I(255), I(255), I(-1)}, "FF|FF|00FF|FFFFFFFF"},
        {"%x", {L(-5)}, "FFFFFFFFFFFFFFFB"},
        {"%s|%10s|%-10s|%.2s", {S("abc"), S("abc"), S("abc"), S("abc")}, "abc|       abc|abc       |ab"},
        {"%e", {F(1234.5678)}, "1.2345678000000000E+003"},
        {"%.3e|%10.2e", {F(1234.5678), F(1234.5678)}, "1.23E+003|  1.2E+003"},
        {"%e", {F(-0.000123)}, "-1.2300000000000001E-004"},
        {"%f|%.0f|%.4f|%10.1f|%-10.1f|",
         {F(1234.5678), F(1234.5678), F(1234.5678), F(1234.5678), F(1234.5678)},
         "1234.57|1235|1234.5678|    1234.6|1234.6    |"},
        {"%f|%.1f|%.2f", {F(2.5), F(2.5), F(1.005)}, "2.50|2.5|1.00"},
        {"%.2f|%.2f|%.0f|%.0f", {F(1.115), F(8.345), F(2.5), F(3.5)}, "1.11|8.35|3|4"},
        {"%g|%g|%g|%g",
         {F(1234.5678), F(-0.000123), F(1e20), F(0.1)},
         "1234.5678|-0.00012300000000000001|1E20|0.10000000000000001"},
        {"%.3g|%.10g|%g", {F(1234.5678), F(1234.5678), F(1e-7)}, "1.23E3|1234.5678|9.9999999999999995E-8"},
        {"%n|%.0n|%.3n|%n",
         {F(1234567.891), F(1234567.891), F(1234567.891), F(-0.000123)},
         "1 234 567.89|1 234 568|1 234 567.891|0.00"},
        {"%m|%.0m|%m", {F(1234567.891), F(1234567.891), F(-42.5)}, "1 234 567.89 р.|1 234 568 р.|-42.50 р."},
        {"%1:s %0:s %s", {S("a"), S("b")}, "b a b"},
        {"%*d|%-*d|%.*f|%*.*f",
         {I(6), I(42), I(6), I(42), I(2), F(1234.5678), I(10), I(1), F(1234.5678)},
         "    42|42    |1234.57|    1234.6"},
        {"100%% %s", {S("x")}, "100% x"},
        {"%p", {P(0)}, "0000000000000000"},
        {"%0:s%0:s%s", {S("a"), S("b")}, "aab"},
        {"%-3s|", {S("abcdef")}, "abcdef|"},
        {"%D %S %E", {I(1), S("q"), F(2.5)}, "1 q 2.5000000000000000E+000"},
        {"%f|%e|%g", {F(0.0), F(0.0), F(0.0)}, "0.00|0.0000000000000000E+000|0"},
        {"%.20f", {F(0.1)}, "0.100000000000000006"},
        {"%.17e", {F(0.1)}, "1.0000000000000001E-001"},
        {"%.0e|%.1e", {F(1234.5678), F(1234.5678)}, "1.2E+003|1.2E+003"},
        {"%n", {F(-1234.5)}, "-1 234.50"},
    };
    const FormatSettings fs = settings();
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, fs).toStdString(), c.expected) << c.format;
}

// The message quotes the whole conversion with index, alignment, width and precision, as
// "%1:-8.3s" shows, or just "%*" when the width argument has the wrong type; a boolean suits none
// of %s, %d and %x.
TEST(Format, MismatchedArgumentsRaiseConvertErrors)
{
    // A missing argument is an index error; an argument of the wrong type names the conversion.
    const Case cases[] = {
        {"%f", {I(5)}, "Invalid argument type for \"%f\" in format \"%f\""},
        {"%s", {I(5)}, "Invalid argument type for \"%s\" in format \"%s\""},
        {"%s", {F(2.5)}, "Invalid argument type for \"%s\" in format \"%s\""},
        {"%s", {B(true)}, "Invalid argument type for \"%s\" in format \"%s\""},
        {"%d", {B(true)}, "Invalid argument type for \"%d\" in format \"%d\""},
        {"%x", {B(true)}, "Invalid argument type for \"%x\" in format \"%x\""},
        {"%d", {S("x")}, "Invalid argument type for \"%d\" in format \"%d\""},
        {"%d", {F(2.5)}, "Invalid argument type for \"%d\" in format \"%d\""},
        {"%s %s", {S("a")}, "Invalid argument index in format \"%s %s\""},
        {"%5:d", {I(1)}, "Invalid argument index in format \"%5:d\""},
        {"%e", {S("x")}, "Invalid argument type for \"%e\" in format \"%e\""},
        {"%x", {F(2.5)}, "Invalid argument type for \"%x\" in format \"%x\""},
        {"a=%d b=%1:-8.3s", {I(1), I(2)}, "Invalid argument type for \"%1:-8.3s\" in format \"a=%d b=%1:-8.3s\""},
        {"%*d", {S("x"), I(1)}, "Invalid argument type for \"%*\" in format \"%*d\""},
        {"%p", {I(1)}, "Invalid argument type for \"%p\" in format \"%p\""},
    };
    const FormatSettings fs = settings();
    for (const Case& c : cases) {
        try {
            const QString text = Format(QString::fromUtf8(c.format), c.args, fs);
            // Reached only when Format returns instead of throwing; the failure reports the text
            // it produced.
            ADD_FAILURE() << c.format << " gave " << text.toStdString();
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message().toStdString(), c.expected);
        }
    }
}

TEST(Format, UnknownConversionWritesNothing)
{
    // An unknown letter or a trailing '%' drops the conversion while the surrounding text stays.
    EXPECT_EQ(Format(QStringLiteral("a%yb"), {I(1)}, settings()), QStringLiteral("ab"));
    EXPECT_EQ(Format(QStringLiteral("a%"), {I(1)}, settings()), QStringLiteral("a"));
    // "%-*d" takes -5 as width and 3 as value, giving "3" left-aligned in five; "%.3x" of -1 stays
    // FFFFFFFF since precision never cuts digits; "%.3u" pads 5 to "005"; "%3.1s" cuts "abc" to
    // "a" and right-aligns it in three.
    EXPECT_EQ(Format(QStringLiteral("%-*d|%.3x|%.3u|%3.1s|"), {I(-5), I(3), I(-1), I(5), S("abc")}, settings()),
              QStringLiteral("3    |FFFFFFFF|005|  a|"));
    // Fixed notation writes 1e20 with all 21 digits, and money that rounds to zero shows no minus
    // sign.
    EXPECT_EQ(Format(QStringLiteral("%.2f|%.2m"), {F(1e20), F(-0.001)}, settings()),
              QStringLiteral("100000000000000000000.00|0.00 р."));
}

TEST(Format, LargeWidthsAreKeptAndHugeOnesFail)
{
    EXPECT_EQ(Format(QStringLiteral("%2000000d"), {I(1)}, settings()).size(), 2000000);
    // A negative '*' width aligns left: 3,000,000 characters plus '|' give 3,000,001.
    EXPECT_EQ(Format(QStringLiteral("%*d|"), {I(-3000000), I(1)}, settings()).size(), 3000001);
    // The largest int width, the most negative int width and literal widths or precisions beyond
    // 32 bits all throw ConvertError instead of producing text.
    EXPECT_THROW(Format(QStringLiteral("%*d"), {I(2147483647), I(1)}, settings()), ConvertError);
    EXPECT_THROW(Format(QStringLiteral("%*d|"), {I(-2147483648LL), I(1)}, settings()), ConvertError);
    EXPECT_THROW(Format(QStringLiteral("%99999999999d"), {I(1)}, settings()), ConvertError);
    EXPECT_THROW(Format(QStringLiteral("%.99999999999f"), {F(1)}, settings()), ConvertError);
}

} // namespace
} // namespace ormivex

namespace ormivex {
namespace {

TEST(FormatMaskText, DataPositionsLiteralsAndSavedLiterals)
{
    // The format settings are process-wide; they are saved here and restored at the end, so later
    // tests see them unchanged.
    const FormatSettings saved = formatSettings();
    FormatSettings fs = saved;
    fs.dateSeparator = u'.';
    fs.timeSeparator = u':';
    setFormatSettings(fs);
    // A mask reads "mask;save;blank". With save 0 the value holds only data characters, with 1 it
    // includes the literals, so "ab-cd" gives "ab--c" under 0 but "ab-cd" under 1. Empty positions
    // come out as spaces whatever the blank character, '/' and ':' become the date and time
    // separators, and extra data is dropped, as "9999" of "123456" shows.
    const struct {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        {"000-00-00;0;_", "1234567", "123-45-67"},
        {"000-00-00;0;_", "123", "123-  -  "},
        {"000-00-00;1;_", "123-45-67", "123-45-67"},
        {"000-00-00;1;_", "1234567", "123-  -  "},
        {"(999) 000-0000;0;_", "5551234567", "(555) 123-4567"},
        {"(999) 000-0000;0; ", "555123", "(555) 123-    "},
        {"(999)000-0000;1;_", "(555)123-4567", "(555)123-4567"},
        {">LL-0000;0;_", "ab1234", "ab-1234"},
        {"<LL;0;_", "AB", "AB"},
        {">L<ll;0;_", "hELLO", "hEL"},
        {"AAA;0;_", "a1b", "a1b"},
        {"aaa;0;*", "x", "x  "},
        {"CCC;0;_", "!@#", "!@#"},
        {"ccc;0;_", "a", "a  "},
        {"99:99;0;_", "1230", "12:30"},
        {"00/00/0000;0;_", "01022024", "01.02.2024"},
        {"!99/99/0000;1;_", "1/2/2024", "24.  .    "},
        {"\\A000;0;_", "123", "A123"},
        {"\\(000\\);1;_", "(123)", "(123)"},
        {"#999;0;_", "-12", "-12 "},
        {"#999;0;_", "+5", "+5  "},
        {"LLL;0;_", "a1b", "a1b"},
        {"000;0;_", "12a", "12a"},
        {"000", "1234", "123"},
        {"000;0", "12", "12 "},
        {"00_00;0;_", "1234", "12_34"},
        {"00 00;0;*", "1234", "12 34"},
        {"!000;0;_", "12", " 12"},
        {"!>LLL;0;_", "ab", " ab"},
        {"0000;1;_", "12", "12  "},
        {"l0l;0;_", "a1b", "a1b"},
        {"999;0;_", " 5 ", " 5 "},
        {"AA-AA;0;_", "ab-cd", "ab--c"},
        {"AA-AA;1;_", "ab-cd", "ab-cd"},
        {"99.99;0;_", "1234", "12.34"},
        {"99,99;1;_", "12,34", "12,34"},
        {">aaa;0;_", "ab1", "ab1"},
        {"0000;0;#", "12", "12  "},
        {"LL;0;", "ab", "ab; ;"},
        {"9999;0;_", "123456", "1234"},
    };
    // Characters outside a position's class are kept, so "000" of "12a" keeps the letter, and a
    // leading '!' right-aligns short data, so "!000" of "12" gives " 12".
    for (const auto& c : cases)
        EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)).toStdString(), c.expected)
            << c.mask << " " << c.value;
    // Without a mask the value stays as it is.
    EXPECT_EQ(FormatMaskText(QString(), QStringLiteral("abc")), QStringLiteral("abc"));
    setFormatSettings(saved);
}

} // namespace
} // namespace ormivex
