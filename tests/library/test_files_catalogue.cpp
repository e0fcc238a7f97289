// The time and files families as scripts see them: every name declared with its exact text and bound to
// its function in any letter case, and scripts run by the host calling them with real files.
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

const FunctionTable& familyTable()
{
    static FunctionTable table = [] {
        FunctionTable t;
        registerTimeFunctions(t);
        registerFileFunctions(t);
        return t;
    }();
    return table;
}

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
    std::vector<const char16_t*> names;
    const char16_t* declaration;
} const catalogue[] = {
        {{u"Время_ID_Получить", u"Time_ID_Get"}, u"function Время_ID_Получить(sTimе:string):integer;"},
        {{u"Время_Сравнить", u"Time_Compare"}, u"function Время_Сравнить(sTimе1:string;sTimе2:string):integer;"},
        {{u"Время_HMS_в_Строку", u"Time_HMS_to_String"}, u"function Время_HMS_в_Строку(Ho:integer;Mi:integer;Se:integer;sSep:string = ':'):string;"},
        {{u"Время_Нормализовать", u"Time_Normalize"}, u"function Время_Нормализовать(sTimе:string;sSep:string = ':'):string;"},
        {{u"Строка_ЭтоВремя", u"String_IsTime"}, u"function Строка_ЭтоВремя(sTimе:string):boolean;"},
        {{u"Время_Строку_в_HMS", u"Time_String_to_HMS"}, u"function Время_Строку_в_HMS(sTimе:string;Var Ho,Mi,Se : integer):boolean;"},
        {{u"Время2_Минус_Время1", u"Time2_Minus_Time1"}, u"function Время2_Минус_Время1(sTimе1:string;sTimе2:string):integer;"},
        {{u"Время_Плюс_Минуты", u"Time_Plus_Minutes"}, u"function Время_Плюс_Минуты(sTimе:string;DT:integer;YesFull:boolean=false):string;"},
        {{u"Время_Часы_Выделить", u"Time_Hour_Extract"}, u"function Время_Часы_Выделить(sTimе:string;DefValue:integer=0):integer;"},
        {{u"Время_Минуты_Выделить", u"Time_Minutes_Extract"}, u"function Время_Минуты_Выделить(sTimе:string;DefValue:integer=0):integer;"},
        {{u"Время_Секунды_Выделить", u"Time_Seconds_Extract"}, u"function Время_Секунды_Выделить(sTimе:string;DefValue:integer=0):integer;"},
        {{u"Каталог_Существует", u"Dir_Exist"}, u"function Каталог_Существует(sDir:string):boolean;"},
        {{u"Каталог_Создать", u"Dir_Create"}, u"function Каталог_Создать(sDir:string;YesControl:boolean=true):boolean;"},
        {{u"Каталог_Выбрать", u"Dir_Select"}, u"function Каталог_Выбрать(sDir:string='';sCaption:string='';sHead:string=''):string;"},
        {{u"Каталоги_Список_Получить", u"Dirs_List_Get"}, u"function Каталоги_Список_Получить(sDir:string; List:TStrings; YesFullName:boolean=true; YesSort:boolean=true) : integer;"},
        {{u"Каталоги_Дерево_Получить", u"Dirs_Tree_Get"}, u"function Каталоги_Дерево_Получить(sDir:string; List:TStrings; Yes_without_StartDir:boolean=false; Yes_LevHier_Add:boolean=false; YesFullName:boolean=true): integer;"},
        {{u"Файл_Выбрать", u"File_Select"}, u"function Файл_Выбрать(sFileNameStart:string='';sFilter:string='';sOptions:string=''):string;"},
        {{u"Файл_Существует", u"File_Exist", u"FileExists"}, u"function Файл_Существует(fn:string):boolean;"},
        {{u"Файлы_Список_Получить", u"Files_List_Get"}, u"function Файлы_Список_Получить(sDir:string;List : TStrings;Mask:string='*.*';FileNamesOnly:boolean=true;YesProcMsg:boolean=true):integer;"},
        {{u"Файл_Удалить", u"File_Delete", u"DeleteFile"}, u"function Файл_Удалить(fn:string):boolean;"},
        {{u"Файлы_Удалить", u"Files_Delete"}, u"function Файлы_Удалить(Mask:string;iFixParam:integer):integer;"},
        {{u"Файл_Копировать", u"File_Copy"}, u"function Файл_Копировать(fnFrom:string;fnTo:string;YesRewrite:boolean=true):boolean;"},
        {{u"Файлы_Копировать", u"Files_Copy"}, u"function Файлы_Копировать(iFixParam:integer;FullNameMaskFrom:string;DirTo:string;YesRewrite:boolean=true):integer;"},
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
            expected.replace(first + u'(', name + u'(');
            EXPECT_EQ(row->declarations.at(at), expected);
        }
    }
    EXPECT_EQ(names, 48);
    EXPECT_EQ(table.nameCount(), names);
    EXPECT_EQ(table.rows().size(), std::size(catalogue));
}
