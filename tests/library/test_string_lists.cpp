#include "library/string_lists.h"

#include <gtest/gtest.h>

namespace ormivex {
namespace {

const QStringList kSettings = {"; settings", "[Main]", " Width = 10 ", "", "Title=A=B", "[Other]", "Width=5"};

TEST(SectionedText, ExtractsTheFirstSectionOfTheName)
{
    const struct {
        QStringList lines;
        QString topic;
        QStringList out;
    } cases[] = {
        {kSettings, "Main", {"Width = 10", "Title=A=B"}},
        {kSettings, "[main]", {"Width = 10", "Title=A=B"}},
        {kSettings, " [[ MAIN ]] ", {"Width = 10", "Title=A=B"}},
        {kSettings, "other", {"Width=5"}},
        {kSettings, "None", {}},
        {kSettings, "", {}},
        {kSettings, "[]", {}},
        {{"[A]", "x=1", "[A]", "x=2"}, "A", {"x=1"}},
        // an empty header starts no section but ends the one before it
        {{"[A]", "x=1", "[ ]", "y=2"}, "A", {"x=1"}},
        // Cyrillic names match only with the same capitals
        {{QString::fromUtf16(u"[Раздел]"), "a=1"}, QString::fromUtf16(u"Раздел"), {"a=1"}},
        {{QString::fromUtf16(u"[Раздел]"), "a=1"}, QString::fromUtf16(u"раздел"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractTopic(c.lines, c.topic), c.out) << c.topic.toStdString();
}

TEST(SectionedText, ReadsParameterValues)
{
    const struct {
        QString topic;
        QString param;
        QString def;
        QString out;
    } cases[] = {
        {"Main", "width", "", "10"},   {"Main", "Title", "", "A=B"},  {"Main", "Height", "7", "7"},
        {"None", "Width", "x", "x"},   {"Other", "WIDTH", "", "5"},   {"Main", "", "d", "d"},
        {"", "Width", " d ", "d"},     {"[Other]", "Width", "", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topicParamValue(kSettings, c.topic, c.param, c.def), c.out)
            << c.topic.toStdString() << "/" << c.param.toStdString();
}

TEST(SectionedText, PlacesWrittenParameters)
{
    const struct {
        QStringList lines;
        QString topic;
        QString param;
        bool found;
        bool replace;
        int index;
    } cases[] = {
        {kSettings, "Main", "Width", true, true, 2},
        {kSettings, "Main", "title", true, true, 4},
        {kSettings, "Main", "Height", true, false, 5},   // before [Other]
        {kSettings, "Other", "Height", true, false, 7},  // appended
        {kSettings, "None", "A", false, false, -1},
        {{}, "Main", "Width", false, false, -1},
        {kSettings, "Main", "", false, false, -1},
    };
    for (const auto& c : cases) {
        const TopicParamPlace p = topicParamPlace(c.lines, c.topic, c.param);
        EXPECT_EQ(p.found, c.found) << c.topic.toStdString() << "/" << c.param.toStdString();
        EXPECT_EQ(p.replace, c.replace) << c.topic.toStdString() << "/" << c.param.toStdString();
        EXPECT_EQ(p.index, c.index) << c.topic.toStdString() << "/" << c.param.toStdString();
    }
}

} // namespace
} // namespace ormivex
