// The function table's declarations and name lookup, the variables file rules and the language table.
#include "host/function_table.h"
#include "host/languages.h"
#include "host/variables_store.h"

#include "host_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ormivex;
using ormivex::test::readBytes;
using ormivex::test::writeBytes;

TEST(FunctionTable, BuildsOneDeclarationPerAlias)
{
    // One input row for aliasDeclarations (kind, result type, parameter text, ";"-separated
    // aliases) and the declarations it must return, one per alias and in alias order.
    struct Case {
        const char* kind;
        const char* result;
        const char* params;
        const char* aliases;
        QStringList expected;
    };
    // The rows pin the assembly rules: a function gets ":result;" appended, and a result that
    // already ends in ";" (row four) is not given a second one; a procedure gets no trailing ";";
    // empty parameters give no parentheses; a trailing ";" in the parameters is dropped (row
    // five). Aliases are trimmed, and empty ones from ";;" are skipped (row three). An empty kind,
    // or aliases that are all blank, yield an empty list.
    const Case cases[] = {
        {"function",
         "integer",
         "sTime1:string;sTime2:string",
         "Время_Сравнить;Time_Compare",
         {QStringLiteral("function Время_Сравнить(sTime1:string;sTime2:string):integer;"),
          QStringLiteral("function Time_Compare(sTime1:string;sTime2:string):integer;")}},
        {"procedure",
         "",
         "YesIfRealTime:boolean=true",
         "Сообщ_Очистить;Msg_Clear",
         {QStringLiteral("procedure Сообщ_Очистить(YesIfRealTime:boolean=true)"),
          QStringLiteral("procedure Msg_Clear(YesIfRealTime:boolean=true)")}},
        {"procedure",
         "",
         "",
         " Сообщ_Очистить_Отладка ;; Msg_Clear_Debug\t",
         {QStringLiteral("procedure Сообщ_Очистить_Отладка"), QStringLiteral("procedure Msg_Clear_Debug")}},
        {"function",
         "integer;",
         "",
         "Сообщ_Колво;Msg_Count",
         {QStringLiteral("function Сообщ_Колво:integer;"), QStringLiteral("function Msg_Count:integer;")}},
        {"function",
         "integer",
         "NameTopic : string;ListOrig:TStrings;ListRes:TStrings;",
         "TStrings_Topic_Extract",
         {QStringLiteral(
             "function TStrings_Topic_Extract(NameTopic : string;ListOrig:TStrings;ListRes:TStrings):integer;")}},
        {"function",
         "boolean",
         "",
         "Файл_Существует;File_Exist;FileExists",
         {QStringLiteral("function Файл_Существует:boolean;"), QStringLiteral("function File_Exist:boolean;"),
          QStringLiteral("function FileExists:boolean;")}},
        {"", "integer", "", "A;B", {}},
        {"function", "integer", "", "  ", {}},
    };
    for (const Case& c : cases) {
        // The aliases text is printed on failure, since it tells the rows apart.
        EXPECT_EQ(FunctionTable::aliasDeclarations(QString::fromUtf8(c.kind), QString::fromUtf8(c.result),
                                                   QString::fromUtf8(c.params), QString::fromUtf8(c.aliases)),
                  c.expected)
            << c.aliases;
    }
}

