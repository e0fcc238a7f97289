// The catalogue of the text families: every name is registered with its exact declaration and reaches
// its function through the host's dispatch in any letter case.
#include "library/strings.h"

#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <vector>

namespace ormivex {
namespace {

// One row for each registered text function. The test requires the table to hold exactly these
// rows and exactly these names.
struct Entry {
    const char16_t* russian; // nullptr: the function has its English name only
    const char* english;
    const char16_t* declaration; // for the Russian name (the English one differs only in the name)
};

// The row count and the total number of names are compared with the table at the end, so a
// function that is registered but not listed here makes the test fail.
const Entry kCatalogue[] = {
    {u"ЕслиТо", "IfThen", u"function ЕслиТо(B:boolean; sTrue:string='1'; sFalse:string='0') : string;"},
    {u"Строка_Символы_Заменить", "String_Chars_Replace",
     u"function Строка_Символы_Заменить(Sx:string;CharsForReplace:string;CharReplace:string):string;"},
    {u"Строка_Дополнить", "String_Extend",
     u"function Строка_Дополнить(Sx:string;CountChar:integer;StrExt:string=' ';Nr:integer=1):string;"},
    {u"Строка_РазобратьПоСловам", "String_ParseWords",
     u"function Строка_РазобратьПоСловам(Sx:string; ListRes:TStrings; UnChars:string; YesDouble:boolean=true; "
     u"YesAllTrim:boolean=true):integer;"},
    {u"Строка_Слов_Колво", "String_Words_Count",
     u"function Строка_Слов_Колво(Sx:string;UnChars:string=' ';YesAllTrim_Before:boolean=true):integer;"},
    {u"Строка_Слово_Получить", "String_Word_Get",
     u"function Строка_Слово_Получить(Sx:string;NumWord:integer;UnChars:string=' ';"
     u"YesAllTrim_Before:boolean=true):string;"},
    {u"Строка_ЭтоЧисло", "String_IsNumber", u"function Строка_ЭтоЧисло(Sx:string):boolean;"},
    {u"Строка_ЭтоЦелоеЧисло", "String_IsInteger", u"function Строка_ЭтоЦелоеЧисло(Sx:string):boolean;"},
    {u"Строка_ВЦелоеЧисло", "StrToIntDef", u"function Строка_ВЦелоеЧисло(Sx:string;vDef:integer=0):integer;"},
    {u"Строка_ВВеществЧисло", "StrToFloatDef", u"function Строка_ВВеществЧисло(Sx:string;vDef:extended=0.0):extended;"},
    {u"ОкруглитьДо", "RoundTo", u"function ОкруглитьДо(V:extended;iRoundTo:integer=2):extended;"},
    {u"СравнитьВеществЧисла", "ExtendedCompare",
     u"function СравнитьВеществЧисла(V1, V2 :extended; Delta:extended=0.001):integer;"},
    {u"Строка_СохранитьВClipboard", "String_SaveToClipboard",
     u"function Строка_СохранитьВClipboard(Sx:string):boolean;"},
    {u"Строка_ЗагрузитьИзClipboard", "String_LoadFromClipboard",
     u"function Строка_ЗагрузитьИзClipboard(ClearAfter:boolean=false):string;"},
    {u"Строка_ВвестиЗначение", "String_InputValue",
     u"function Строка_ВвестиЗначение(Var Sx:string;sCaption:string='';sHead:string=''):boolean;"},
    {u"TStrings_ЗагрузитьИзФайла", "TStrings_LoadFromFile",
     u"function TStrings_ЗагрузитьИзФайла(fn:string;List:TStrings;Encoding:string='UTF-8'):boolean;"},
    {u"TStrings_СохранитьВФайл", "TStrings_SaveToFile",
     u"function TStrings_СохранитьВФайл(fn:string;List:TStrings;Encoding:string='UTF-8'):boolean;"},
    {u"TStrings_ЗагрузитьИзClipboard", "TStrings_LoadFromClipboard",
     u"function TStrings_ЗагрузитьИзClipboard(List:TStrings;ClearAfter:boolean=false):boolean;"},
    {u"TStrings_СохранитьВClipboard", "TStrings_SaveToClipboard",
     u"function TStrings_СохранитьВClipboard(List:TStrings):boolean;"},
    {u"TStrings_Раздел_Выделить", "TStrings_Topic_Extract",
     u"function TStrings_Раздел_Выделить(NameTopic : string;ListOrig:TStrings;ListRes:TStrings):integer;"},
    {u"TStrings_Раздел_Параметр_Значение_Получить", "TStrings_Topic_Param_Value_Get",
     u"function TStrings_Раздел_Параметр_Значение_Получить(NameTopic : string;NameParam : string;"
     u"List:TStrings;ValueDef:string=''):string;"},
    {u"TStrings_Раздел_Параметр_Значение_Записать", "TStrings_Topic_Param_Value_Set",
     u"function TStrings_Раздел_Параметр_Значение_Записать(NameTopic : string;NameParam : string;"
     u"List:TStrings;Value:string):boolean;"},
    {u"Строка_КириллицаВЛатиницу", "String_CyrToLat", u"function Строка_КириллицаВЛатиницу(Sx:string):string;"},
    {nullptr, "Url_Encode", u"function Url_Encode(Str: string): string;"},
    {nullptr, "Url_Decode", u"function Url_Decode(Str: string): string;"},
    {u"Слово_СтеммерПортера", "Word_PorterStemming", u"function Слово_СтеммерПортера(Sx:string) : string;"},
    {u"СписокСлов_СтеммерПортера", "ListWords_PorterStemming",
     u"function СписокСлов_СтеммерПортера(List:TStrings) : integer;"},
};

// Letter-case variants a script may write a name in.
QStringList caseVariants(const QString& name)
{
    // Flips the case of every other character, starting at index 0: "IfThen" becomes "ifthEn".
    // Characters without case, such as "_", stay as they are.
    QString mixed = name;
    for (qsizetype i = 0; i < mixed.size(); i += 2)
        mixed[i] = mixed[i].isUpper() ? mixed[i].toLower() : mixed[i].toUpper();
    return {name, name.toUpper(), name.toLower(), mixed};
}

// For each row, the test looks the function up by its English name, checks both declarations, the
// set of names, the behaviour and the message-pumping flag, and then checks that every case
// variant of every name finds the very same row.
TEST(TextCatalogue, EveryNameIsDeclaredExactlyAndFoundInAnyCase)
{
    FunctionTable table;
    registerTextFunctions(table);
    int names = 0;
    for (const Entry& e : kCatalogue) {
        const QString english = QString::fromLatin1(e.english);
        const QString russianDecl = QString::fromUtf16(e.declaration);
        // The lookup by English name must find the row that also carries the Russian name.
        const FunctionRow* row = table.find(english);
        ASSERT_NE(row, nullptr) << e.english;
        QStringList expectedNames{english};
        if (e.russian) {
            const QString russian = QString::fromUtf16(e.russian);
            expectedNames.prepend(russian);
            // The English declaration is made from the Russian one by swapping the name, which
            // appears once in it.
            QString englishDecl = russianDecl;
            englishDecl.replace(russian, english);
            EXPECT_TRUE(row->declarations().contains(russianDecl)) << e.english;
            EXPECT_TRUE(row->declarations().contains(englishDecl)) << e.english;
        } else {
            // Without a Russian name, the declaration field already holds the English form.
            EXPECT_TRUE(row->declarations().contains(russianDecl)) << e.english;
        }
        // Compared as sets, so the order of names does not matter but any extra name fails.
        EXPECT_EQ(QSet<QString>(row->names.begin(), row->names.end()),
                  QSet<QString>(expectedNames.begin(), expectedNames.end()))
            << e.english;
        // A row must have a callable behaviour, not only a declaration.
        EXPECT_TRUE(row->behaviour) << e.english;
        // Every one of them lets pending window messages through after its work, except these.
        static const QStringList quiet = {"IfThen", "String_IsNumber", "String_IsInteger", "Url_Encode", "Url_Decode"};
        EXPECT_EQ(row->pump, quiet.contains(english) ? Pump::No : Pump::Yes) << e.english;
        // The lookup must return the same row pointer for every case variant, and not merely an
        // equal row.
        for (const QString& name : expectedNames)
            for (const QString& variant : caseVariants(name))
                EXPECT_EQ(table.find(variant), row) << variant.toStdString();
        names += int(expectedNames.size());
    }
    // These two counts together show that no name or row exists beyond the catalogue.
    EXPECT_EQ(table.nameCount(), names);
    EXPECT_EQ(int(table.rows().size()), int(std::size(kCatalogue)));
}

// Calls through the host's dispatch, as a script's call arrives.
class TextDispatch : public ::testing::Test {
protected:
    // A fresh table is filled for each test; the host holds a pointer to it.
    void SetUp() override { registerTextFunctions(table_); }

