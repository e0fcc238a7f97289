// FloatToStr, FloatToStrF and FormatFloat against values computed once with the reference runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sysutils_format.h"

namespace ormivex {
namespace {

// Point as the decimal separator and comma for grouping; every other FormatSettings field keeps
// its default. The FloatToStrF table relies on this comma, as in "1,234,567" for the Number form.
FormatSettings pointSettings()
{
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u',';
    return fs;
}

// Grouping is a space here, so in the FormatFloat table the ',' of a pattern (the grouping marker)
// and the character it produces can be told apart: "#,##0.00" with 1234567.891 gives "1 234
// 567.89".
FormatSettings spaceSettings()
{
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u' ';
    return fs;
}

// The general form keeps at most 15 significant digits and uses fixed notation only while the
// integer part fits in them: 123456789012345 (15 digits) stays fixed, 1234567890123456 (16)
// becomes 1.23456789012346E15. Leading zeros of a small value are not counted, so
// 0.000123456789012345678 keeps 15 digits after them. Small values stay fixed down to 1e-5 and use
// exponent form from 1e-6. The exponent has no plus sign and no leading zeros, and trailing
// mantissa zeros are dropped ("1E15").
TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Rounding to 15 digits comes before the notation is chosen: 999999999999999.5 rounds to
    // 1000000000000000, which has 16 integer digits, so it prints as 1E15, and 0.30000000000000004
    // rounds to 0.3. The literal 9999999999999999.0 cannot be held exactly by a double and is
    // stored as 1e16, hence "1E16".
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-1, "-1"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {1e20, "1E20"},
        {1e-4, "0.0001"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {0.0000123456789, "0.0000123456789"},
        {1e-6, "1E-6"},
        {1.2345e-7, "1.2345E-7"},
        {1.23456789012345678, "1.23456789012346"},
        {3.14159265358979, "3.14159265358979"},
        {-2.5e-10, "-2.5E-10"},
        {1e100, "1E100"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {100, "100"},
        {0.3, "0.3"},
        {0.30000000000000004, "0.3"},
        {999999999999999.5, "1E15"},
        {1.115, "1.115"},
        {0.000123456789012345678, "0.000123456789012346"},
        {9999999999999999.0, "1E16"},
    };
    const FormatSettings fs = pointSettings();
    // Each case streams its input value into the failure message, so a mismatch names the row.
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value, fs), QString::fromLatin1(c.expected)) << c.value;
}