TEST(FunctionTable, FindsEveryNameInAnyLetterCase)
{
    FunctionTable table;
    // Counts calls of the behaviour; lookups must never call it, as the check at the end shows.
    int called = 0;
    EXPECT_TRUE(table.addAliases(QStringLiteral("function"), QStringLiteral("integer"), QStringLiteral("s:string"),
                                 QStringLiteral("Сообщ_Добавить;Msg_Add"), [&](CallContext&) { ++called; }));
    // A plain declaration with an empty behaviour, marked to pump messages; the table takes its
    // name from the declaration text.
    table.addDeclarations({QStringLiteral("procedure Application_ProcessMessages;")}, {}, Pump::Yes);
    // Aliases made only of separators add no row, and the call reports false.
    EXPECT_FALSE(table.addAliases(QStringLiteral("function"), {}, {}, QStringLiteral(";;"), {}));

    const FunctionRow* row = table.find(QStringLiteral("Msg_Add"));
    ASSERT_NE(row, nullptr);
    // Lookup ignores letter case for Cyrillic names as well as Latin ones, and every alias leads
    // to the same row.
    for (const char* name : {"MSG_ADD", "msg_add", "mSg_AdD", "Сообщ_Добавить", "СООБЩ_ДОБАВИТЬ", "сообщ_добавить"})
        EXPECT_EQ(table.find(QString::fromUtf8(name)), row) << name;
    // The row keeps the aliases in the spelling and order they were given.
    EXPECT_EQ(row->names, (QStringList{QStringLiteral("Сообщ_Добавить"), QStringLiteral("Msg_Add")}));

    const FunctionRow* pump = table.find(QStringLiteral("application_processmessages"));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->pump, Pump::Yes);
    // An empty behaviour tests false, so callers can tell a declaration-only row apart.
    EXPECT_FALSE(pump->behaviour);
    // Only whole names match: a prefix of "Msg_Add" finds nothing.
    EXPECT_EQ(table.find(QStringLiteral("Msg_Ad")), nullptr);
    EXPECT_EQ(table.find(QString()), nullptr);
    // Three names: the two aliases of Msg_Add and the declared Application_ProcessMessages. The
    // rejected ";;" adds none.
    EXPECT_EQ(table.nameCount(), 3);
    EXPECT_EQ(called, 0);
}

// Rows put off until first use are there for every kind of read, are added once, and come before rows
// added directly afterwards (so that a name declared again still takes over).
TEST(FunctionTable, RowsPutOffUntilFirstUse)
{
    // Adds one row under the family "Later" and then clears the family, so the row can be
    // identified once it is materialised.
    const auto later = [](FunctionTable& t) {
        t.setFamily(QStringLiteral("Later"));
        t.addDeclarations({QStringLiteral("function Twice(x: Integer): Integer;")}, {});
        t.setFamily(QString());
    };
    // Each pass starts the table with a different kind of read (find, declaredAs, rows,
    // nameCount), and each one must run the put-off adder exactly once.
    for (int firstRead = 0; firstRead < 4; ++firstRead) {
        FunctionTable table;
        int adds = 0;
        table.addOnFirstUse([&](FunctionTable& t) {
            ++adds;
            later(t);
        });
        // Registering the adder does not run it.
        EXPECT_EQ(adds, 0);
        switch (firstRead) {
        case 0: EXPECT_NE(table.find(QStringLiteral("twice")), nullptr); break;
        case 1: EXPECT_NE(table.declaredAs(QStringLiteral("TWICE")).row, nullptr); break;
        case 2: EXPECT_EQ(table.rows().size(), 1u); break;
        default: EXPECT_EQ(table.nameCount(), 1); break;
        }
        EXPECT_EQ(adds, 1) << firstRead;
        // A direct declaration of the same name with another signature, added after the put-off
        // row has been materialised.
        table.addDeclarations({QStringLiteral("function Twice(s: String): String;")}, {});
        ASSERT_EQ(table.rows().size(), 2u);
        EXPECT_EQ(table.rows()[0]->family, u"Later");
        // The put-off row stays first, and the name now resolves to the later row at index 1.
        EXPECT_EQ(table.find(QStringLiteral("TWICE")), table.rows()[1].get());
        // Reads and additions made after the first read do not run the adder again.
        EXPECT_EQ(adds, 1);
    }
    // Adding directly first runs what was put off.
    FunctionTable table;
    table.addOnFirstUse(later);
    // No read comes before this direct addition, yet the put-off row is still placed first, so the
    // direct String declaration is the one that owns "Twice".
    table.addDeclarations({QStringLiteral("function Twice(s: String): String;")}, {});
    ASSERT_EQ(table.rows().size(), 2u);
    EXPECT_EQ(table.find(QStringLiteral("Twice"))->declaration(0), u"function Twice(s: String): String;");
}

