// Settings files: what the system writes reads back, hand-made Windows INI files read correctly, and
// writing one key keeps every other line.
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ormivex;

namespace {

// Writes the bytes with no change of encoding or line ending; the ASSERT returns from this helper
// only, so the calling test goes on after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file reads as a marker instead of empty bytes, so it cannot match an expected content
// by accident.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An INI file in the old layout: a UTF-8 byte-order mark, CR LF endings, a comment line, spaces
// around keys and values, a commented-out key, a $-prefixed hexadecimal number, a non-number,
// empty and quoted values, a value holding '=', and a second section whose name differs from
// HotKeys only by case.
const QByteArray handMade = "\xEF\xBB\xBF; settings of the old system\r\n"
                            "[Other]\r\n"
                            "Yes=1\r\n"
                            "\r\n"
                            "[HotKeys]\r\n"
                            "  Yes  =  1  \r\n"
                            "; Yes=0\r\n"
                            "Count = 12\r\n"
                            "Hex=$1F\r\n"
                            "Word = abc\r\n"
                            "Zero=0\r\n"
                            "Empty=\r\n"
                            "Quoted = \"  padded  \"\r\n"
                            "\r\n"
                            "[Script]\r\n"
                            "fn_Edit_Last = /home/u/Scripts/Тест.pas\r\n"
                            "Path=a=b\r\n"
                            "[hotkeys]\r\n"
                            "Late=1\r\n";

} // namespace

