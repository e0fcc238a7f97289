// FloatToStr and FloatToStrF against values computed once with the reference runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sysutils_format.h"

namespace ormivex {
namespace {

FormatSettings pointSettings()
{
    FormatSettings fs;
    fs.decimalSeparator = u'.';
    fs.thousandSeparator = u',';
    return fs;
}

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    struct Case {
        double value;
        const char* expected;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value, fs), QString::fromLatin1(c.expected)) << c.value;
}

TEST(FloatToStr, SeparatorAndSpecialValues)
{
    FormatSettings fs = pointSettings();
    fs.decimalSeparator = u',';
    EXPECT_EQ(FloatToStr(-1.5e-20, fs), QStringLiteral("-1,5E-20"));
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), fs), QStringLiteral("+Inf"));
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), fs), QStringLiteral("-Inf"));
    EXPECT_EQ(FloatToStr(std::nan(""), fs), QStringLiteral("Nan"));
}

} // namespace
} // namespace ormivex
