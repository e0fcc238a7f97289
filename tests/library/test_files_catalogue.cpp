// The time and files families as scripts see them: every name declared with its exact text and bound to
// its function in any letter case, and scripts run by the host calling them with real files.
#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/message_lines.h"
#include "host/script_host.h"
#include "library/files.h"
#include "library/messages.h"
#include "library/time_functions.h"
#include "platform/headless_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ormivex;

namespace {

// Checks the time and files families as registered in a function table. A catalogue gives each
// row's names and the declaration text under its first name. One test checks that every spelling
// of every name, in any letter case, finds the same row and that each name carries the matching
// declaration. The FamilyScripts fixture writes a PascalScript into a temporary program folder and
// runs it through ScriptHost, with a HeadlessUi answering dialogs from given input; it returns the
// lines the script added with Msg_Add. The last test skips scripts and calls every name directly
// through Lib_Dispatch.
const FunctionTable& familyTable()
{
    // Built once on first use and shared by every test. It holds only these two families, so the
    // name counts below include nothing else.
    static FunctionTable table = [] {
        FunctionTable t;
        registerTimeFunctions(t);
        registerFileFunctions(t);
        return t;
    }();
    return table;
}

// Also registers the message functions, so scripts can report results through Msg_Add.
const FunctionTable& scriptTable()
{
    static FunctionTable table = [] {
        FunctionTable t;
        registerMessageFunctions(t);
        registerTimeFunctions(t);
        registerFileFunctions(t);
        return t;
    }();
    return table;
}

// Every function of the two families: its names and the declaration under its first name.
struct CatalogueEntry {
    // The first name is the one used in the stored declaration text; each later name gets the same
    // text with the name swapped.
    std::vector<const char16_t*> names;
    const char16_t* declaration;
} const catalogue[] = {
    {{u"Время_ID_Получить", u"Time_ID_Get"}, u"function Время_ID_Получить(sTimе:string):integer;"},
    {{u"Время_Сравнить", u"Time_Compare"}, u"function Время_Сравнить(sTimе1:string;sTimе2:string):integer;"},
    {{u"Время_HMS_в_Строку", u"Time_HMS_to_String"},
     u"function Время_HMS_в_Строку(Ho:integer;Mi:integer;Se:integer;sSep:string = ':'):string;"},
    {{u"Время_Нормализовать", u"Time_Normalize"},
     u"function Время_Нормализовать(sTimе:string;sSep:string = ':'):string;"},
    {{u"Строка_ЭтоВремя", u"String_IsTime"}, u"function Строка_ЭтоВремя(sTimе:string):boolean;"},
    {{u"Время_Строку_в_HMS", u"Time_String_to_HMS"},
     u"function Время_Строку_в_HMS(sTimе:string;Var Ho,Mi,Se : integer):boolean;"},
    {{u"Время2_Минус_Время1", u"Time2_Minus_Time1"},
     u"function Время2_Минус_Время1(sTimе1:string;sTimе2:string):integer;"},
    {{u"Время_Плюс_Минуты", u"Time_Plus_Minutes"},
     u"function Время_Плюс_Минуты(sTimе:string;DT:integer;YesFull:boolean=false):string;"},
    {{u"Время_Часы_Выделить", u"Time_Hour_Extract"},
     u"function Время_Часы_Выделить(sTimе:string;DefValue:integer=0):integer;"},
    {{u"Время_Минуты_Выделить", u"Time_Minutes_Extract"},
     u"function Время_Минуты_Выделить(sTimе:string;DefValue:integer=0):integer;"},
    {{u"Время_Секунды_Выделить", u"Time_Seconds_Extract"},
     u"function Время_Секунды_Выделить(sTimе:string;DefValue:integer=0):integer;"},
    {{u"Каталог_Существует", u"Dir_Exist"}, u"function Каталог_Существует(sDir:string):boolean;"},
    {{u"Каталог_Создать", u"Dir_Create"}, u"function Каталог_Создать(sDir:string;YesControl:boolean=true):boolean;"},
    {{u"Каталог_Выбрать", u"Dir_Select"},
     u"function Каталог_Выбрать(sDir:string='';sCaption:string='';sHead:string=''):string;"},
    {{u"Каталоги_Список_Получить", u"Dirs_List_Get"},
     u"function Каталоги_Список_Получить(sDir:string; List:TStrings; YesFullName:boolean=true; YesSort:boolean=true) : "
     u"integer;"},
    {{u"Каталоги_Дерево_Получить", u"Dirs_Tree_Get"},
     u"function Каталоги_Дерево_Получить(sDir:string; List:TStrings; Yes_without_StartDir:boolean=false; "
     u"Yes_LevHier_Add:boolean=false; YesFullName:boolean=true): integer;"},
    {{u"Файл_Выбрать", u"File_Select"},
     u"function Файл_Выбрать(sFileNameStart:string='';sFilter:string='';sOptions:string=''):string;"},
    {{u"Файл_Существует", u"File_Exist", u"FileExists"}, u"function Файл_Существует(fn:string):boolean;"},
    {{u"Файлы_Список_Получить", u"Files_List_Get"},
     u"function Файлы_Список_Получить(sDir:string;List : "
     u"TStrings;Mask:string='*.*';FileNamesOnly:boolean=true;YesProcMsg:boolean=true):integer;"},
    {{u"Файл_Удалить", u"File_Delete", u"DeleteFile"}, u"function Файл_Удалить(fn:string):boolean;"},
    {{u"Файлы_Удалить", u"Files_Delete"}, u"function Файлы_Удалить(Mask:string;iFixParam:integer):integer;"},
    {{u"Файл_Копировать", u"File_Copy"},
     u"function Файл_Копировать(fnFrom:string;fnTo:string;YesRewrite:boolean=true):boolean;"},
    {{u"Файлы_Копировать", u"Files_Copy"},
     u"function "
     u"Файлы_Копировать(iFixParam:integer;FullNameMaskFrom:string;DirTo:string;YesRewrite:boolean=true):integer;"},
};

// Swaps the letter case of every other letter: "Time_Compare" -> "tImE_cOmPaRe".
QString mixedCase(const QString& name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = (i % 2) ? out[i].toUpper() : out[i].toLower();
    return out;
}

} // namespace

