// The shared text rules: Trim, words, integer and number texts, booleans as text, trimming characters.
#include "platform/text_helpers.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ormivex;

TEST(TextHelpers, TrimRemovesBlanksAndControlCharactersOnly)
{
    // The text mixes codes 1 and 31, a no-break space inside, and a plain blank written as \x20 at
    // the end.
    const QString s = QStringLiteral("\t\r\n \x01 a b\u00A0 \x1F\x20");
    // Only codes 32 and below are stripped from the ends. The no-break space has a higher code, so
    // it stays even next to the trimmed blanks.
    EXPECT_EQ(Trim(s), QStringLiteral("a b\u00A0")); // a no-break space (160) is kept
    EXPECT_EQ(TrimLeft(s), QStringLiteral("a b\u00A0 \x1F "));
    EXPECT_EQ(TrimRight(s), QStringLiteral("\t\r\n \x01 a b\u00A0"));
    EXPECT_EQ(Trim(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(Trim(QStringLiteral("!")), QStringLiteral("!")); // code 33 stays
}

TEST(TextHelpers, WordsAreRunsBetweenDelimiters)
{
    struct Case {
        const char* text;
        const char* delims;
        bool trim;
        int count;
        int n;
        const char* word;
    };
    // Empty runs between repeated delimiters are not words. A word number of 0 or past the count
    // gives an empty string. With no delimiters the whole text is one word, or none when trimming
    // leaves it empty.
    const Case cases[] = {
        {",,a,,b,", ",", false, 2, 2, "b"},
        {",,a,,b,", ",", false, 2, 1, "a"},
        {",,a,,b,", ",", false, 2, 3, ""},
        {",,a,,b,", ",", false, 2, 0, ""},
        {"", ",", false, 0, 1, ""},
        {"  x y  ", "", false, 1, 1, "  x y  "}, // no delimiters: the whole text, untrimmed
        {"  x y  ", "", true, 1, 1, "x y"},
        {"   ", "", true, 0, 1, ""},
        {" a ; b ", ";", false, 2, 2, " b "}, // words are returned as they stand
        {"12:30.45", ".:", true, 3, 3, "45"},
        {";;;", ";", false, 0, 1, ""},
        {"\t x;y ;; z\r\n", "; ", true, 3, 2, "y"}, // trimming takes the tab and line end, not the blanks
        {"a", ";", false, 1, 1, "a"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text), d = QString::fromUtf8(c.delims);
        EXPECT_EQ(Text_WordCount(text, d, c.trim), c.count) << c.text;
        EXPECT_EQ(Text_Word(text, c.n, d, c.trim), QString::fromUtf8(c.word)) << c.text << " #" << c.n;
        // The one-pass splitter gives the same words in the same order.
        const QStringList words = Text_Words(text, d, c.trim);
        // ASSERT stops this case on a size mismatch before words[i] could index past the end of
        // the list.
        ASSERT_EQ(words.size(), c.count) << c.text;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(words[i], Text_Word(text, i + 1, d, c.trim)) << c.text << " #" << i + 1;
    }
}

TEST(TextHelpers, IntegerTextsAndTheirValues)
{
    struct Case {
        const char* text;
        bool isInteger;
        int value;
    }; // value with default 99
    // Hex accepts the prefixes $, 0x, 0X, x and X, and a sign may precede $ ("-$10" is -16).
    // Values are 32-bit: "$FFFFFFFF" wraps to -1, but decimal 2147483648 and the 33-bit
    // "$100000000" are refused. Outer blanks are allowed, inner blanks, the & prefix, fractions
    // and exponents are not.
    const Case cases[] = {
        {"$1F", true, 31},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"x1F", true, 31},
        {"X1F", true, 31},
        {"-12", true, -12},
        {"+7", true, 7},
        {" 42 ", true, 42},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 99},
        {"-2147483649", false, 99},
        {"$FFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"$100000000", false, 99},
        {"1.0", false, 99},
        {"1,0", false, 99},
        {"", false, 99},
        {"   ", false, 99},
        {"$", false, 99},
        {"0x", false, 99},
        {"-", false, 99},
        {"+-1", false, 99},
        {"1 2", false, 99},
        {"12a", false, 99},
        {"&17", false, 99},
        {"1e3", false, 99},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(Text_IsInteger(t), c.isInteger) << c.text;
        // In every row, Text_ToIntDef returns the default 99 exactly where Text_IsInteger is
        // false.
        EXPECT_EQ(Text_ToIntDef(t, 99), c.value) << c.text;
    }
}

TEST(TextHelpers, NumberTextsUseThePointAlways)
{
    struct Case {
        const char* text;
        bool isNumber;
    };
    // A point needs digits on both sides, an exponent needs digits after its optional sign, and a
    // comma, a digit-group blank or a hex prefix is never accepted.
    const Case cases[] = {
        {"1e5", true},  {"-2.5", true}, {"+3", true},   {" 0.25 ", true}, {"1.5E-3", true}, {"7e+2", true},
        {"1,5", false}, {"", false},    {"  ", false},  {".5", false},    {"1.", false},    {"1e", false},
        {"1e+", false}, {"--1", false}, {"$1F", false}, {"1.2.3", false}, {"1 000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_IsNumber(QString::fromUtf8(c.text)), c.isNumber) << c.text;
}

TEST(TextHelpers, TextToBool)
{
    struct Case {
        const char* text;
        bool def;
        bool result;
    };
    // Yes-words and their prefixes ("Ye", "y", "д") give true, and "yess" does not. Integer texts
    // give true only above zero, so "0" and "-3" are false while "$10" is true. "1.5" is false
    // even with the default true. Empty or blank-only text returns the default.
    const Case cases[] = {
        {"да", false, true},     {"Истина", false, true}, {"7", false, true},    {"yes", false, true},
        {"Ye", false, true},     {"y", false, true},      {"д", false, true},    {"true", false, true},
        {" TRUE ", false, true}, {"$10", false, true},    {"0", true, false},    {"-3", true, false},
        {"no", true, false},     {"нет", true, false},    {"yess", true, false}, {"1.5", true, false},
        {"   ", true, true},     {"", false, false},      {"\t", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_ToBool(QString::fromUtf8(c.text), c.def), c.result) << c.text;
}

TEST(TextHelpers, BoolToTextStyles)
{
    struct Case {
        int style;
        const char* yes;
        const char* no;
    };
    // Style 2 pairs YES with NOT and style 3 with NO. Style 17 gives the same words as style 4, so
    // styles past 4 fall back to ДА/НЕТ.
    const Case cases[] = {
        {0, "1", "0"}, {1, "TRUE", "FALSE"}, {2, "YES", "NOT"}, {3, "YES", "NO"}, {4, "ДА", "НЕТ"}, {17, "ДА", "НЕТ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bool_ToText(true, c.style), QString::fromUtf8(c.yes)) << c.style;
        EXPECT_EQ(Bool_ToText(false, c.style), QString::fromUtf8(c.no)) << c.style;
    }
}

TEST(TextHelpers, TrimChars)
{
    struct Case {
        const char* chars;
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // Any run of set characters at an end is removed, but nothing inside, so "[ Topic ]" keeps its
    // blanks. An empty set changes nothing, and text made only of set characters ("abba") trims to
    // empty from either side.
    const Case cases[] = {
        {"[]", "[[Topic]]", "Topic]]", "[[Topic", "Topic"},
        {"[]", "[ Topic ]", " Topic ]", "[ Topic ", " Topic "},
        {"", "[x]", "[x]", "[x]", "[x]"},
        {"[]", "", "", "", ""},
        {"ab", "abba", "", "", ""},
        {"a", "bab", "bab", "bab", "bab"},
    };
    for (const Case& c : cases) {
        const QString chars = QString::fromUtf8(c.chars), text = QString::fromUtf8(c.text);
        EXPECT_EQ(Text_TrimCharsLeft(chars, text), QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(Text_TrimCharsRight(chars, text), QString::fromUtf8(c.right)) << c.text;
        EXPECT_EQ(Text_TrimChars(chars, text), QString::fromUtf8(c.both)) << c.text;
    }
}

TEST(TextHelpers, UpperCaseAsciiLeavesOtherLettersAlone)
{
    // Only the ASCII letters a-z are changed; Cyrillic and Greek letters are left as they are.
    EXPECT_EQ(UpperCaseAscii(QStringLiteral("utf-8 ключ Ω")), QStringLiteral("UTF-8 ключ Ω"));
}

// The name tables' fast upper case must give exactly what QString::toUpper gives: every character of the
// Basic Multilingual Plane alone, behind an ASCII letter, and in names mixing the scripts.
TEST(TextHelpers, UpperCaseNameIsToUpper)
{
    // The counter starts at 1, so code 0 is not tested, and it stops below 0x10000, so each value
    // fits in one UTF-16 unit for the cast below.
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Surrogate codes are skipped because a lone one is not a character.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString one{QChar(char16_t(c))};
        const QString behind = QStringLiteral("a") + one;
        // ASSERT stops at the first mismatching code, so one fault does not flood the log across
        // thousands of characters.
        ASSERT_EQ(UpperCaseName(one), one.toUpper()) << "U+" << std::hex << unsigned(c);
        // A leading ASCII letter checks each character at a later position in the name, not only
        // as the first character.
        ASSERT_EQ(UpperCaseName(behind), behind.toUpper()) << "U+" << std::hex << unsigned(c);
    }
    // The mixed names include "straße", which toUpper lengthens to "STRASSE", the
    // titlecase-bearing "ǆ", and a character outside the Basic Multilingual Plane stored as a
    // surrogate pair.
    for (const QString& s :
         {QString(), QStringLiteral("Text_Upper"), QStringLiteral("TEXT_UPPER"), QStringLiteral("Время_Сравнить"),
          QStringLiteral("ёжик_Ѐџ"), QStringLiteral("straße"), QStringLiteral("x\U0001D41Ay"), QStringLiteral("ǆemal")})
        EXPECT_EQ(UpperCaseName(s), s.toUpper()) << s.toStdString();
}