    // The arguments go in as a pointer and a count. The vector is taken by value, so it lives
    // until Lib_Dispatch returns.
    Variant call(const QString& name, std::vector<Variant> args)
    {
        return host_.Lib_Dispatch(name, args.data(), int(args.size()));
    }

    FunctionTable table_;
    // table_ is declared before host_, so it is built first and destroyed last, and the host's
    // pointer stays valid.
    ScriptHost host_{&table_};
};

// Names are given in assorted cases to go through dispatch. The shared list L is filled by the
// first ParseWords row (2 words, repeats dropped), refilled by the second (3 words), and those 3
// are then stemmed, so the rows depend on their order. " $FF " reads as 255, "a;;b" has "b" as
// word 2, and a 0 in place of the list gives -1.
TEST_F(TextDispatch, EveryFunctionReachesItsBehaviour)
{
    TStringList list;
    // The Variant holds a raw pointer to the local list, so the list must outlive every call
    // below.
    const Variant L(static_cast<TObject*>(&list));
    const struct {
        const char16_t* name;
        std::vector<Variant> args;
        Variant result;
    } cases[] = {
        {u"ifthen", {true, "1", "0"}, "1"},
        {u"ЕСЛИТО", {false, "yes", "  "}, "false"},
        {u"string_chars_replace", {"a-b_c", "-_", " "}, "a b c"},
        {u"СТРОКА_ДОПОЛНИТЬ", {"ab", 5, "xy", 0}, "xyxya"},
        {u"String_Extend", {" 7", 4, "0", 0}, "00 7"}, // Sx is not trimmed
        {u"STRING_WORDS_COUNT", {"  a  b ", " ", true}, 2},
        {u"строка_слово_получить", {"a;;b", 2, ";", true}, "b"},
        {u"String_IsNumber",
         {
             " -2e3 ",
         },
         true},
        {u"Строка_ЭтоЦелоеЧисло", {"1,0"}, false},
        {u"strtointdef", {" $FF ", 0}, 255},
        {u"Строка_ВЦелоеЧисло", {"4x", 7}, 7},
        {u"STRTOFLOATDEF", {" 2.5 ", 0.0}, 2.5},
        {u"roundto", {2.5, 0}, 2.0},
        {u"ОкруглитьДо", {1234.5, -2}, 1234.0},
        {u"RoundTo", {2.345678, 2}, 2.35},
        {u"extendedcompare", {1.0, 1.0005, 0.001}, 0},
        {u"СравнитьВеществЧисла", {1.0, 1.0005, 0.0}, -1},
        {u"string_cyrtolat", {u"Щука жёлтая, №5"}, "SHuka geltaja, N5"},
        {u"URL_ENCODE", {"a b-c.txt"}, "a+b%2Dc.txt"},
        {u"url_decode", {"a+b%2dc"}, "a b-c"},
        {u"word_porterstemming", {u" Ёлка "}, u"елк"},
        {u"слово_стеммерпортера", {u"бегающий"}, u"бега"},
        {u"String_ParseWords", {"b a b", L, " ", false, true}, 2},
        {u"Строка_РазобратьПоСловам", {"b a b", L, " ", true, true}, 3},
        {u"ListWords_PorterStemming", {L}, 3},
        {u"String_ParseWords", {"a b", 0, " ", true, true}, -1}, // nil list
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const Variant result = call(name, c.args);
        // The result is compared with Variant::same, and on failure the text form of the result is
        // printed.
        EXPECT_TRUE(result.same(c.result)) << name.toStdString() << " gave " << result.toString().toStdString();
    }
}

// The calls share the one UI clipboard and run in order. Saving keeps " x " untrimmed. Loading
// with true returns it and clears the clipboard, so the next load gives "". A saved list is its
// lines each ended by "\r\n". Loading a list with true refills it and clears the clipboard, after
// which a load returns false and empties the list, and a 0 list gives false.
TEST_F(TextDispatch, ClipboardFunctionsShareTheUiClipboard)
{
    TStringList list(QStringList{"one", "two"});
    const Variant L(static_cast<TObject*>(&list));
    EXPECT_TRUE(call("string_savetoclipboard", {" x "}).same(true));
    EXPECT_TRUE(call("String_LoadFromClipboard", {true}).same(" x "));
    EXPECT_TRUE(call("String_LoadFromClipboard", {false}).same(""));
    EXPECT_TRUE(call(QString::fromUtf16(u"TStrings_СохранитьВClipboard"), {L}).same(true));
    EXPECT_EQ(uiServices().clipboardText(), "one\r\ntwo\r\n");
    TStringList back(QStringList{"old"});
    EXPECT_TRUE(call("TSTRINGS_LOADFROMCLIPBOARD", {Variant(static_cast<TObject*>(&back)), true}).same(true));
    EXPECT_EQ(back.toStringList(), (QStringList{"one", "two"}));
    EXPECT_EQ(uiServices().clipboardText(), "");
    EXPECT_TRUE(call("TStrings_LoadFromClipboard", {Variant(static_cast<TObject*>(&back)), false}).same(false));
    EXPECT_EQ(back.count(), 0);
    EXPECT_TRUE(call("TStrings_SaveToClipboard", {0}).same(false));
}

// Arguments are trimmed on the way in: " [main] ", " width ", the default " x " and the file path
// padded with spaces. The written Height lands at index 5, before "[Other]". The UTF-8 file starts
// with its mark and ends every line with "\r\n". Loading a missing file returns false and empties
// R.
TEST_F(TextDispatch, SectionedTextAndFilesThroughTheirRows)
{
    TStringList list(QStringList{"; settings", "[Main]", " Width = 10 ", "", "Title=A=B", "[Other]", "Width=5"});
    TStringList res;
    const Variant L(static_cast<TObject*>(&list));
    const Variant R(static_cast<TObject*>(&res));
    EXPECT_TRUE(call("tstrings_topic_extract", {" [main] ", L, R}).same(2));
    EXPECT_EQ(res.toStringList(), (QStringList{"Width = 10", "Title=A=B"}));
    EXPECT_TRUE(
        call(QString::fromUtf16(u"TStrings_Раздел_Параметр_Значение_Получить"), {"Main", " width ", L, ""}).same("10"));
    EXPECT_TRUE(call("TStrings_Topic_Param_Value_Get", {"None", "Width", L, " x "}).same("x"));
    EXPECT_TRUE(call("TSTRINGS_TOPIC_PARAM_VALUE_SET", {"Main", "Height", L, "3"}).same(true));
    EXPECT_EQ(list.strings(5), "Height=3");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("list.txt");
    EXPECT_TRUE(call(QString::fromUtf16(u"TStrings_СохранитьВФайл"), {" " + path + " ", R, "UTF-8"}).same(true));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFWidth = 10\r\nTitle=A=B\r\n"));
    TStringList back;
    EXPECT_TRUE(call("tstrings_loadfromfile", {path, Variant(static_cast<TObject*>(&back)), "utf-8"}).same(true));
    EXPECT_EQ(back.toStringList(), res.toStringList());
    EXPECT_TRUE(call("TStrings_LoadFromFile", {dir.filePath("none"), R, "UTF-8"}).same(false));
    EXPECT_EQ(res.count(), 0);
}

} // namespace
} // namespace ormivex