TEST(FilesAndTimeCatalogue, EveryNameDeclaredExactlyInAnyLetterCase)
{
    const FunctionTable& table = familyTable();
    int names = 0;
    for (const CatalogueEntry& e : catalogue) {
        const QString first = QString::fromUtf16(e.names.front());
        const FunctionRow* row = table.find(first);
        ASSERT_NE(row, nullptr) << first.toStdString();
        EXPECT_TRUE(row->behaviour) << first.toStdString();
        for (const char16_t* n : e.names) {
            const QString name = QString::fromUtf16(n);
            ++names;
            for (const QString& spelling : {name, name.toUpper(), name.toLower(), mixedCase(name)})
                EXPECT_EQ(table.find(spelling), row) << spelling.toStdString();
            const qsizetype at = row->names.indexOf(name);
            ASSERT_GE(at, 0) << name.toStdString();
            QString expected = QString::fromUtf16(e.declaration);
            // Only the name directly before "(" is replaced, so "Time_Compare" expects "function
            // Time_Compare(" followed by the same parameter text.
            expected.replace(first + u'(', name + u'(');
            EXPECT_EQ(row->declarations().at(at), expected);
        }
    }
    // 21 rows have two names, and File_Exist and File_Delete have three each: 42 + 6 = 48.
    // Matching nameCount proves no extra names were registered.
    EXPECT_EQ(names, 48);
    EXPECT_EQ(table.nameCount(), names);
    EXPECT_EQ(table.rows().size(), std::size(catalogue));
}
namespace {

// A host over a temporary program folder running PascalScript texts; dialogs answer from `answers`.
class FamilyScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the program folder and the vars folder point at the temporary folder with a
        // trailing '/'; scripts are written into its Scripts subfolder.
        program = dir.path() + u'/';
        QDir().mkpath(program + "Scripts");
        host.setProgramFolder(program);
        host.setVarsFolder(program);
        // Reported errors and run messages both collect in `errors`, which is printed only when a
        // run fails.
        host.setErrorReporter([this](const QString& text) { errors << text; });
        host.setRunMessageHandler([this](const QString& text) { errors << text; });
    }

    // Scripts get B(boolean) and N(integer) to print results as text.
    QStringList run(QString body, const QByteArray& answers = QByteArray())
    {
        // Every script body is prefixed with B and N, so booleans and integers print as the fixed
        // texts the tests compare.
        body.prepend(QStringLiteral(
            "function B(v: Boolean): String; begin if v then Result := 'True' else Result := 'False'; end;\n"
            "function N(v: Integer): String; begin Result := IntToStr(v); end;\n"));
        const QString path = program + "Scripts/t.pas";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body.toUtf8());
        f.close();
        std::string input = answers.toStdString() + ' ';
        // With no answers, the input is /dev/null, so every dialog reads end of input at once.
        // Otherwise exactly the answer bytes are readable, one line per dialog.
        FILE* in = answers.isEmpty() ? fopen("/dev/null", "r") : fmemopen(input.data(), size_t(answers.size()), "r");
        FILE* out = fopen("/dev/null", "w");
        HeadlessUi ui(in, out);
        // The headless UI is installed only for this run and removed before `ui` goes out of
        // scope.
        setUiServices(&ui);
        MessageLines lines;
        const bool ok = host.Script_RunFile(path, &lines);
        setUiServices(nullptr);
        fclose(in);
        fclose(out);
        EXPECT_TRUE(ok) << errors.join(u'\n').toStdString() << host.engineErrorMsg().toStdString();
        return lines.lines();
    }

    void write(const QString& rel, const QByteArray& bytes = "x")
    {
        QDir().mkpath(pathFolderPart(program + rel));
        QFile f(program + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString program;
    ScriptHost host{&scriptTable()};
    QStringList errors;
};

} // namespace