TEST(FormatFloat, SectionsPlaceholdersExponentsAndLiterals)
{
    // Sections split on ';' outside quotes ("a;b"0 is one section). The second section formats
    // negatives without a minus of its own, so "0.0;(0.0)" gives (1.3) for -1.25, and ";0" gives 5
    // for -5. The third is used only for exact zero: 0.01 in "0.0;-0.0;zero" still goes to the
    // first. An empty section, or an empty pattern, falls back to the general form: "0.0;;zero"
    // gives -3 for -3 and "0.0;-0.0;" gives 0 for zero.
    struct Case {
        // The patterns are raw strings, so quotes and backslashes reach FormatFloat as written.
        // Quoted text and unquoted letters are copied where they stand, and a minus sign goes
        // before any leading literal ("x"#0"y" with -42 gives -x42y). A backslash is no escape:
        // "0\#" with 1 gives 0\1, the value filling the last placeholder and the first '0'
        // padding.
        const char* format;
        double value;
        // Only the first '.' is the decimal point ("0.0.0" gives 1.50), and a '0' anywhere in a
        // part makes every place up to it compulsory: "0.#0#" gives 1.50, "0.0#0" gives 1.500 and
        // "0#" pads 5 to 05.
        const char* expected;
    };
    // Rounding is half away from zero: "0" gives 3 for 2.5, 4 for 3.5 and -3 for -2.5. A value
    // that rounds to zero keeps its minus ("-0.00", and "-" for "#" with -0.4), and a '#'-only
    // pattern prints nothing only for exact zero: "#.##" gives an empty string for 0 but ".00" for
    // 0.001. '%' is a plain literal and does not scale. A fixed pattern still writes 1e16 in full
    // but falls back to the general form for 1e17, 1e20 and 1e300.
    const Case cases[] = {
        {R"~(0.00)~", 1.005, R"~(1.00)~"},
        {R"~(0.00)~", 1.115, R"~(1.12)~"},
        {R"~(0.00)~", 0, R"~(0.00)~"},
        {R"~(0.00)~", -0.004, R"~(-0.00)~"},
        {R"~(0.00)~", -1.5, R"~(-1.50)~"},
        {R"~(0.00)~", 1234.5678, R"~(1234.57)~"},
        {R"~(0.00)~", 0.5, R"~(0.50)~"},
        {R"~(#.##)~", 0, R"~()~"},
        {R"~(#.##)~", 0.5, R"~(.5)~"},
        {R"~(#.##)~", 12.345, R"~(12.35)~"},
        {R"~(#.##)~", -0.001, R"~(-.00)~"},
        {R"~(#.##)~", 100, R"~(100)~"},
        {R"~(#,##0.00)~", 1234567.891, R"~(1 234 567.89)~"},
        {R"~(#,##0.00)~", -1234.5, R"~(-1 234.50)~"},
        {R"~(#,##0.00)~", 0.1, R"~(0.10)~"},
        {R"~(#,##0.00)~", 999.999, R"~(1 000.00)~"},
        {R"~(#,##0.00)~", 1e15, R"~(1 000 000 000 000 000.00)~"},
        {R"~(0)~", 2.5, R"~(3)~"},
        {R"~(0)~", 3.5, R"~(4)~"},
        {R"~(0)~", -2.5, R"~(-3)~"},
        {R"~(0)~", 0.49, R"~(0)~"},
        {R"~(0)~", 1e20, R"~(1E20)~"},
        {R"~(000.0)~", 1.25, R"~(001.3)~"},
        {R"~(000.0)~", -7.05, R"~(-007.0)~"},
        {R"~(#)~", 0, R"~()~"},
        {R"~(#)~", 0.4, R"~()~"},
        {R"~(#)~", 12, R"~(12)~"},
        {R"~(0.###)~", 1.5, R"~(1.5)~"},
        {R"~(0.###)~", 1.23456, R"~(1.235)~"},
        {R"~(0.###)~", 2, R"~(2)~"},
        {R"~(0.00E+00)~", 1234.5, R"~(1.23E+03)~"},
        {R"~(0.00E+00)~", 0.000123, R"~(1.23E-04)~"},
        {R"~(0.00E+00)~", -5, R"~(-5.00E+00)~"},
        {R"~(0.00E+00)~", 0, R"~(0.00E+00)~"},
        {R"~(0.0E-0)~", 1234.5, R"~(1.2E3)~"},
        {R"~(0.0E-0)~", 0.000123, R"~(1.2E-4)~"},
        {R"~(##0.0e+000)~", 12345, R"~(123.5e+002)~"},
        {R"~(##0.0e+000)~", 0.5, R"~(500.0e-003)~"},
        {R"~(#.##E+0)~", 0.00012345, R"~(1.23E-4)~"},
        {R"~(0.0;(0.0))~", 1.25, R"~(1.3)~"},
        {R"~(0.0;(0.0))~", -1.25, R"~((1.3))~"},
        {R"~(0.0;(0.0))~", 0, R"~(0.0)~"},
        {R"~(0.0;-0.0;zero)~", 0, R"~(zero)~"},
        {R"~(0.0;-0.0;zero)~", 0.01, R"~(0.0)~"},
        {R"~(0.0;-0.0;zero)~", -0.01, R"~(-0.0)~"},
        {R"~(0.0;-0.0;zero)~", 5, R"~(5.0)~"},
        {R"~(0.0;;zero)~", -3, R"~(-3)~"},
        {R"~(0.0;;zero)~", 0, R"~(zero)~"},
        {R"~('Total: '0.00)~", 3.14159, R"~(Total: 3.14)~"},
        {R"~("x"#0"y")~", 42, R"~(x42y)~"},
        {R"~("x"#0"y")~", -42, R"~(-x42y)~"},
        {R"~(0 'kg')~", 75.4, R"~(75 kg)~"},
        {R"~($#,##0.00)~", 1500, R"~($1 500.00)~"},
        {R"~(0%)~", 12, R"~(12%)~"},
        {R"~()~", 1.5, R"~(1.5)~"},
        {R"~()~", 1e20, R"~(1E20)~"},
        {R"~()~", -0.000001, R"~(-1E-6)~"},
        {R"~(#,##0)~", -1234567, R"~(-1 234 567)~"},
        {R"~(#,##0)~", 12, R"~(12)~"},
        {R"~(0,000)~", 5, R"~(0 005)~"},
        {R"~(00.##)~", 3.1, R"~(03.1)~"},
        {R"~(00.##)~", 123.456, R"~(123.46)~"},
        {R"~(#,#)~", 1234567, R"~(1 234 567)~"},
        {R"~(.00)~", 0.5, R"~(.50)~"},
        {R"~(.00)~", 12.3, R"~(12.30)~"},
        {R"~(#,##0.00;(#,##0.00))~", -1234.567, R"~((1 234.57))~"},
        {R"~(0.00)~", 1e300, R"~(1E300)~"},
        {R"~(0.00)~", -1e-300, R"~(-0.00)~"},
        {R"~(#.##)~", 0.001, R"~(.00)~"},
        {R"~(#.##)~", -0.005, R"~(-.01)~"},
        {R"~(#.##)~", 0.0001, R"~(.00)~"},
        {R"~(#)~", -0.4, R"~(-)~"},
        {R"~(#.#)~", -0.01, R"~(-.0)~"},
        {R"~(0.##)~", -0.001, R"~(-0.00)~"},
        {R"~(0#)~", 5, R"~(05)~"},
        {R"~(0.0#0)~", 1.5, R"~(1.500)~"},
        {R"~(0.#0#)~", 1.5, R"~(1.50)~"},
        {R"~(0.0.0)~", 1.5, R"~(1.50)~"},
        {R"~(0.00)~", 1e17, R"~(1E17)~"},
        {R"~(0.00)~", 9999999999999999.0, R"~(10000000000000000.00)~"},
        {R"~(0.00)~", 1e16, R"~(10000000000000000.00)~"},
        {R"~(00)~", -0.4, R"~(-00)~"},
        {R"~(0.0;;)~", -3, R"~(-3)~"},
        {R"~(;)~", 5, R"~(5)~"},
        {R"~(;0)~", -5, R"~(5)~"},
        {R"~(0.0;-0.0;)~", 0, R"~(0)~"},
        {R"~(0 E+00)~", 5, R"~(5 E+00)~"},
        {R"~(0E)~", 5, R"~(5E)~"},
        {R"~(0e-)~", 5, R"~(5e-)~"},
        {R"~(0.00E+00)~", 9.999e99, R"~(1.00E+100)~"},
        {R"~(0.00E+00)~", 9.999e-101, R"~(1.00E-100)~"},
        {R"~(0,0,0)~", 1234, R"~(1 234)~"},
        {R"~(0.00,)~", 1234.5, R"~(1 234.50)~"},
        {R"~("a;b"0)~", 1, R"~(a;b1)~"},
        {R"~(abc0xyz)~", 1, R"~(abc1xyz)~"},
        {R"~(0\#)~", 1, R"~(0\1)~"},
        {R"~(0.000000)~", 1234567890.123456789, R"~(1234567890.123457)~"},
        {R"~(0.00000000000000000000000)~", 1e-20, R"~(0.00000000000000000001000)~"},
    };
    // The grouping rows depend on this space: a ',' anywhere in a section, even after the decimal
    // point as in "0.00,", groups the integer part, repeated commas act as one ("0,0,0" gives 1
    // 234), and zero padding is grouped too ("0,000" with 5 gives 0 005).
    const FormatSettings fs = spaceSettings();
    // Comparing as std::string lets a mismatch print as readable text; the pattern and value are
    // added to the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, fs).toStdString(), c.expected)
            << c.format << " " << c.value;
}

