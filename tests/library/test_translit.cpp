#include "library/translit.h"

#include <gtest/gtest.h>

namespace ormivex {
namespace {

TEST(CyrToLat, TransliteratesLettersAndNumeroSign)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Щука жёлтая, №5", u"SHuka geltaja, N5"},
        {u"ЧАЙ", u"CHAIJ"},
        {u"мальчик", u"malchik"},
        {u"объект", u"ob`ekt"},
        {u"Съешь ЁЖИКА", u"S`esh EGIKA"},
        {u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", u"abvgdeegziijklmnoprstufhcchshsh`yeuja"},
        {u"Hello, world 123", u"Hello, world 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cyrToLat(QString::fromUtf16(c.in)).toStdString(), QString::fromUtf16(c.out).toStdString());
}

TEST(UrlCoding, EncodesUtf8BytesFormStyle)
{
    const struct {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"a b-c.txt", "a+b%2Dc.txt"}, {u"100%", "100%25"}, {u"Я", "%D0%AF"}, {u"~*_.", "%7E%2A_."}, {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlEncode(QString::fromUtf16(c.in)), QString::fromLatin1(c.out));
}

TEST(UrlCoding, DecodesEscapesAndPlus)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"a+b%2dc", "a b-c"},
        {"%D0%AF", QString::fromUtf16(u"Я")},
        {"%d0%af", QString::fromUtf16(u"Я")},
        {"%zz1", QString(QChar(0)) + "1"},
        {"x%4", "x%4"}, // fewer than two characters after "%": kept, nothing read past the end
        {"x%", "x%"},
        {"%", "%"},
        // bytes that are no UTF-8 are read as Windows-1251
        {"%DF%E0", QString::fromUtf16(u"Яа")},
        {"%EF%BB%BFa", QString(QChar(0xFEFF)) + "a"}, // a decoded byte-order mark is text like any other
        {QString::fromUtf16(u"жук+%21"), QString::fromUtf16(u"жук !")},
        // literal characters come back unchanged; only the coded bytes choose UTF-8 or Windows-1251
        {QString::fromUtf16(u"Привет+%E4%F0%F3%E3"), QString::fromUtf16(u"Привет друг")},
        {QString::fromUtf16(u"Привет+%D0%B4%D1%80%D1%83%D0%B3"), QString::fromUtf16(u"Привет друг")},
        {QString::fromUtf16(u"%DF=Я&x=€%E0"), QString::fromUtf16(u"Я=Я&x=€а")},
        // a non-ASCII character after "%" is consumed whole
        {QString::fromUtf16(u"%Жa1"), QString(QChar(0)) + "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlDecode(c.in), c.out) << c.in.toStdString();
}

TEST(UrlCoding, DecodeReversesEncode)
{
    const QString texts[] = {QString::fromUtf16(u"Привет, мир! 100% ~/x?a=1&b=2"), "+%", QString(QChar(0)) + "z",
                             QString::fromUtf16(u"€ 😀")};
    for (const QString& s : texts)
        EXPECT_EQ(urlDecode(urlEncode(s)), s);
}

} // namespace
} // namespace ormivex