// Time_Plus_Minutes('23:50', 20) crosses midnight without YesFull and gives an empty text, so only
// "|" remains. Seconds of -1 drop the seconds part: "07:03". A failed Time_String_to_HMS leaves h,
// m, s at 1, 2, 3. From 09:30 to 11:15 is 105 minutes, and '24:10' yields the default -1.
// Upper-case and lower-case spellings reach the same functions.
TEST_F(FamilyScripts, TimeFunctionsFromAScript)
{
    const QStringList out = run(QStringLiteral("var h, m, s: integer;\n"
                                               "begin\n"
                                               "  Msg_Add(Time_Plus_Minutes('23:50', 20) + '|');\n"
                                               "  Msg_Add(B(Строка_ЭтоВремя('9ю05')));\n"
                                               "  Msg_Add(TIME_NORMALIZE(' 9:5 ', '.'));\n"
                                               "  Msg_Add(Time_HMS_to_String(7, 3, -1));\n"
                                               "  h := 1; m := 2; s := 3;\n"
                                               "  Msg_Add(B(Time_String_to_HMS('abc', h, m, s)));\n"
                                               "  Msg_Add(IntToStr(h) + IntToStr(m) + IntToStr(s));\n"
                                               "  Msg_Add(B(время_строку_в_hms('21.07.09', h, m, s)));\n"
                                               "  Msg_Add(IntToStr(h) + ':' + IntToStr(m) + ':' + IntToStr(s));\n"
                                               "  Msg_Add(N(Time2_Minus_Time1('09:30', '11:15')));\n"
                                               "  Msg_Add(N(Time_Hour_Extract('24:10', -1)));\n"
                                               "  Msg_Add(N(Time_ID_Get('09:05:30')));\n"
                                               "end."));
    EXPECT_EQ(out,
              (QStringList{"|", "True", "09.05.00", "07:03", "False", "123", "True", "21:7:9", "105", "-1", "90530"}));
}