TEST(VariablesFile, ReadsEntriesWithAnySeparatorRun)
{
    // One line from a variables file and the kind, type and value it must give, or entry == false
    // when the line is not an entry.
    struct Case {
        const char* line;
        bool entry;
        const char* kind;
        const char* type;
        const char* value;
    };
    // Separators may be runs of "|", tabs and blanks. In row four the value keeps its blanks and
    // ends at the next "|" (" 5 ", with "|rest" dropped). At line end trailing blanks are cut but
    // leading ones stay (row five gives "  a b"). A leading "*", a missing type or value, an empty
    // name or an empty kind make the line inert.
    const Case cases[] = {
        {"Counter=VAR\t|Integer\t|5", true, "VAR", "Integer", "5"},
        {"Counter=VAR|Integer|5", true, "VAR", "Integer", "5"},
        {"Counter=VAR\tInteger\t5", true, "VAR", "Integer", "5"},
        {"Counter=||\tVAR |\t| Integer||| 5 |rest", true, "VAR", "Integer", " 5 "},
        {"S=VAR|String|  a b  ", true, "VAR", "String", "  a b"},
        {"*Counter=VAR|Integer|5", false, "", "", ""},
        {"Counter=VAR", false, "", "", ""},
        {"=VAR|Integer|5", false, "", "", ""},
        {"Counter=", false, "", "", ""},
        {"just a comment", false, "", "", ""},
    };
    for (const Case& c : cases) {
        const QStringList lines{QString::fromUtf8(c.line)};
        const std::optional<VarEntry> entry = readVarEntry(lines, 0);
        // The case stops at once when the entry/no-entry result is wrong, so the field checks
        // never read an empty optional.
        ASSERT_EQ(entry.has_value(), c.entry) << c.line;
        if (!entry)
            continue;
        EXPECT_EQ(entry->kind, QString::fromUtf8(c.kind)) << c.line;
        EXPECT_EQ(entry->type, QString::fromUtf8(c.type)) << c.line;
        EXPECT_EQ(entry->value, QString::fromUtf8(c.value)) << c.line;
    }
    // A name with blanks before "=" is never found by its trimmed name: the entry stays inert.
    EXPECT_FALSE(readVarEntry({QStringLiteral("Counter =VAR|Integer|5")}, 0).has_value());
}

