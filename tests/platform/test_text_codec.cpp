// The encoding layer: named encodings, byte-order marks, line splitting and the ANSI rule, on real files.
#include "platform/text_codec.h"

#include <QFile>
#include <QTemporaryDir>
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ormivex;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TextCodec, EncodingNames)
{
    struct Case {
        const char* name;
        TextEncoding enc;
    };
    const Case cases[] = {
        {"UTF-8", TextEncoding::Utf8},
        {" utf-8 ", TextEncoding::Utf8},
        {"WINDOWS-1251", TextEncoding::Windows1251},
        {"dos-866", TextEncoding::Dos866},
        {"Koi8r", TextEncoding::Koi8r},
        {"unicode", TextEncoding::Unicode},
        {"UTF-7", TextEncoding::Utf7},
        {"cp1251", TextEncoding::Windows1251},
        {"", TextEncoding::Windows1251},
        {"KOI8-R", TextEncoding::Windows1251},
        {"UTF8", TextEncoding::Windows1251},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodingFromName(QString::fromUtf8(c.name)), c.enc) << c.name;
}

// Saving writes the mark and CR LF line ends with the encoding's own bytes for "Я"; loading gives back
// the lines.
TEST(TextCodec, EveryNamedEncodingRoundTripsCyrillicText)
{
    QTemporaryDir dir;
    const QStringList lines = {QStringLiteral("Съешь же ещё этих мягких французских булок"), QString(),
                               QStringLiteral("ЯЁё Latin 123 +-=")};
    struct Case {
        TextEncoding enc;
        QByteArray start;
        QByteArray ya;
    };
    const Case cases[] = {
        {TextEncoding::Utf8, QByteArray("\xEF\xBB\xBF\xD0\xA1", 5), QByteArray("\xD0\xAF")},
        {TextEncoding::Unicode, QByteArray("\xFF\xFE\x21\x04", 4), QByteArray("\x2F\x04", 2)},
        {TextEncoding::Windows1251, QByteArray("\xD1\xFA"), QByteArray("\xDF")},
        {TextEncoding::Dos866, QByteArray("\x91\xEA"), QByteArray("\x9F")},
        {TextEncoding::Koi8r, QByteArray("\xF3\xDF"), QByteArray("\xF1")},
        {TextEncoding::Utf7, QByteArray("+BCEESg"), QByteArray("+BC8")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        ASSERT_TRUE(saveTextFile(path, lines, c.enc));
        const QByteArray bytes = readBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.start)) << int(c.enc) << " " << bytes.left(8).toHex().toStdString();
        EXPECT_TRUE(bytes.contains(c.ya)) << int(c.enc);
        const QByteArray crlf = c.enc == TextEncoding::Unicode ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n");
        EXPECT_TRUE(bytes.endsWith(crlf)) << int(c.enc);
        QStringList back;
        ASSERT_TRUE(loadTextFile(path, c.enc, back));
        EXPECT_EQ(back, lines) << int(c.enc);
    }
}

TEST(TextCodec, LoadingSkipsOnlyTheMarkOfItsOwnEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.txt"));
    writeBytes(path, QByteArray("\xEF\xBB\xBF\xD0\xAF\r\n"));
    QString text;
    ASSERT_TRUE(loadTextFile(path, TextEncoding::Utf8, text));
    EXPECT_EQ(text, QStringLiteral("Я\r\n"));
    ASSERT_TRUE(loadTextFile(path, TextEncoding::Windows1251, text));
    EXPECT_EQ(text, QStringLiteral("п»їРЇ\r\n")); // read as code page bytes, mark and all

    writeBytes(path, QByteArray("\xFF\xFE\x2F\x04", 4));
    ASSERT_TRUE(loadTextFile(path, TextEncoding::Unicode, text));
    EXPECT_EQ(text, QStringLiteral("Я"));

    QString error;
    EXPECT_FALSE(loadTextFile(dir.filePath(QStringLiteral("missing.txt")), TextEncoding::Utf8, text, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextCodec, ConversionsKeepALeadingZeroWidthNoBreakSpace)
{
    // Only the file readers take off a byte-order mark; a U+FEFF after it (or in converted bytes) is text.
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF"
                                    "a"),
                         TextEncoding::Utf8),
              QStringLiteral("\uFEFFa"));
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFE"
                                    "a\0",
                                    4),
                         TextEncoding::Unicode),
              QStringLiteral("\uFEFFa"));
    QTemporaryDir dir;
    const QString path = dir.filePath("twice.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE\xFF\xFE"
            "b\0",
            6);
    f.close();
    QString text;
    ASSERT_TRUE(loadTextFile(path, TextEncoding::Unicode, text));
    EXPECT_EQ(text, QStringLiteral("\uFEFFb"));
}

TEST(TextCodec, CodePageGapsAndMissingCharacters)
{
    // 0x98 has no character in Windows-1251: it keeps its code instead of being lost.
    EXPECT_EQ(decodeText(QByteArray("a\x98z"), TextEncoding::Windows1251), QStringLiteral("a\u0098z"));
    // ... and is written back as that byte, so loading and saving such a file changes nothing; a character
    // of such a code whose byte means another character (0x88 is the euro sign) still becomes "?".
    EXPECT_EQ(encodeText(QStringLiteral("a\u0098z"), TextEncoding::Windows1251), QByteArray("a\x98z"));
    EXPECT_EQ(encodeText(QStringLiteral("\u0088"), TextEncoding::Windows1251), QByteArray("?"));
    EXPECT_EQ(encodeText(QStringLiteral("Я中€"), TextEncoding::Windows1251), QByteArray("\xDF?\x88"));
    EXPECT_EQ(encodeText(QStringLiteral("a😀b"), TextEncoding::Koi8r), QByteArray("a?b"));
    EXPECT_EQ(decodeText(encodeText(QStringLiteral("a😀b"), TextEncoding::Utf7), TextEncoding::Utf7),
              QStringLiteral("a😀b"));
}

TEST(TextCodec, LinesSplitAtEveryLineEnd)
{
    struct Case {
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n\n", {"", ""}},
        {"", {}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(QString::fromUtf8(c.text)), c.lines) << c.text;
    EXPECT_EQ(joinLines({QStringLiteral("a"), QString()}), QStringLiteral("a\r\n\r\n"));
}

TEST(TextCodec, AnsiRuleReadsUtf8ElseWindows1251)
{
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    const Case cases[] = {
        {QByteArray("\xD0\x9F\xD1\x80\xD0\xB8"), "При"},    // valid UTF-8
        {QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет"}, // old system's Windows-1251
        {QByteArray("\xEF\xBB\xBF\xD0\xAF"), "Я"},          // UTF-8 mark
        {QByteArray("\xFF\xFE\x2F\x04", 4), "Я"},           // UTF-16 mark
        {QByteArray("plain"), "plain"},
        {QByteArray("\xED\xA0\x80"), "н\xC2\xA0\xD0\x82"}, // an encoded surrogate is not valid UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAnsi(c.bytes), QString::fromUtf8(c.text)) << c.bytes.toHex().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ansi.txt"));
    ASSERT_TRUE(saveAnsiTextFile(path, QStringLiteral("Я\r\n")));
    EXPECT_EQ(readBytes(path), QByteArray("\xD0\xAF\r\n")); // UTF-8, no mark
    QString text;
    ASSERT_TRUE(loadAnsiTextFile(path, text));
    EXPECT_EQ(text, QStringLiteral("Я\r\n"));
}
