/*
 * Tests the helpers for sectioned text made of "[Name]" headers and "name=value" lines, and the
 * list files. The QStringList forms find a section, read a value or work out where a value would
 * be written, and the TStringList forms apply the same rules to a script's list in place. Saving
 * and loading go through named encodings, and each saved file is compared byte for byte before it
 * is read back.
 */
#include "library/string_lists.h"

#include "engine/script_error.h"
#include "engine/string_list.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ormivex {
namespace {

// The lines run from index 0: a line before any section, a padded "Width" line, an empty line, a
// value that holds "=", and two sections that both have "Width"; the expected indices below count
// from this order.
const QStringList kSettings = {"; settings", "[Main]", " Width = 10 ", "", "Title=A=B", "[Other]", "Width=5"};

// A topic is matched without regard to case for Latin letters, with any brackets and spaces around
// it stripped, so " [[ MAIN ]] " still finds [Main]. The lines come back trimmed and the empty one
// is dropped. An empty topic or "[]" finds nothing.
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

// Parameter names match in any case, values are split at the first "=" only ("Title=A=B" gives
// "A=B") and trimmed. When the topic or parameter is missing, or the name is empty, the default
// comes back trimmed, so " d " gives "d".
TEST(SectionedText, ReadsParameterValues)
{
    const struct {
        QString topic;
        QString param;
        QString def;
        QString out;
    } cases[] = {
        {"Main", "width", "", "10"}, {"Main", "Title", "", "A=B"},  {"Main", "Height", "7", "7"},
        {"None", "Width", "x", "x"}, {"Other", "WIDTH", "", "5"},   {"Main", "", "d", "d"},
        {"", "Width", " d ", "d"},   {"[Other]", "Width", "", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topicParamValue(kSettings, c.topic, c.param, c.def), c.out)
            << c.topic.toStdString() << "/" << c.param.toStdString();
}

// For [Main], Width is at 2 and Title at 4, so replace is set. A new Height lands at 5, the index
// of the "[Other]" header, so it is inserted before that header. In the last section the index is
// 7, the list's size, which means append. A missing topic, an empty list or an empty name gives
// found false and -1.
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
        {kSettings, "Main", "Width", true, true, 2},    {kSettings, "Main", "title", true, true, 4},
        {kSettings, "Main", "Height", true, false, 5},  // before [Other]
        {kSettings, "Other", "Height", true, false, 7}, // appended
        {kSettings, "None", "A", false, false, -1},     {{}, "Main", "Width", false, false, -1},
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

namespace ormivex {
namespace {

// The written line is the trimmed name and value joined by "=", so the replaced Width loses its
// padding and " Height " with " 3 " becomes "Height=3". The name keeps the caller's case
// ("TITLE="), and an empty value writes nothing after "=". A missing topic returns false and
// leaves the list as it was.
TEST(SectionedTextOnLists, WritesParametersInPlace)
{
    const struct {
        QString topic;
        QString param;
        QString value;
        bool result;
        QStringList after;
    } cases[] = {
        {"Main", "Width", "20", true, {"; settings", "[Main]", "Width=20", "", "Title=A=B", "[Other]", "Width=5"}},
        {"Main",
         " Height ",
         " 3 ",
         true,
         {"; settings", "[Main]", " Width = 10 ", "", "Title=A=B", "Height=3", "[Other]", "Width=5"}},
        {"Other", "Height", "4", true, kSettings + QStringList{"Height=4"}},
        {"None", "A", "1", false, kSettings},
        {"[main]", "TITLE", "", true, {"; settings", "[Main]", " Width = 10 ", "", "TITLE=", "[Other]", "Width=5"}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, because every successful write changes the list.
        TStringList list(kSettings);
        EXPECT_EQ(setTopicParamValue(c.topic, c.param, &list, c.value), c.result) << c.param.toStdString();
        EXPECT_EQ(list.toStringList(), c.after) << c.param.toStdString();
    }
    // An empty list and a null list both give false, and nothing is added to the empty one.
    TStringList empty;
    EXPECT_FALSE(setTopicParamValue("Main", "Width", &empty, "1"));
    EXPECT_EQ(empty.count(), 0);
    EXPECT_FALSE(setTopicParamValue("Main", "Width", nullptr, "1"));
}

// The result list is replaced, not appended to: "old" is gone after the first call. A topic that
// is not found or a null source list still clears it, and a null result list gives 0.
TEST(SectionedTextOnLists, ExtractReplacesTheResultList)
{
    TStringList orig(kSettings);
    TStringList res(QStringList{"old"});
    EXPECT_EQ(extractTopic("[main]", &orig, &res), 2);
    EXPECT_EQ(res.toStringList(), (QStringList{"Width = 10", "Title=A=B"}));
    EXPECT_EQ(extractTopic("None", &orig, &res), 0);
    EXPECT_EQ(res.count(), 0);
    res.add("x");
    EXPECT_EQ(extractTopic("Main", nullptr, &res), 0);
    EXPECT_EQ(res.count(), 0);
    EXPECT_EQ(extractTopic("Main", &orig, nullptr), 0);
}

// Returns empty bytes when the file cannot be opened, so a missing file shows up as a byte
// mismatch and not as a crash.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encoding names are trimmed and matched without regard to case, and aliases are accepted. An
// empty name writes the same bytes as the Windows-1251 rows. Every line, the last included, ends
// in "\r\n", and loading must give back exactly the three lines, the empty one included.
TEST(ListFiles, SaveInNamedEncodingsAndLoadBack)
{
    const QStringList lines = {QString::fromUtf16(u"Жук"), "", "a+b~"};
    const struct {
        const char* name;
        // The row with zero bytes passes its length to QByteArray, since the char-pointer
        // constructor would stop at the first zero.
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF\xD0\x96\xD1\x83\xD0\xBA\r\n\r\na+b~\r\n")},
        {" utf-8 ", QByteArray("\xEF\xBB\xBF\xD0\x96\xD1\x83\xD0\xBA\r\n\r\na+b~\r\n")},
        {"WINDOWS-1251", QByteArray("\xC6\xF3\xEA\r\n\r\na+b~\r\n")},
        {"cp1251", QByteArray("\xC6\xF3\xEA\r\n\r\na+b~\r\n")},
        {"", QByteArray("\xC6\xF3\xEA\r\n\r\na+b~\r\n")},
        {"DOS-866", QByteArray("\x86\xE3\xAA\r\n\r\na+b~\r\n")},
        {"koi8r", QByteArray("\xF6\xD5\xCB\r\n\r\na+b~\r\n")},
        {"UNICODE", QByteArray("\xFF\xFE\x16\x04\x43\x04\x3A\x04\r\0\n\0\r\0\n\0a\0+\0b\0~\0\r\0\n\0", 28)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("x.txt");
    // The same path is reused for every case, so each save must overwrite the file that the
    // previous case left.
    for (const auto& c : cases) {
        TStringList list(lines);
        ASSERT_TRUE(saveListToFile(path, &list, c.name)) << c.name;
        EXPECT_EQ(readAll(path).toHex().toStdString(), c.bytes.toHex().toStdString()) << c.name;
        // The list starts with "old" so the check shows that loading replaces the contents instead
        // of appending.
        TStringList back(QStringList{"old"});
        EXPECT_TRUE(loadListFromFile(path, &back, c.name)) << c.name;
        EXPECT_EQ(back.toStringList(), lines) << c.name;
    }
    // UTF-7 has no fixed byte form worth pinning down here, but it must come back unchanged
    TStringList list(lines);
    ASSERT_TRUE(saveListToFile(path, &list, "UTF-7"));
    // UTF-7 is a 7-bit form, so no byte of the saved file may have its high bit set, 0x80 being
    // one such byte.
    EXPECT_FALSE(readAll(path).contains('\x80'));
    TStringList back;
    EXPECT_TRUE(loadListFromFile(path, &back, "utf-7"));
    EXPECT_EQ(back.toStringList(), lines);
}

// "\r", "\n" and "\r\n" each end a line. A final break adds no empty line, so "x\r\n\r\n" gives
// "x" and one empty line. The mark is skipped only when it belongs to the encoding being read.
TEST(ListFiles, LoadSplitsAtAnyLineBreakAndSkipsOnlyItsOwnMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("in.txt");
    const struct {
        QByteArray bytes;
        const char* encoding;
        QStringList lines;
    } cases[] = {
        {"a\rb\nc\r\nd", "UTF-8", {"a", "b", "c", "d"}},
        {"\xEF\xBB\xBFx\r\n", "UTF-8", {"x"}},
        {"x\r\n\r\n", "UTF-8", {"x", ""}},
        // a UTF-8 mark read as Windows-1251 stays as its three characters
        {"\xEF\xBB\xBFx", "WINDOWS-1251", {QString::fromUtf16(u"\u043F\u00BB\u0457x")}},
    };
    for (const auto& c : cases) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        TStringList list;
        EXPECT_TRUE(loadListFromFile(path, &list, c.encoding));
        EXPECT_EQ(list.toStringList(), c.lines) << c.bytes.toHex().toStdString();
    }
}

// A failed load still clears the list (count 0). A folder, a null list, an empty file name and a
// null list to save all give false, and no file is created. A missing parent folder throws
// ScriptError instead of returning false.
TEST(ListFiles, MissingFilesAndListsReportFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TStringList list(QStringList{"keep?"});
    EXPECT_FALSE(loadListFromFile(dir.filePath("missing.txt"), &list, "UTF-8"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(loadListFromFile(dir.path(), &list, "UTF-8")); // a folder is no file
    EXPECT_FALSE(loadListFromFile(dir.filePath("missing.txt"), nullptr, "UTF-8"));
    EXPECT_FALSE(saveListToFile("", &list, "UTF-8"));
    EXPECT_FALSE(saveListToFile(dir.filePath("a.txt"), nullptr, "UTF-8"));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.txt")));
    EXPECT_THROW(saveListToFile(dir.filePath("no/such/folder/a.txt"), &list, "UTF-8"), ScriptError);
}

} // namespace
} // namespace ormivex