TEST(VariablesFile, ConvertsValueTexts)
{
    // True for yes-words in English or Russian, in any case or abbreviation, and for positive
    // integers even with blanks around them (" 7 ").
    for (const char* yes : {"Y", "ye", "Yes", "TRUE", "д", "Да", "истина", "1", " 7 "})
        EXPECT_TRUE(varTextToBool(QString::fromUtf8(yes))) << yes;
    // False for empty text, no-words, zero, negative numbers and text that only starts with a
    // digit ("2x").
    for (const char* no : {"", "N", "FALSE", "0", "-3", "нет", "2x"})
        EXPECT_FALSE(varTextToBool(QString::fromUtf8(no))) << no;
    EXPECT_EQ(varTextToInt(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(varTextToInt(QStringLiteral("-7")), -7);
    // An integer conversion takes no fraction: "4.5" gives 0, the same as text that is not a
    // number.
    EXPECT_EQ(varTextToInt(QStringLiteral("4.5")), 0);
    EXPECT_EQ(varTextToInt(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(varTextToFloat(QStringLiteral("2.5")), 2.5);
    // Either "." or "," works as the decimal mark.
    EXPECT_DOUBLE_EQ(varTextToFloat(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(varTextToFloat(QStringLiteral("x")), 0.0);
    EXPECT_EQ(varTypeOf(QStringLiteral("extended")), VarType::Extended);
    EXPECT_EQ(varTypeOf(QStringLiteral("REAL")), VarType::Real);
    // Type names match in any letter case but must be spelled in full: "Int" is Unknown.
    EXPECT_EQ(varTypeOf(QStringLiteral("Int")), VarType::Unknown);
}

TEST(VariablesFile, SavingKeepsAnotherProcesssNewerValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qxFS_LVG.txt"));
    // The file as this run first read it. It has six lines with LF endings, and the first line
    // carries leading bytes that the read strips (see the "# comment" check below).
    writeBytes(path, "\xEF\xBB\xBF# "
                     "comment\nA=VAR|Integer|1\nB=VAR|Integer|1\nC=CONST|Integer|1\n*D=VAR|Integer|1\nE=VAR|Integer|1");
    QStringList loaded;
    ASSERT_TRUE(readVarsFile(path, loaded));
    ASSERT_EQ(loaded.size(), 6);
    EXPECT_EQ(loaded[0], QStringLiteral("# comment"));

    // Meanwhile another process saved A=5 and B=7 and added a line.
    writeBytes(path, "# comment\r\nA=VAR|Integer|5\r\nB=VAR|Integer|7\r\nC=CONST|Integer|1\r\n*D=VAR|Integer|1\r\n"
                     "E=VAR|Integer|1\r\nNew line\r\n");
    // This run changed A (to 2) and left B and E as they were.
    const VarValueLookup lookup = [](const VarEntry& entry, VarType, QString& text, bool& changed) {
        if (entry.name == u"A") {
            text = QStringLiteral("2");
            changed = true;
            return true;
        }
        if (entry.name == u"B" || entry.name == u"E") {
            text = QStringLiteral("1");
            changed = false;
            return true;
        }
        // C (a CONST) and *D (a commented-out entry) report "99" as changed, yet the expected
        // output keeps both lines as they were, so the save rewrites neither.
        text = QStringLiteral("99");
        changed = true;
        return true;
    };
    // The save reads the file again from disk. The expected bytes show the rules: A, changed by
    // this run, is written in the tab form. B is unchanged here, and its value on disk now differs
    // from what was loaded, so B keeps the other process's 7. E is unchanged and its value on disk
    // still matches, so it is written in the tab form. The added line stays, and every line ends
    // in CRLF.
    ASSERT_TRUE(saveVarsFile(path, loaded, lookup));
    EXPECT_EQ(readBytes(path),
              QByteArray("\xEF\xBB\xBF# comment\r\nA=VAR\t|Integer\t|2\r\nB=VAR|Integer|7\r\n"
                         "C=CONST|Integer|1\r\n*D=VAR|Integer|1\r\nE=VAR\t|Integer\t|1\r\nNew line\r\n"));
}

// A file from the old system (Windows-1251, no byte-order mark) keeps its text through a save, and a second
// line of a name spelled in other letter case is left as it was.
TEST(VariablesFile, OldEncodingAndRepeatedNamesSurviveASave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qxFS_LVG.txt"));
    // "Город" and "Москва" in Windows-1251.
    writeBytes(path, "\xC3\xEE\xF0\xEE\xE4=VAR|String|\xCC\xEE\xF1\xEA\xE2\xE0\r\nRAte=VAR|Integer|1\r\n"
                     "Rate=VAR|Integer|2\r\n");
    QStringList loaded;
    // The file has no byte-order mark and is not valid UTF-8, so it is decoded as Windows-1251, as
    // the name and value checks show.
    ASSERT_TRUE(readVarsFile(path, loaded));
    const std::optional<VarEntry> city = readVarEntry(loaded, 0);
    ASSERT_TRUE(city);
    EXPECT_EQ(city->name, QStringLiteral("Город"));
    EXPECT_EQ(city->value, QStringLiteral("Москва"));

    // Reports every entry as changed to its own value, so every entry the save updates is
    // rewritten in the tab form.
    const VarValueLookup keep = [](const VarEntry& entry, VarType, QString& text, bool& changed) {
        text = entry.value;
        changed = true;
        return true;
    };
    ASSERT_TRUE(saveVarsFile(path, loaded, keep));
    QStringList again;
    ASSERT_TRUE(readVarsFile(path, again));
    // The first spelling, "RAte", is the one updated, keeping its own value 1. The later "Rate"
    // line keeps its "|" form and its value 2.
    EXPECT_EQ(again, (QStringList{QStringLiteral("Город=VAR\t|String\t|Москва"),
                                  QStringLiteral("RAte=VAR\t|Integer\t|1"), QStringLiteral("Rate=VAR|Integer|2")}));
}

TEST(Languages, MapsFileNamesAndIndexes)
{
    struct Case {
        const char* name;
        int index;
    };
    // Indexes run 0 to 3 for .pas, .cpp, .js and .vb. The extension matches in any case and with
    // blanks around the name. It is taken only from the last path part ("/dir.pas/file" gives -1).
    // ".bas", no extension and a bare "." give -1.
    const Case cases[] = {{"Script.JS", 2}, {"/a/b.pas", 0}, {" x.Cpp ", 1},        {"y.vb", 3}, {"z.bas", -1},
                          {"noext", -1},    {"", -1},        {"/dir.pas/file", -1}, {"a.", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Lang_FromFileName(QString::fromUtf8(c.name)), c.index) << c.name;
    EXPECT_EQ(Lang_Name(1), QStringLiteral("C++Script"));
    EXPECT_EQ(Lang_Extension(3), QStringLiteral(".vb"));
    // Indexes outside 0 to 3 give empty names and extensions.
    EXPECT_EQ(Lang_Extension(4), QString());
    EXPECT_EQ(Lang_Name(-1), QString());
    EXPECT_EQ(Lang_Highlighting(2), stJs);
    // Highlighting for an unknown index falls back to Pascal.
    EXPECT_EQ(Lang_Highlighting(7), stPascal);
}

TEST(Languages, TemplatesOfTheFourLanguages)
{
    QStringList pascal, cpp, js, basic;
    ASSERT_TRUE(Lang_Template(&pascal, 0, QStringLiteral("/s/Test.pas")));
    EXPECT_EQ(pascal[0], QStringLiteral("#language PascalScript"));
    EXPECT_EQ(pascal[1], QString());
    EXPECT_TRUE(pascal[2].startsWith(QStringLiteral("//Date: ")));
    EXPECT_EQ(pascal.mid(3, 5), (QStringList{QStringLiteral("//FileName: Test.pas"), QStringLiteral("//DirName: /s/"),
                                             QStringLiteral("//What: ???"), QString(), QString()}));
    EXPECT_EQ(pascal.mid(8), (QStringList{QStringLiteral("//Var"),
                                          {},
                                          {},
                                          QStringLiteral("BEGIN"),
                                          {},
                                          QStringLiteral("   //Тескт скрипта"),
                                          {},
                                          {},
                                          QStringLiteral("END."),
                                          {}}));

    ASSERT_TRUE(Lang_Template(&cpp, 1, QString()));
    ASSERT_TRUE(Lang_Template(&js, 2, QString()));
    EXPECT_EQ(cpp[3], QStringLiteral("//FileName: ???"));
    EXPECT_EQ(cpp[4], QStringLiteral("//DirName: "));
    // C++Script and JScript share everything after their header lines, and they differ in the
    // "#language" line.
    EXPECT_EQ(cpp.mid(3), js.mid(3));
    EXPECT_NE(cpp[0], js[0]);

    ASSERT_TRUE(Lang_Template(&basic, 3, QStringLiteral("b.vb")));
    EXPECT_EQ(basic[0], QStringLiteral("#language BasicScript"));
    EXPECT_EQ(basic[5], QStringLiteral("//What: ???"));
    // BasicScript declares with "Dim" where PascalScript has "//Var".
    EXPECT_EQ(basic[8], QStringLiteral("Dim"));

    QStringList untouched{QStringLiteral("x")};
    // An unknown index returns false and empties the list it was given.
    EXPECT_FALSE(Lang_Template(&untouched, 4, QString()));
    EXPECT_TRUE(untouched.isEmpty());
    EXPECT_FALSE(Lang_Template(nullptr, 0, QString()));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.js"));
    ASSERT_TRUE(Lang_WriteTemplate(file, 2));
    // The written file uses CRLF line ends.
    EXPECT_TRUE(readBytes(file).startsWith("#language JScript\r\n\r\n//Date: "));
    // A path of blanks is refused.
    EXPECT_FALSE(Lang_WriteTemplate(QStringLiteral("  "), 2));
}