TEST(IniFile, HandMadeWindowsFileReadsCorrectly)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("Ormivex.ini"));
    writeBytes(ini, handMade);
    struct IntCase {
        const char* section;
        const char* key;
        int def;
        int value;
    };
    // Section and key names match in any case, with surrounding spaces ignored, and $1F reads as
    // 31. A non-number, an empty value, a missing key or section, an empty name and a commented
    // line all give the default. Late gives its default too: only the first section with a
    // matching name is searched, not a later one that matches case-insensitively.
    const IntCase ints[] = {
        {"HotKeys", "Yes", 0, 1},       {"hotkeys", " YES ", 0, 1},
        {"HotKeys", "Count", 0, 12},    {"HotKeys", "Hex", 0, 31},
        {"HotKeys", "Word", 5, 5},      {"HotKeys", "Empty", 5, 5},
        {"HotKeys", "Missing", -4, -4}, {"Missing", "Yes", 3, 3},
        {"HotKeys", "Late", 9, 9},      {"", "Yes", 8, 8},
        {"HotKeys", "", 8, 8},          {"HotKeys", "; Yes", 8, 8},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(Ini_ReadInt(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.def), c.value)
            << c.section << "/" << c.key;
    struct BoolCase {
        const char* key;
        bool def;
        bool value;
    };
    // Any nonzero number reads as true and 0 as false; a value that is not a number, or is empty,
    // leaves the default.
    const BoolCase bools[] = {
        {"Yes", false, true},   {"Count", false, true},  {"Zero", true, false}, {"Word", true, true},
        {"Word", false, false}, {"Missing", true, true}, {"Empty", true, true},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(Ini_ReadBool(ini, QStringLiteral("HotKeys"), QString::fromUtf8(c.key), c.def), c.value) << c.key;

    const QString s = QStringLiteral("Script");
    EXPECT_EQ(Ini_ReadText(ini, s, QStringLiteral("fn_Edit_Last"), QString()),
              QStringLiteral("/home/u/Scripts/Тест.pas"));
    // Only the first '=' splits the key from the value.
    EXPECT_EQ(Ini_ReadText(ini, s, QStringLiteral("Path"), QString()), QStringLiteral("a=b"));
    // A key with an empty value reads as empty text, not the default, unlike in Ini_ReadInt.
    EXPECT_EQ(Ini_ReadText(ini, QStringLiteral("HotKeys"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    // With false as the last argument the quotes are removed and the spaces inside them kept.
    EXPECT_EQ(Ini_ReadText(ini, QStringLiteral("HotKeys"), QStringLiteral("Quoted"), QString(), false),
              QStringLiteral("  padded  "));
    EXPECT_EQ(Ini_ReadText(ini, s, QStringLiteral("None"), QStringLiteral(" d "), false), QStringLiteral(" d "));
    // The last argument also decides whether the default is trimmed.
    EXPECT_EQ(Ini_ReadText(ini, s, QStringLiteral("None"), QStringLiteral(" d "), true), QStringLiteral("d"));
    // An empty path, or a file that does not exist, gives the default.
    EXPECT_EQ(Ini_ReadText(QString(), s, QStringLiteral("Path"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Ini_ReadText(tmp.filePath(QStringLiteral("none.ini")), s, QStringLiteral("Path"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(IniFile, OldSystemFileInWindows1251Reads)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("old.ini"));
    // The value bytes are not valid UTF-8, so the reader has to decode them as Windows-1251, the
    // encoding named by the test, to match the expected path.
    writeBytes(ini, "[Script]\r\nfn_Last=C:\\\xD2\xE5\xF1\xF2.pas\r\n");
    EXPECT_EQ(Ini_ReadText(ini, QStringLiteral("Script"), QStringLiteral("fn_Last"), QString()),
              QStringLiteral("C:\\Тест.pas"));
}

TEST(IniFile, WrittenValuesReadBack)
{
    QTemporaryDir tmp;
    // The path has spaces on both sides; they are trimmed, as the later check on the bare path
    // shows.
    const QString ini = QStringLiteral(" ") + tmp.filePath(QStringLiteral("Ormivex.ini")) + QStringLiteral(" ");
    // The value is written trimmed.
    Ini_WriteText(ini, QStringLiteral("ABOUT"), QStringLiteral("AboutR"), QStringLiteral("  Интерпретатор скриптов "));
    Ini_WriteBool(ini, QStringLiteral("FireBird"), QStringLiteral("YesConnectOnStart"), false);
    Ini_WriteBool(ini, QStringLiteral("FireBird"), QStringLiteral("YesDisconnectOnStart"), true);
    Ini_WriteInt(ini, QStringLiteral("ABOUT"), QStringLiteral("Count"), -5);
    Ini_WriteText(ini, QString(), QStringLiteral("k"), QStringLiteral("v")); // ignored
    // A blank key name is ignored as well.
    Ini_WriteText(ini, QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("v"));
    // A new file gets no byte-order mark, CR LF endings, sections in order of first write, keys in
    // writing order, booleans as 0 and 1, and a blank line between sections.
    EXPECT_EQ(readBytes(tmp.filePath(QStringLiteral("Ormivex.ini"))),
              QByteArray("[ABOUT]\r\nAboutR=Интерпретатор скриптов\r\nCount=-5\r\n\r\n"
                         "[FireBird]\r\nYesConnectOnStart=0\r\nYesDisconnectOnStart=1\r\n"));
    EXPECT_EQ(Ini_ReadText(ini, QStringLiteral("about"), QStringLiteral("aboutr"), QString()),
              QStringLiteral("Интерпретатор скриптов"));
    EXPECT_FALSE(Ini_ReadBool(ini, QStringLiteral("FireBird"), QStringLiteral("YesConnectOnStart"), true));
    EXPECT_TRUE(Ini_ReadBool(ini, QStringLiteral("FireBird"), QStringLiteral("YesDisconnectOnStart"), false));
    EXPECT_EQ(Ini_ReadInt(ini, QStringLiteral("ABOUT"), QStringLiteral("Count"), 0), -5);
    // Writing under a directory that does not exist creates neither the directory nor the file.
    Ini_WriteText(tmp.filePath(QStringLiteral("missing/x.ini")), QStringLiteral("S"), QStringLiteral("k"),
                  QStringLiteral("v"));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("missing"))));
}

TEST(IniFile, WritingOneKeyKeepsEveryOtherLine)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("Ormivex.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        QByteArray changedFrom;
        QByteArray changedTo;
    };
    // Writing to "hotkeys" changes the line in the first HotKeys section only. A new key goes
    // after the last non-blank line of its section even when a section header follows directly, as
    // it does after Script here.
    const Case cases[] = {
        // An existing key: its line is replaced, in the key's spelling of the caller.
        {"hotkeys", "count", "13", "Count = 12\r\n", "count=13\r\n"},
        // A new key: after the last line of its section, before the blank line.
        {"HotKeys", "New", "x", "Quoted = \"  padded  \"\r\n\r\n", "Quoted = \"  padded  \"\r\nNew=x\r\n\r\n"},
        // A new key in the last section.
        {"Script", "fn_Last", "/a.pas", "Path=a=b\r\n", "Path=a=b\r\nfn_Last=/a.pas\r\n"},
        // A new section at the end.
        {"ABOUT", "Version", "0.18 [15.07.2015]", "Late=1\r\n",
         "Late=1\r\n\r\n[ABOUT]\r\nVersion=0.18 [15.07.2015]\r\n"},
    };
    // Lines come back with CR LF and without the byte-order mark.
    const QByteArray original = handMade.mid(3);
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the hand-made file, so no case depends on another.
        writeBytes(ini, handMade);
        Ini_WriteText(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        QByteArray expected = original;
        // The expected bytes are the original with the first occurrence of changedFrom replaced;
        // each changedFrom occurs once in the file.
        const qsizetype at = expected.indexOf(c.changedFrom);
        ASSERT_GE(at, 0);
        expected.replace(at, c.changedFrom.size(), c.changedTo);
        EXPECT_EQ(readBytes(ini), expected) << c.key;
        // Each new value also reads back through the same spelling of section and key.
        EXPECT_EQ(Ini_ReadText(ini, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString()),
                  QString::fromUtf8(c.value));
    }
}