// The pattern keeps ',' for grouping and '.' for the decimal point whatever the settings; only the
// characters written come from them, so the two swap places in the result.
TEST(FormatFloat, UsesTheGivenSeparators)
{
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891, fs), QStringLiteral("1.234.567,89"));
}

// precision is the number of significant digits, while digits differs by form. General ignores
// digits in these rows and switches to exponent form once the integer part has more digits than
// precision (123.456 at 2 gives 1.2E2). Exponent writes precision mantissa digits and at least
// digits exponent digits, always signed. Fixed and Number round to digits decimals regardless of
// precision (123.456 at precision 2 gives 123), and Number adds the grouping separator.
TEST(FloatToStrF, GeneralExponentFixedAndNumberForms)
{
    struct Case {
        double value;
        FloatFormat format;
        int precision;
        int digits;
        const char* expected;
    };
    // Twelve rows per value: each form at (precision, digits) of (2, 0), (4, 2) and (7, 3).
    // Exponent form drops the whole suffix when the exponent is 0 and digits is 0 (2.5 gives 2.5,
    // 0 gives 0.0) but writes E+00 once digits is 2. Fixed and Number drop the minus of a value
    // that rounds to zero (-0.000123 gives 0.00) where FormatFloat keeps it, and 1.005 at two
    // decimals gives 1.01 here but 1.00 from FormatFloat with "0.00", so neither table can be
    // derived from the other.
    const Case cases[] = {
        {1e-5, FloatFormat::General, 2, 0, "0.00001"},
        {1e-5, FloatFormat::General, 4, 2, "0.00001"},
        {1e-5, FloatFormat::General, 7, 3, "0.00001"},
        {1e-5, FloatFormat::Exponent, 2, 0, "1.0E-5"},
        {1e-5, FloatFormat::Exponent, 4, 2, "1.000E-05"},
        {1e-5, FloatFormat::Exponent, 7, 3, "1.000000E-005"},
        {1e-5, FloatFormat::Fixed, 2, 0, "0"},
        {1e-5, FloatFormat::Fixed, 4, 2, "0.00"},
        {1e-5, FloatFormat::Fixed, 7, 3, "0.000"},
        {1e-5, FloatFormat::Number, 2, 0, "0"},
        {1e-5, FloatFormat::Number, 4, 2, "0.00"},
        {1e-5, FloatFormat::Number, 7, 3, "0.000"},
        {123.456, FloatFormat::General, 2, 0, "1.2E2"},
        {123.456, FloatFormat::General, 4, 2, "123.5"},
        {123.456, FloatFormat::General, 7, 3, "123.456"},
        {123.456, FloatFormat::Exponent, 2, 0, "1.2E+2"},
        {123.456, FloatFormat::Exponent, 4, 2, "1.235E+02"},
        {123.456, FloatFormat::Exponent, 7, 3, "1.234560E+002"},
        {123.456, FloatFormat::Fixed, 2, 0, "123"},
        {123.456, FloatFormat::Fixed, 4, 2, "123.46"},
        {123.456, FloatFormat::Fixed, 7, 3, "123.456"},
        {123.456, FloatFormat::Number, 2, 0, "123"},
        {123.456, FloatFormat::Number, 4, 2, "123.46"},
        {123.456, FloatFormat::Number, 7, 3, "123.456"},
        {1234567, FloatFormat::General, 2, 0, "1.2E6"},
        {1234567, FloatFormat::General, 4, 2, "1.235E6"},
        {1234567, FloatFormat::General, 7, 3, "1234567"},
        {1234567, FloatFormat::Exponent, 2, 0, "1.2E+6"},
        {1234567, FloatFormat::Exponent, 4, 2, "1.235E+06"},
        {1234567, FloatFormat::Exponent, 7, 3, "1.234567E+006"},
        {1234567, FloatFormat::Fixed, 2, 0, "1234567"},
        {1234567, FloatFormat::Fixed, 4, 2, "1234567.00"},
        {1234567, FloatFormat::Fixed, 7, 3, "1234567.000"},
        {1234567, FloatFormat::Number, 2, 0, "1,234,567"},
        {1234567, FloatFormat::Number, 4, 2, "1,234,567.00"},
        {1234567, FloatFormat::Number, 7, 3, "1,234,567.000"},
        {0.125, FloatFormat::General, 2, 0, "0.13"},
        {0.125, FloatFormat::General, 4, 2, "0.125"},
        {0.125, FloatFormat::General, 7, 3, "0.125"},
        {0.125, FloatFormat::Exponent, 2, 0, "1.3E-1"},
        {0.125, FloatFormat::Exponent, 4, 2, "1.250E-01"},
        {0.125, FloatFormat::Exponent, 7, 3, "1.250000E-001"},
        {0.125, FloatFormat::Fixed, 2, 0, "0"},
        {0.125, FloatFormat::Fixed, 4, 2, "0.13"},
        {0.125, FloatFormat::Fixed, 7, 3, "0.125"},
        {0.125, FloatFormat::Number, 2, 0, "0"},
        {0.125, FloatFormat::Number, 4, 2, "0.13"},
        {0.125, FloatFormat::Number, 7, 3, "0.125"},
        {2.5, FloatFormat::General, 2, 0, "2.5"},
        {2.5, FloatFormat::General, 4, 2, "2.5"},
        {2.5, FloatFormat::General, 7, 3, "2.5"},
        {2.5, FloatFormat::Exponent, 2, 0, "2.5"},
        {2.5, FloatFormat::Exponent, 4, 2, "2.500E+00"},
        {2.5, FloatFormat::Exponent, 7, 3, "2.500000E+000"},
        {2.5, FloatFormat::Fixed, 2, 0, "3"},
        {2.5, FloatFormat::Fixed, 4, 2, "2.50"},
        {2.5, FloatFormat::Fixed, 7, 3, "2.500"},
        {2.5, FloatFormat::Number, 2, 0, "3"},
        {2.5, FloatFormat::Number, 4, 2, "2.50"},
        {2.5, FloatFormat::Number, 7, 3, "2.500"},
        {1e15, FloatFormat::General, 2, 0, "1E15"},
        {1e15, FloatFormat::General, 4, 2, "1E15"},
        {1e15, FloatFormat::General, 7, 3, "1E15"},
        {1e15, FloatFormat::Exponent, 2, 0, "1.0E+15"},
        {1e15, FloatFormat::Exponent, 4, 2, "1.000E+15"},
        {1e15, FloatFormat::Exponent, 7, 3, "1.000000E+015"},
        {1e15, FloatFormat::Fixed, 2, 0, "1000000000000000"},
        {1e15, FloatFormat::Fixed, 4, 2, "1000000000000000.00"},
        {1e15, FloatFormat::Fixed, 7, 3, "1000000000000000.000"},
        {1e15, FloatFormat::Number, 2, 0, "1,000,000,000,000,000"},
        {1e15, FloatFormat::Number, 4, 2, "1,000,000,000,000,000.00"},
        {1e15, FloatFormat::Number, 7, 3, "1,000,000,000,000,000.000"},
        {12345.6789, FloatFormat::General, 2, 0, "1.2E4"},
        {12345.6789, FloatFormat::General, 4, 2, "1.235E4"},
        {12345.6789, FloatFormat::General, 7, 3, "12345.68"},
        {12345.6789, FloatFormat::Exponent, 2, 0, "1.2E+4"},
        {12345.6789, FloatFormat::Exponent, 4, 2, "1.235E+04"},
        {12345.6789, FloatFormat::Exponent, 7, 3, "1.234568E+004"},
        {12345.6789, FloatFormat::Fixed, 2, 0, "12346"},
        {12345.6789, FloatFormat::Fixed, 4, 2, "12345.68"},
        {12345.6789, FloatFormat::Fixed, 7, 3, "12345.679"},
        {12345.6789, FloatFormat::Number, 2, 0, "12,346"},
        {12345.6789, FloatFormat::Number, 4, 2, "12,345.68"},
        {12345.6789, FloatFormat::Number, 7, 3, "12,345.679"},
        {-0.000123, FloatFormat::General, 2, 0, "-0.00012"},
        {-0.000123, FloatFormat::General, 4, 2, "-0.000123"},
        {-0.000123, FloatFormat::General, 7, 3, "-0.000123"},
        {-0.000123, FloatFormat::Exponent, 2, 0, "-1.2E-4"},
        {-0.000123, FloatFormat::Exponent, 4, 2, "-1.230E-04"},
        {-0.000123, FloatFormat::Exponent, 7, 3, "-1.230000E-004"},
        {-0.000123, FloatFormat::Fixed, 2, 0, "0"},
        {-0.000123, FloatFormat::Fixed, 4, 2, "0.00"},
        {-0.000123, FloatFormat::Fixed, 7, 3, "0.000"},
        {-0.000123, FloatFormat::Number, 2, 0, "0"},
        {-0.000123, FloatFormat::Number, 4, 2, "0.00"},
        {-0.000123, FloatFormat::Number, 7, 3, "0.000"},
        {1.005, FloatFormat::General, 2, 0, "1"},
        {1.005, FloatFormat::General, 4, 2, "1.005"},
        {1.005, FloatFormat::General, 7, 3, "1.005"},
        {1.005, FloatFormat::Exponent, 2, 0, "1.0"},
        {1.005, FloatFormat::Exponent, 4, 2, "1.005E+00"},
        {1.005, FloatFormat::Exponent, 7, 3, "1.005000E+000"},
        {1.005, FloatFormat::Fixed, 2, 0, "1"},
        {1.005, FloatFormat::Fixed, 4, 2, "1.01"},
        {1.005, FloatFormat::Fixed, 7, 3, "1.005"},
        {1.005, FloatFormat::Number, 2, 0, "1"},
        {1.005, FloatFormat::Number, 4, 2, "1.01"},
        {1.005, FloatFormat::Number, 7, 3, "1.005"},
        {-1234.5, FloatFormat::General, 2, 0, "-1.2E3"},
        {-1234.5, FloatFormat::General, 4, 2, "-1235"},
        {-1234.5, FloatFormat::General, 7, 3, "-1234.5"},
        {-1234.5, FloatFormat::Exponent, 2, 0, "-1.2E+3"},
        {-1234.5, FloatFormat::Exponent, 4, 2, "-1.235E+03"},
        {-1234.5, FloatFormat::Exponent, 7, 3, "-1.234500E+003"},
        {-1234.5, FloatFormat::Fixed, 2, 0, "-1235"},
        {-1234.5, FloatFormat::Fixed, 4, 2, "-1234.50"},
        {-1234.5, FloatFormat::Fixed, 7, 3, "-1234.500"},
        {-1234.5, FloatFormat::Number, 2, 0, "-1,235"},
        {-1234.5, FloatFormat::Number, 4, 2, "-1,234.50"},
        {-1234.5, FloatFormat::Number, 7, 3, "-1,234.500"},
        {0, FloatFormat::General, 2, 0, "0"},
        {0, FloatFormat::General, 4, 2, "0"},
        {0, FloatFormat::General, 7, 3, "0"},
        {0, FloatFormat::Exponent, 2, 0, "0.0"},
        {0, FloatFormat::Exponent, 4, 2, "0.000E+00"},
        {0, FloatFormat::Exponent, 7, 3, "0.000000E+000"},
        {0, FloatFormat::Fixed, 2, 0, "0"},
        {0, FloatFormat::Fixed, 4, 2, "0.00"},
        {0, FloatFormat::Fixed, 7, 3, "0.000"},
        {0, FloatFormat::Number, 2, 0, "0"},
        {0, FloatFormat::Number, 4, 2, "0.00"},
        {0, FloatFormat::Number, 7, 3, "0.000"},
    };
    // The Number rows expect ',' between groups, which comes from these settings.
    const FormatSettings fs = pointSettings();
    // The enum is cast to int so the failure message can print it.
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, fs).toStdString(), c.expected)
            << c.value << " " << int(c.format) << " " << c.precision << " " << c.digits;
}