// L starts with 'old line' that never shows up, so each list function clears the list before
// filling it. ".hidden" is skipped. "*.TXT" finds both files, the hidden one included. With a nil
// list, Files_List_Get returns 0.
TEST_F(FamilyScripts, FolderFunctionsFromAScript)
{
    QDir().mkpath(program + "T/A/X");
    QDir().mkpath(program + "T/B");
    QDir().mkpath(program + "T/.hidden");
    write("T/A/one.txt");
    write("T/A/.two.txt");
    const QStringList out =
        run(QStringLiteral("var L: TStringList; i: integer;\n"
                           "begin\n"
                           "  L := TStringList.Create;\n"
                           "  L.Add('old line');\n"
                           "  Msg_Add(N(Dirs_Tree_Get(Program_Startup_Dir + 'T', L, true, true)));\n"
                           "  for i := 0 to L.Count - 1 do Msg_Add(L[i]);\n"
                           "  Msg_Add(N(Каталоги_Список_Получить(Program_Startup_Dir + 'T', L, false)));\n"
                           "  Msg_Add(L.CommaText);\n"
                           "  Msg_Add(N(Files_List_Get(Program_Startup_Dir + 'T/A', L, '*.TXT')));\n"
                           "  L.Sort;\n"
                           "  Msg_Add(L.CommaText);\n"
                           "  Msg_Add(N(Files_List_Get(Program_Startup_Dir + 'T/A', nil)));\n"
                           "  Msg_Add(B(Dir_Create(Program_Startup_Dir + 'New/Deeper')));\n"
                           "  Msg_Add(B(Dir_Exist(Program_Startup_Dir + 'New/Deeper/')));\n"
                           "  L.Free;\n"
                           "end."));
    EXPECT_EQ(out, (QStringList{"3", "A=1", "A/X=2", "B=1", "2", "A,B", "2", ".two.txt,one.txt", "0", "True", "True"}));
}

