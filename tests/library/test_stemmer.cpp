/*
 * Checks the stemmer on single words and on string lists: porterStem must turn each word of the
 * table into its stem, and stemListWords must rewrite a list's lines in place and return how many
 * it stemmed. The Cyrillic cases pin down lower-casing and the folding of "Ё" to "е" as well as
 * the suffix steps.
 */
#include "library/stemmer.h"

#include "engine/string_list.h"

#include <gtest/gtest.h>

namespace ormivex {
namespace {

// Each row is a word and its stem; very short words and the empty word must come back only
// lower-cased.
TEST(PorterStem, StemsOfTheReferenceTable)
{
    const struct {
        const char16_t* word;
        const char16_t* stem;
    } cases[] = {
        {u"книги", u"книг"},
        {u"красивая", u"красив"},
        {u"бегающий", u"бега"},
        {u"читавший", u"чита"},
        {u"сделавшись", u"сдела"},
        {u"радостью", u"радост"},
        {u"новейший", u"нов"},
        {u"длинный", u"длин"},
        {u"смотрели", u"смотрел"},
        {u"мыться", u"мыт"},
        {u"Ёлка", u"елк"},
        {u"кот", u"кот"},
        {u"я", u"я"},
        {u"ВТ", u"вт"},
        {u"", u""},
        // the derivational step: "ость" goes only when what stays before it still has a vowel and a
        // consonant after its first letter
        {u"обстоятельность", u"обстоятельн"},
        {u"обстоятельностью", u"обстоятельн"},
        {u"прочностью", u"прочност"},
    };
    // Both sides go through toStdString so a failure prints readable text, and the word itself is
    // added to the message.
    for (const auto& c : cases)
        EXPECT_EQ(porterStem(QString::fromUtf16(c.word)).toStdString(), QString::fromUtf16(c.stem).toStdString())
            << QString::fromUtf16(c.word).toStdString();
}

} // namespace
} // namespace ormivex

namespace ormivex {
namespace {

TEST(PorterStem, StemsEveryNonEmptyLineOfAList)
{
    // Only lines with a word count: " бегающий " is trimmed before stemming, while "" and the
    // blank "  " are left as they are and not counted, so the result is 2; a null list gives 0.
    TStringList list(QStringList{QString::fromUtf16(u"Книги"), "", QString::fromUtf16(u" бегающий "), "  "});
    EXPECT_EQ(stemListWords(&list), 2);
    EXPECT_EQ(list.toStringList(), (QStringList{QString::fromUtf16(u"книг"), "", QString::fromUtf16(u"бега"), "  "}));
    EXPECT_EQ(stemListWords(nullptr), 0);
}

} // namespace
} // namespace ormivex