// Only the decimal separator changes here, to ','; it then equals the thousands separator, which
// the general form never writes. Infinities and NaN come out as fixed words that use no separator.
TEST(FloatToStr, SeparatorAndSpecialValues)
{
    FormatSettings fs = pointSettings();
    fs.decimalSeparator = u',';
    EXPECT_EQ(FloatToStr(-1.5e-20, fs), QStringLiteral("-1,5E-20"));
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), fs), QStringLiteral("+Inf"));
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), fs), QStringLiteral("-Inf"));
    EXPECT_EQ(FloatToStr(std::nan(""), fs), QStringLiteral("Nan"));
}

// A read takes the whole text or fails: an optional sign, digits with the settings' decimal
// separator only, either side of it may be empty ("5.", "+.5e-3"), and an exponent only with
// digits. Spaces at either end, the other separator, hex, a full-width digit, a lone separator,
// empty text and a value outside double range (1e400) all fail. Infinity is read in any letter
// case.
TEST(TryStrToFloat, WholeTextWithTheSettingsSeparator)
{
    const double inf = std::numeric_limits<double>::infinity();
    // separator becomes the decimal separator for its case; value is checked only when reads is
    // true.
    const struct {
        const char* text;
        QChar separator;
        bool reads;
        double value;
    } cases[] = {
        {"1.5", u'.', true, 1.5},  {"-2,5", u',', true, -2.5}, {"+.5e-3", u'.', true, 0.0005},
        {"5.", u'.', true, 5},     {"1E3", u'.', true, 1000},  {"-inf", u'.', true, -inf},
        {"+Inf", u'.', true, inf}, {"1,5", u'.', false, 0},    {"1.5", u',', false, 0},
        {" 1", u'.', false, 0},    {"1 ", u'.', false, 0},     {"1e", u'.', false, 0},
        {"e5", u'.', false, 0},    {".", u'.', false, 0},      {"", u'.', false, 0},
        {"1e400", u'.', false, 0}, {"0x10", u'.', false, 0},   {"１", u'.', false, 0},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, so one case's separator does not carry into the next.
        FormatSettings fs = pointSettings();
        fs.decimalSeparator = c.separator;
        // The result is compared only when the read succeeds; what the variable holds after a
        // failed read is not tested.
        double v = -1;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v, fs), c.reads) << c.text;
        if (c.reads) {
            // Exact comparison holds for these values, and infinity compares equal to itself.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // NaN is checked apart because it never compares equal, so only isnan can confirm the read.
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("NaN"), v, pointSettings()));
    EXPECT_TRUE(std::isnan(v));
}

} // namespace
} // namespace ormivex
