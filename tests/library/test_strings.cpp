/*
 * Table-driven tests of the text and number helpers that scripts call, each row an input and its
 * expected result. The number reader depends on the process-wide format settings, so its test sets
 * the decimal separator for each row and restores the earlier settings at the end. The word parser
 * fills a TStringList, so it is checked both for its count and for the list left behind.
 */
#include "library/strings.h"

#include "engine/string_list.h"
#include "platform/format_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ormivex {
namespace {

TEST(IfThenText, TrimsAndReplacesEmptyTexts)
{
    // The chosen text is trimmed, and a chosen text that is empty after trimming becomes the
    // condition's own name, "true" or "false".
    EXPECT_EQ(ifThenText(true, "1", "0"), "1");
    EXPECT_EQ(ifThenText(false, "1", "0"), "0");
    EXPECT_EQ(ifThenText(false, "yes", "  "), "false");
    EXPECT_EQ(ifThenText(true, "", "x"), "true");
    EXPECT_EQ(ifThenText(true, " a ", "b"), "a");
}

// Each listed character is replaced by the whole replacement text. An empty character set, an
// empty replacement or an empty input gives an empty result, and when no listed character occurs
// the input comes back untrimmed.
TEST(ReplaceChars, ReplacesEachListedCharacterByTheWholeText)
{
    const struct {
        const char* sx;
        const char* chars;
        const char* repl;
        const char* out;
    } cases[] = {
        {"a-b_c", "-_", " ", "a b c"}, {"a-b", "-", "", ""},     {"abc", "", "x", ""}, {"", "a", "x", ""},
        {"a.b", ".", "<>", "a<>b"},    {" a ", "x", "y", " a "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceChars(c.sx, c.chars, c.repl), c.out) << c.sx;
}

// Padding is made of whole copies of ext: nr 0 puts them on the left and 1 on the right, and the
// result is then cut to count from the left. So "ab" padded to 5 with "xy" gives "xyxya" on the
// left side and "abxyx" on the right. A longer text is cut the same way, an empty ext pads with
// spaces, and a count of 0 or less returns the text.
TEST(ExtendText, PadsThenCutsToCount)
{
    const struct {
        const char* sx;
        int count;
        const char* ext;
        int nr;
        const char* out;
    } cases[] = {
        {"7", 3, "0", 0, "007"},     {"abc", 5, " ", 1, "abc  "}, {"abcdef", 3, " ", 1, "abc"},
        {"ab", 5, "xy", 0, "xyxya"}, {"ab", 5, "xy", 1, "abxyx"}, {"ab", 0, "x", 1, "ab"},
        {"ab", -3, "x", 1, "ab"},    {"ab", 4, "", 1, "ab  "},    {"", 3, "ab", -1, "aba"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extendText(c.sx, c.count, c.ext, c.nr), c.out) << c.sx << " " << c.count;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and 0.125 to 2 digits
// gives 0.12. 1234.5 with -2 gives 1234, and 18 to 25 digits leave the value unchanged.
TEST(RoundTo, RoundsTiesToEven)
{
    const struct {
        double v;
        int digits;
        double out;
    } cases[] = {
        {2.345678, 2, 2.35}, {2.5, 0, 2},      {3.5, 0, 4},        {1234.5, -2, 1234}, {1.5, 25, 1.5},
        {-2.5, 0, -2},       {0.125, 2, 0.12}, {1.005, 18, 1.005}, {1.5, 19, 1.5},     {7.77, 1, 7.8},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundTo(c.v, c.digits), c.out) << c.v << " " << c.digits;
}

// The result is 0 when the difference is at most delta, and the bound counts: 1.0 against 1.5 with
// a delta of 0.5 gives 0. Otherwise the result is -1 or 1 by order, and a delta of 0 compares
// exactly.
TEST(ExtendedCompare, ToleratesDelta)
{
    EXPECT_EQ(extendedCompare(1.0, 1.0005, 0.001), 0);
    EXPECT_EQ(extendedCompare(1.0, 1.01, 0.001), -1);
    EXPECT_EQ(extendedCompare(1.01, 1.0, 0.001), 1);
    EXPECT_EQ(extendedCompare(1.0, 1.0005, 0), -1);
    EXPECT_EQ(extendedCompare(2.0, 2.0, 0), 0);
    EXPECT_EQ(extendedCompare(1.0, 1.5, 0.5), 0);
}

TEST(TextToFloatDef, ReadsWithTheDecimalSeparatorOfTheSettings)
{
    FormatSettings comma = defaultFormatSettings();
    comma.decimalSeparator = u',';
    const struct {
        QChar sep;
        const char* text;
        double out;
    } cases[] = {
        {u',', "1,5", 1.5}, {u',', "1.5", -7},   {u',', "-2,5E-1", -0.25}, {u',', ",5", 0.5},   {u',', "5,", 5},
        {u',', " 3 ", 3},   {u'.', "1.5", 1.5},  {u'.', "1,5", -7},        {u'.', "1e3", 1000}, {u'.', "1e", -7},
        {u'.', "", -7},     {u'.', "$10", -7},   {u'.', "1 000", -7},      {u'.', "+3", 3},     {u'.', "1.2.3", -7},
        {u'.', ".", -7},    {u'.', "1e999", -7},
    };
    // The settings are shared by the whole process, so they are restored after the loop; EXPECT
    // failures do not leave the test early, so the restore always runs.
    const FormatSettings saved = formatSettings();
    for (const auto& c : cases) {
        FormatSettings fs = defaultFormatSettings();
        fs.decimalSeparator = c.sep;
        setFormatSettings(fs);
        // Only the separator of the current settings is accepted. Spaces around the number and a
        // leading sign are allowed. A bare exponent, "$", inner spaces, a second point, a lone
        // separator or an overflowing 1e999 all give the default -7.
        EXPECT_DOUBLE_EQ(textToFloatDef(c.text, -7), c.out) << c.text;
    }
    setFormatSettings(saved);
}

} // namespace
} // namespace ormivex

namespace ormivex {
namespace {

// The list is cleared first ("old" never survives), and the result is the number of words put in
// it. With yesDouble false, repeats are dropped without regard to case. Empty pieces between
// separators are dropped. An empty unChars makes the whole text one word, which is trimmed only
// when yesAllTrim is true.
TEST(ParseWords, FillsTheListWithTheWords)
{
    const struct {
        QString sx;
        QString unChars;
        bool yesDouble;
        bool yesAllTrim;
        int result;
        QStringList lines;
    } cases[] = {
        {"b a b", " ", false, true, 2, {"b", "a"}},
        {"b a b", " ", true, true, 3, {"b", "a", "b"}},
        {"B a b", " ", false, true, 2, {"B", "a"}}, // a script's list finds repeats without regard to case
        {"x, y ,,z", ",", true, true, 3, {"x", "y", "z"}},
        {"x, y ,,z", ",", true, false, 3, {"x", " y ", "z"}},
        {"  whole  ", "", true, true, 1, {"whole"}},
        {"  whole  ", "", true, false, 1, {"  whole  "}},
        {"   ", "", true, true, 0, {}},
        {"", " ", true, true, 0, {}},
    };
    for (const auto& c : cases) {
        TStringList list(QStringList{"old"});
        EXPECT_EQ(parseWords(c.sx, &list, c.unChars, c.yesDouble, c.yesAllTrim), c.result) << c.sx.toStdString();
        EXPECT_EQ(list.toStringList(), c.lines) << c.sx.toStdString();
    }
    // A null list gives -1, which is how the caller can tell it apart from an empty result of 0.
    EXPECT_EQ(parseWords("a b", nullptr, " ", true, true), -1);
}

} // namespace
} // namespace ormivex