// Copying into a missing Out gives 0. Once Out exists, 2 files are copied and hidden ".c.txt" is
// not. Copying a file onto itself is refused, while "A.TXT" with rewrite false succeeds. '*.bak'
// deletes only x.bak, since ro.bak is read-only, and DeleteFile of ro.bak then fails.
TEST_F(FamilyScripts, FileFunctionsFromAScript)
{
    write("In/a.txt", "a");
    write("In/b.txt", "b");
    write("In/.c.txt", "c");
    write("In/ro.bak", "r");
    write("In/x.bak", "x");
    // Only read bits remain, making ro.bak read-only for its owner as well.
    QFile::setPermissions(program + "In/ro.bak", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QStringList out = run(QStringLiteral("var d: string;\n"
                                               "begin\n"
                                               "  d := Program_Startup_Dir;\n"
                                               "  Msg_Add(N(Files_Copy(0, d + 'In/*.txt', d + 'Out/')));\n"
                                               "  Dir_Create(d + 'Out');\n"
                                               "  Msg_Add(N(Файлы_Копировать(0, d + 'In/*.txt', d + 'Out/')));\n"
                                               "  Msg_Add(B(FileExists(d + 'Out/b.txt')));\n"
                                               "  Msg_Add(B(File_Exist(d + 'Out/.c.txt')));\n"
                                               "  Msg_Add(B(File_Copy(d + 'In/a.txt', d + 'In/a.txt')));\n"
                                               "  Msg_Add(B(File_Copy(d + 'In/a.txt', d + 'In/A.TXT', false)));\n"
                                               "  Msg_Add(N(Files_Delete(d + 'In/*.bak', 0)));\n"
                                               "  Msg_Add(B(DeleteFile(d + 'In/ro.bak')));\n"
                                               "  Msg_Add(B(File_Delete(d + 'In/A.TXT')));\n"
                                               "  Msg_Add(B(File_Exist(d + 'In/A.TXT')));\n"
                                               "end."));
    EXPECT_EQ(out, (QStringList{"0", "2", "True", "False", "False", "True", "1", "False", "True", "False"}));
}

TEST_F(FamilyScripts, DialogsAnsweredOnInput)
{
    QDir().mkpath(program + "Chosen");
    write("pick.txt");
    const QByteArray answers = (program + "Chosen\n" + program + "pick.txt\n" + program + "none.txt\n").toUtf8();
    const QStringList out = run(QStringLiteral("begin\n"
                                               "  Msg_Add(Dir_Select('', 'Caption', 'Head'));\n"
                                               "  Msg_Add(Файл_Выбрать);\n"
                                               "  Msg_Add('[' + File_Select('', '', 'ofFileMustExist') + ']');\n"
                                               "  Msg_Add('[' + Dir_Select + ']');\n"
                                               "end."),
                                answers);
    EXPECT_EQ(out, (QStringList{program + "Chosen/", program + "pick.txt", "[]", "[]"}));
}

TEST_F(FamilyScripts, EveryNameReachesItsFunctionInAnyLetterCase)
{
    const QString d = program + "D/";
    QDir().mkpath(d + "sub");
    write("D/f.txt");
    TStringList list;
    FILE* in = fopen("/dev/null", "r"); // every dialog is cancelled
    FILE* out = fopen("/dev/null", "w");
    HeadlessUi ui(in, out);
    setUiServices(&ui);
    struct Call {
        const char16_t* name; // English name; every other name of the row is called as well
        std::vector<Variant> args;
        QString result;
    } calls[] = {
        {u"Time_ID_Get", {"09:05:30"}, "90530"},
        {u"Time_Compare", {"10:00", "9:59"}, "1"},
        {u"Time_HMS_to_String", {7, 3, -1, ":"}, "07:03"},
        {u"Time_Normalize", {"9:5", "."}, "09.05.00"},
        {u"String_IsTime", {u"9ю05"}, Variant(true).toString()},
        {u"Time_String_to_HMS", {"6.5.4", 0, 0, 0}, Variant(true).toString()},
        {u"Time2_Minus_Time1", {"09:30", "11:15"}, "105"},
        {u"Time_Plus_Minutes", {"09:50", 25, false}, "10:15"},
        {u"Time_Hour_Extract", {"24:10", -1}, "-1"},
        {u"Time_Minutes_Extract", {"10:20", 0}, "20"},
        {u"Time_Seconds_Extract", {"1:2:3", 0}, "3"},
        {u"Dir_Exist", {d}, Variant(true).toString()},
        {u"Dir_Create", {d + "sub", true}, Variant(true).toString()},
        {u"Dir_Select", {"", "", ""}, ""},
        {u"Dirs_List_Get", {d, Variant(&list), false, true}, "1"},
        {u"Dirs_Tree_Get", {d, Variant(&list), true, false, true}, "1"},
        {u"File_Select", {"", "", ""}, ""},
        {u"File_Exist", {d + "f.txt"}, Variant(true).toString()},
        {u"Files_List_Get", {d, Variant(&list), "*.TXT", true, false}, "1"},
        {u"File_Delete", {d + "missing"}, Variant(false).toString()},
        {u"Files_Delete", {d + "*.none", 0}, "0"},
        {u"File_Copy", {d + "f.txt", d + "./f.txt", true}, Variant(false).toString()},
        {u"Files_Copy", {0, d + "*.none", d, true}, "0"},
    };
    // One call per catalogue row, 23 in all, so no function goes untested.
    EXPECT_EQ(std::size(calls), std::size(catalogue));
    for (Call& c : calls) {
        const FunctionRow* row = scriptTable().find(QString::fromUtf16(c.name));
        ASSERT_NE(row, nullptr) << QString::fromUtf16(c.name).toStdString();
        for (const QString& name : row->names) {
            // Arguments are copied for each name because Var parameters, as in Time_String_to_HMS,
            // may write back into them; every name then starts from the same values.
            std::vector<Variant> args = c.args;
            const Variant result = host.Lib_Dispatch(mixedCase(name), args.data(), int(args.size()));
            EXPECT_EQ(result.toString(), c.result) << name.toStdString();
        }
    }
    // Files_List_Get is the last call that refills the shared list, so only its single match
    // remains.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.get(0), "f.txt");
    setUiServices(nullptr);
    fclose(in);
    fclose(out);
}
