// The rows of the database (fbDB_), table row (fbTable_) and grid (Grid_) families in the host's function
// table. The behaviour lives in the data model (fb_catalog, fb_rows, grid, grid_file, grid_load,
// excel_export); these rows adapt the script's arguments, the host's database link and its grid slots.
#include "library/data_functions.h"

#include "data/excel.h"
#include "data/excel_export.h"
#include "data/fb_catalog.h"
#include "data/fb_database.h"
#include "data/fb_rows.h"
#include "data/grid.h"
#include "data/grid_file.h"
#include "data/grid_load.h"
#include "engine/string_list.h"
#include "engine/sys_functions.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

namespace ormivex {

namespace {

// The declaration keyword and the type names shared by the rows below: each row's declaration is
// built from "function", a name, its parameters and one of these result types.
const QString kFunction = QStringLiteral("function");
const QString kBoolean = QStringLiteral("boolean");
const QString kInteger = QStringLiteral("integer");
const QString kString = QStringLiteral("string");

// Errors of the data layer end the script's call as run-time errors with their own message.
HostBehaviour guarded(HostBehaviour behaviour)
{
    // The behaviour is moved into the wrapper. An FbError or GridError thrown inside becomes a
    // ScriptError carrying the same message and the class name "EFbError" or
    // "EInvalidGridOperation". Any other exception passes through unchanged.
    return [behaviour = std::move(behaviour)](CallContext& c) {
        try {
            behaviour(c);
        } catch (const FbError& e) {
            throw ScriptError(e.message(), QStringLiteral("EFbError"));
        } catch (const GridError& e) {
            throw ScriptError(e.message(), QStringLiteral("EInvalidGridOperation"));
        }
    };
}

// The host's database link as it stands; the host starts with none, so this can be null, and the
// data functions receive it as it is.
FbDatabase* link(CallContext& c)
{
    return c.host().database();
}

// A null list gives an empty copy, so callers can take the lines before deciding whether to pass a
// list at all.
QStringList linesOf(TStrings* list)
{
    return list ? list->toStringList() : QStringList();
}

// The old lines are cleared first, so the list ends up holding exactly lines. Each caller checks
// for a null list before calling.
void fill(TStrings* list, const QStringList& lines)
{
    list->clear();
    list->addStrings(lines);
}

// Handed to the grid file, clipboard and export routines as their progress callback, so the
// windows keep handling events during long loops over cells.
void pump()
{
    uiServices().processEvents();
}

// Grid slot num (1 to 100), or nullptr for another number.
std::shared_ptr<ScriptGrid>* slotAt(CallContext& c, int num)
{
    // Scripts number grids from 1 and the host stores them from 0: Num 1 is slot 0 and Num 100 is
    // slot 99, while 0 or 101 give nullptr.
    if (num < 1 || num > ScriptHost::kGridCount)
        return nullptr;
    // Returns the slot itself, not the grid, so Grid_Create and Grid_Destroy can replace or empty
    // it.
    return &c.host().grid(num - 1);
}

// The grid in slot num, or nullptr.
ScriptGrid* gridAt(CallContext& c, int num)
{
    // An empty slot (never created, or destroyed) also gives nullptr, so grid rows treat it the
    // same as a number out of range.
    std::shared_ptr<ScriptGrid>* slot = slotAt(c, num);
    return slot ? slot->get() : nullptr;
}

// The column whose trimmed heading (row 0) equals name ignoring case, or -1; no column for an empty name.
int colByName(const ScriptGrid& g, const QString& name)
{
    // Both sides are compared upper-cased and the heading is also trimmed: the name "name" matches
    // a heading " NAME ". An empty name returns -1 without scanning the columns.
    const QString upper = name.toUpper();
    if (!upper.isEmpty())
        for (int col = 0; col < g.colCount(); ++col)
            if (Trim(g.cell(col, 0)).toUpper() == upper)
                return col;
    return -1;
}

// Puts the cells of column col into list, without the heading when dropHeading.
void fillWithCol(TStrings* list, const ScriptGrid& g, int col, bool dropHeading)
{
    // Only a non-empty column loses its first cell, so a column with no cells just clears the
    // list.
    QStringList cells = g.colCells(col);
    if (dropHeading && !cells.isEmpty())
        cells.removeFirst();
    fill(list, cells);
}

// A catalogue list function: get fills the lines (or only counts without a list); the script's list gets
// them once the database is connected. The count comes from get.
int listed(CallContext& c, TStrings* list, const std::function<int(QStringList*)>& get)
{
    // The lines start as a copy of the script list's contents. get receives nullptr when the
    // script passed no list, so it only counts. Without a connection the script's list is left as
    // it was, but the count from get is still returned.
    QStringList lines = linesOf(list);
    const int n = get(list ? &lines : nullptr);
    if (list && fbDB_Connected(link(c)))
        fill(list, lines);
    return n;
}

void addDatabaseFunctions(FunctionTable& t)
{
    // Registers the Russian and the English name as two declarations of one guarded behaviour;
    // rest holds the parameter list and the result type, which both names share.
    auto both = [&](const QString& ru, const QString& en, const QString& rest, HostBehaviour b) {
        t.addDeclarations({kFunction + u' ' + ru + rest, kFunction + u' ' + en + rest}, guarded(std::move(b)));
    };
    // Switches the host to the database file in argument 0 and connects when argument 1 is true
    // (false by default); the result is the host's answer.
    both(QStringLiteral("fbБД_ИмяФайла_Установить"), QStringLiteral("fbDB_FileName_Set"),
         QStringLiteral("(fn:string; YesConnect:boolean=false):boolean;"),
         [](CallContext& c) { c.setResult(c.host().Host_DbSwitch(c.text(0), c.boolean(1))); });
    // Declared under the English name only, through the host's own connect operation.
    t.addDeclarations({QStringLiteral("function fbDB_Connect(Yes:boolean):boolean;")},
                      guarded([](CallContext& c) { c.setResult(c.host().Host_DbConnect(c.boolean(0))); }));
    t.addDeclarations({QStringLiteral("function fbDB_Connected:boolean;")},
                      [](CallContext& c) { c.setResult(fbDB_Connected(link(c))); });
    both(QStringLiteral("fbБД_SQL_Выполнить"), QStringLiteral("fbDB_SQL_Exec"),
         QStringLiteral("(sSQL:string):boolean;"),
         [](CallContext& c) { c.setResult(fbDB_SQL_Exec(link(c), c.text(0))); });
    both(QStringLiteral("fbБД_SQL_Открыть"), QStringLiteral("fbDB_SQL_Open"), QStringLiteral("(sSQL:string):boolean;"),
         [](CallContext& c) {
             FbDatabase* db = link(c);
             bool result = false;
             // The SQL window opens only on a connected link that has a default transaction. The
             // transaction is started first, and the window is shown only if it became active;
             // every other path returns false.
             if (db && db->connected() && db->hasDefaultTransaction()) {
                 db->startTransaction();
                 if (db->transactionActive())
                     result = uiServices().sqlWindow(*db, c.text(0));
             }
             c.setResult(result);
         });
    both(QStringLiteral("fbБД_СписокТаблиц_Получить"), QStringLiteral("fbDB_TablesList_Get"),
         QStringLiteral("(List:TStrings; WithSystem: Boolean=false):integer;"), [](CallContext& c) {
             // The list is argument 0 and WithSystem is argument 1; the count is the one the
             // catalogue call returns.
             c.setResult(listed(c, c.strings(0),
                                [&](QStringList* lines) { return fbDB_TablesList_Get(link(c), lines, c.boolean(1)); }));
         });
    both(QStringLiteral("fbБД_Таблица_Существует"), QStringLiteral("fbDB_Table_Exist"),
         QStringLiteral("(TableName:string; YesSysTables:boolean=false):boolean;"),
         [](CallContext& c) { c.setResult(fbDB_Table_Exist(link(c), c.text(0), c.boolean(1))); });
    both(QStringLiteral("fbБД_Таблица_СписокПолей_Получить"), QStringLiteral("fbDB_Table_FieldsList_Get"),
         QStringLiteral("(TableName:string; List:TStrings; WithComputedFields: Boolean=false):integer;"),
         [](CallContext& c) {
             // Here the list is argument 1, because the table name comes first; WithComputedFields
             // is argument 2.
             c.setResult(listed(c, c.strings(1), [&](QStringList* lines) {
                 return fbDB_Table_FieldsList_Get(link(c), c.text(0), lines, c.boolean(2));
             }));
         });
    both(QStringLiteral("fbБД_СписокГенераторов_Получить"), QStringLiteral("fbDB_GeneratorsList_Get"),
         QStringLiteral("(List:TStrings; WithSystem: Boolean=false):integer;"), [](CallContext& c) {
             c.setResult(listed(c, c.strings(0), [&](QStringList* lines) {
                 return fbDB_GeneratorsList_Get(link(c), lines, c.boolean(1));
             }));
         });
    both(QStringLiteral("fbБД_Генератор_Существует"), QStringLiteral("fbDB_Generator_Exist"),
         QStringLiteral("(GenName:string):boolean;"),
         [](CallContext& c) { c.setResult(fbDB_Generator_Exist(link(c), c.text(0))); });
}

void addTableFunctions(FunctionTable& t)
{
    // Registers one row under the ";"-separated aliases, with the given result type and
    // parameters; its behaviour is wrapped by guarded.
    auto add = [&](const QString& result, const QString& params, const QString& aliases, HostBehaviour b) {
        t.addAliases(kFunction, result, params, aliases, guarded(std::move(b)));
    };
    // Arguments are read from index 1 on, after iFixParam. The data layer's count is narrowed to
    // int for the script.
    add(kInteger, QStringLiteral("iFixParam:integer;tndb:string;sFilter:string"),
        QStringLiteral("fbТаблица_Строки_Удалить;fbTable_Rows_Delete"),
        [](CallContext& c) { c.setResult(int(fbTable_Rows_Delete(link(c), c.text(1), c.text(2)))); });
    add(kInteger, QStringLiteral("iFixParam:integer;tndb:string;ListFieldValues:TStrings;sFilter:string"),
        QStringLiteral("fbТаблица_Поля_Значения_Записать;fbTable_Fields_Values_Set"), [](CallContext& c) {
            // The script's lines are copied before the call; a null list reaches the data layer as
            // nullptr.
            TStrings* list = c.strings(2);
            const QStringList lines = linesOf(list);
            c.setResult(int(fbTable_Fields_Values_Set(link(c), c.text(1), list ? &lines : nullptr, c.text(3))));
        });
    add(kInteger, QStringLiteral("tndb:string;ListFieldValues:TStrings;sFilter:string;sOrderBy:string=''"),
        QStringLiteral("fbТаблица_Поля_Значения_Прочитать;fbTable_Fields_Values_Get"), [](CallContext& c) {
            TStrings* list = c.strings(1);
            // Without a list the result is 0 and the database is not queried.
            if (!list) {
                c.setResult(0);
                return;
            }
            list->clear();
            QStringList lines;
            // When the read fails, the rows gathered so far still go into the script's list before
            // the error is rethrown (and guarded converts it). On success the result is the list's
            // count after filling.
            try {
                fbTable_Fields_Values_Get(link(c), c.text(0), &lines, c.text(2), c.text(3));
            } catch (...) {
                fill(list, lines);
                throw;
            }
            fill(list, lines);
            c.setResult(list->count());
        });
    add(kBoolean, QStringLiteral("iFixParam:integer;tndb:string;ListFieldValues:TStrings"),
        QStringLiteral("fbТаблица_Строка_Добавить;fbTable_Row_Insert"), [](CallContext& c) {
            TStrings* list = c.strings(2);
            const QStringList lines = linesOf(list);
            c.setResult(fbTable_Row_Insert(link(c), c.text(1), list ? &lines : nullptr));
        });
    // Val_Def and OrderBy default to empty texts; the fetched text or the default comes back as
    // the result.
    add(kString, QStringLiteral("TableName:string;FieldName:string;Filter:string;Val_Def:string='';OrderBy:string=''"),
        QStringLiteral("fbТаблица_Поле_Значение_КакСтрока_Получить;fbTable_Field_Value_AsString_Get"),
        [](CallContext& c) {
            c.setResult(
                fbTable_Field_Value_AsString_Get(link(c), c.text(0), c.text(1), c.text(2), c.text(3), c.text(4)));
        });
    add(kBoolean,
        QStringLiteral("TableName:string; FieldName:string; Filter:string; Val_Def:boolean=false; OrderBy:string=''"),
        QStringLiteral("fbТаблица_Поле_Значение_КакЛогическое_Получить;fbTable_Field_Value_AsBoolean_Get"),
        [](CallContext& c) {
            c.setResult(
                fbTable_Field_Value_AsBoolean_Get(link(c), c.text(0), c.text(1), c.text(2), c.boolean(3), c.text(4)));
        });
    add(kInteger,
        QStringLiteral("TableName:string; FieldName:string; Filter:string; Val_Def:integer=0; OrderBy:string=''"),
        QStringLiteral("fbТаблица_Поле_Значение_КакЦелоеЧисло_Получить;fbTable_Field_Value_AsInteger_Get"),
        [](CallContext& c) {
            c.setResult(
                fbTable_Field_Value_AsInteger_Get(link(c), c.text(0), c.text(1), c.text(2), c.integer(3), c.text(4)));
        });
    add(QStringLiteral("Extended"),
        QStringLiteral("TableName:string; FieldName:string; Filter:string; Val_Def:Extended=0; OrderBy:string=''"),
        QStringLiteral("fbТаблица_Поле_Значение_КакВеществЧисло_Получить;fbTable_Field_Value_AsFloat_Get"),
        [](CallContext& c) {
            c.setResult(
                fbTable_Field_Value_AsFloat_Get(link(c), c.text(0), c.text(1), c.text(2), c.floating(3), c.text(4)));
        });
    // YesPrepareBefore defaults to true here but to false in fbTable_Field_Value_Set below.
    add(kBoolean,
        QStringLiteral("iFixParam:integer;tndb:string;fntn:string;FldVal:string;sFilter:string;"
                       "YesPrepareBefore:boolean=true"),
        QStringLiteral("fbТаблица_Поле_Значение_КакСтрока_Записать;fbTable_Field_Value_AsString_Set"),
        [](CallContext& c) {
            c.setResult(
                fbTable_Field_Value_AsString_Set(link(c), c.text(1), c.text(2), c.text(3), c.text(4), c.boolean(5)));
        });
    add(kBoolean,
        QStringLiteral("iFixParam:integer;tndb:string;fntn:string;FldVal:string;sFilter:string;sQuoteL:string='';"
                       "sQuoteR:string='';YesPrepareBefore:boolean=false"),
        QStringLiteral("fbТаблица_Поле_Значение_Записать;fbTable_Field_Value_Set"), [](CallContext& c) {
            // sQuoteL and sQuoteR (arguments 5 and 6) are handed on as given, with empty texts by
            // default.
            c.setResult(fbTable_Field_Value_Set(link(c), c.text(1), c.text(2), c.text(3), c.text(4), c.text(5),
                                                c.text(6), c.boolean(7)));
        });
}

// A grid function: checks the grid number first and gives the failure value for an invalid one.
using GridBehaviour = std::function<void(CallContext&, ScriptGrid&)>;
using GridCount = int (ScriptGrid::*)() const;
using GridSetCount = void (ScriptGrid::*)(int);

// Sets a fixed count from argument 1 when it is at least 1 and below the count; true when set.
GridBehaviour setFixedCount(GridCount count, GridSetCount setFixed)
{
    // The value must be at least 1 and strictly below the current count. With 5 columns, 1 to 4
    // are accepted; 0 or 5 leave the grid unchanged and give false.
    return [count, setFixed](CallContext& c, ScriptGrid& g) {
        const int v = c.integer(1);
        const bool ok = v >= 1 && v < (g.*count)();
        if (ok)
            (g.*setFixed)(v);
        c.setResult(ok);
    };
}

// Sets a count to argument 1, or adds argument 1 to it when count is given; true when it is at least 1.
GridBehaviour changeCount(GridSetCount setCount, GridCount count = nullptr)
{
    // With count given the value is added: 3 rows plus 2 makes 5. Without count the value becomes
    // the new count. A value of 0 or less changes nothing and gives false.
    return [setCount, count](CallContext& c, ScriptGrid& g) {
        const int v = c.integer(1);
        if (v >= 1)
            (g.*setCount)(count ? (g.*count)() + v : v);
        c.setResult(v >= 1);
    };
}

void addGridFunctions(FunctionTable& t)
{
    // Argument 0 picks the grid. An invalid number or an empty slot returns that row's failure
    // value without running b. The row is guarded, and pumpAfter is passed on to the table with
    // it.
    auto add = [&](const QString& result, const QString& params, const QString& aliases, Variant failure,
                   GridBehaviour b, Pump pumpAfter = Pump::No) {
        t.addAliases(kFunction, result, params, aliases, guarded([failure, b = std::move(b)](CallContext& c) {
                         ScriptGrid* g = gridAt(c, c.integer(0));
                         if (!g) {
                             c.setResult(failure);
                             return;
                         }
                         b(c, *g);
                     }),
                     pumpAfter);
    };
    // The failure values the rows below return for a missing grid: false, -1 or 0, depending on
    // the row's result type.
    const Variant no(false), minus(-1), zero(0);

    // Puts a new empty grid in the slot, replacing any grid already there. The result is true for
    // any number from 1 to 100, occupied or not.
    t.addAliases(kFunction, kBoolean, QStringLiteral("Num:integer"), QStringLiteral("Сетка_Создать;Grid_Create"),
                 [](CallContext& c) {
                     std::shared_ptr<ScriptGrid>* slot = slotAt(c, c.integer(0));
                     if (slot)
                         *slot = std::make_shared<ScriptGrid>();
                     c.setResult(slot != nullptr);
                 });
    // Empties the slot; the result is true for any valid number, even when the slot held no grid.
    t.addAliases(kFunction, kBoolean, QStringLiteral("Num:integer"), QStringLiteral("Сетка_Уничтожить;Grid_Destroy"),
                 [](CallContext& c) {
                     std::shared_ptr<ScriptGrid>* slot = slotAt(c, c.integer(0));
                     if (slot)
                         slot->reset();
                     c.setResult(slot != nullptr);
                 });
    add(kBoolean, QStringLiteral("Num:integer"), QStringLiteral("Сетка_Очистить;Grid_Clear"), no,
        [](CallContext& c, ScriptGrid& g) {
            // Resets the grid to 2 columns by 2 rows, with one fixed column and one fixed row, and
            // clears the text of both rows.
            g.setColCount(2);
            g.setRowCount(2);
            g.setFixedCols(1);
            g.setFixedRows(1);
            g.clearRow(0);
            g.clearRow(1);
            c.setResult(true);
        });
    // By default this loads every field ('*') with no filter or order, CountRowsLoad -1, and one
    // fixed row and one fixed column. The result is what gridLoadFromTable returns.
    add(kInteger,
        QStringLiteral("Num:integer;TableName:string;sFields:string='*';sFilter:string='';sOrderBy:string='';"
                       "CountRowsLoad:integer=-1;FixedRowsInGrid:integer=1;FixedColsInGrid:integer=1;"
                       "YesNppInFixedCol:boolean=false"),
        QStringLiteral("Сетка_ПрочитатьИзFbТаблицыБД;Grid_LoadFromFbTableDB"), zero, [](CallContext& c, ScriptGrid& g) {
            c.setResult(gridLoadFromTable(g, link(c), c.text(1), c.text(2), c.text(3), c.text(4), c.integer(5),
                                          c.integer(6), c.integer(7), c.boolean(8)));
        });
    // -1 both for a missing grid and for a name that matches no heading.
    add(kInteger, QStringLiteral("Num:integer;ColName:string"),
        QStringLiteral("Сетка_Столбец_ПоИмени_Получить;Grid_Col_ByName_Get"), minus,
        [](CallContext& c, ScriptGrid& g) { c.setResult(colByName(g, c.text(1))); });
    t.addAliases(kFunction, kInteger,
                 QStringLiteral("Num:integer;ColName:string; List:TStrings; YesDelRow0:boolean=true"),
                 QStringLiteral("Сетка_Столбец_ПоИмени_в_TStrings;Grid_Col_ByName_to_TStrings"), [](CallContext& c) {
                     // Handled here rather than through add, because the list is cleared before
                     // the grid is checked: a missing grid or unknown column leaves an empty list
                     // and gives -1.
                     TStrings* list = c.strings(2);
                     if (!list) {
                         c.setResult(-1);
                         return;
                     }
                     list->clear();
                     ScriptGrid* g = gridAt(c, c.integer(0));
                     const QString name = c.text(1);
                     const int col = g ? colByName(*g, name) : -1;
                     if (col < 0) {
                         c.setResult(-1);
                         return;
                     }
                     // YesDelRow0 (true by default) leaves out the heading cell; the result is the
                     // number of lines put into the list.
                     fillWithCol(list, *g, col, c.boolean(3));
                     c.setResult(list->count());
                 });
    t.addAliases(kFunction, kInteger,
                 QStringLiteral("Num:integer;ColNum:integer; List:TStrings; YesDelRow0:boolean=true"),
                 QStringLiteral("Сетка_Столбец_ПоНомеру_в_TStrings;Grid_Col_ByNum_to_TStrings"), [](CallContext& c) {
                     TStrings* list = c.strings(2);
                     if (!list) {
                         c.setResult(-1);
                         return;
                     }
                     list->clear();
                     ScriptGrid* g = gridAt(c, c.integer(0));
                     // A column number out of range leaves the list empty and returns its count,
                     // 0, while the by-name form returns -1.
                     const int col = c.integer(1);
                     if (g && col >= 0 && col < g->colCount())
                         fillWithCol(list, *g, col, c.boolean(3));
                     c.setResult(list->count());
                 });
    // One body registers Grid_View (edit false) and Grid_Edit (edit true); the window's answer is
    // the result.
    for (bool edit : {false, true})
        add(kBoolean, QStringLiteral("Num:integer; sCaption:string=''; sHead:string=''; YesFullScreen:boolean=false"),
            edit ? QStringLiteral("Сетка_Редактировать;Grid_Edit") : QStringLiteral("Сетка_Показать;Grid_View"), no,
            [edit](CallContext& c, ScriptGrid& g) {
                c.setResult(uiServices().gridWindow(g, c.text(1), c.text(2), c.boolean(3), edit));
            });

    // Counts.
    add(kInteger, QStringLiteral("Num:integer"),
        QStringLiteral("Сетка_ФиксСтолбцы_Колво_Получить;Grid_FixedCols_Count_Get"), minus,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.fixedCols()); });
    add(kInteger, QStringLiteral("Num:integer"),
        QStringLiteral("Сетка_ФиксСтроки_Колво_Получить;Grid_FixedRows_Count_Get"), minus,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.fixedRows()); });
    add(kInteger, QStringLiteral("Num:integer"), QStringLiteral("Сетка_Столбцы_Колво_Получить;Grid_Cols_Count_Get"),
        minus, [](CallContext& c, ScriptGrid& g) { c.setResult(g.colCount()); });
    add(kInteger, QStringLiteral("Num:integer"), QStringLiteral("Сетка_Строки_Колво_Получить;Grid_Rows_Count_Get"),
        minus, [](CallContext& c, ScriptGrid& g) { c.setResult(g.rowCount()); });
    // Fixed counts go through setFixedCount: the value must be at least 1 and below the column or
    // row count.
    add(kBoolean, QStringLiteral("Num:integer;ColCount:integer"),
        QStringLiteral("Сетка_ФиксСтолбцы_Колво_Установить;Grid_FixedCols_Count_Set"), no,
        setFixedCount(&ScriptGrid::colCount, &ScriptGrid::setFixedCols));
    add(kBoolean, QStringLiteral("Num:integer;RowCount:integer"),
        QStringLiteral("Сетка_ФиксСтроки_Колво_Установить;Grid_FixedRows_Count_Set"), no,
        setFixedCount(&ScriptGrid::rowCount, &ScriptGrid::setFixedRows));
    // Setting a count replaces it outright; the Add forms below add to the current count, one by
    // default.
    add(kBoolean, QStringLiteral("Num:integer;ColCount:integer"),
        QStringLiteral("Сетка_Столбцы_Колво_Установить;Grid_Cols_Count_Set"), no,
        changeCount(&ScriptGrid::setColCount));
    add(kBoolean, QStringLiteral("Num:integer;RowCount:integer"),
        QStringLiteral("Сетка_Строки_Колво_Установить;Grid_Rows_Count_Set"), no, changeCount(&ScriptGrid::setRowCount));
    add(kBoolean, QStringLiteral("Num:integer;ColCount:integer=1"),
        QStringLiteral("Сетка_Столбцы_Колво_Добавить;Grid_Cols_Count_Add"), no,
        changeCount(&ScriptGrid::setColCount, &ScriptGrid::colCount));
    add(kBoolean, QStringLiteral("Num:integer;RowCount:integer=1"),
        QStringLiteral("Сетка_Строки_Колво_Добавить;Grid_Rows_Count_Add"), no,
        changeCount(&ScriptGrid::setRowCount, &ScriptGrid::rowCount));

    // Structure edits.
    add(kBoolean, QStringLiteral("Num:integer;aRowBefore:integer"),
        QStringLiteral("Сетка_Строка_Вставить;Grid_Row_Insert"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.insertRow(c.integer(1))); });
    add(kBoolean, QStringLiteral("Num:integer;aColBefore:integer"),
        QStringLiteral("Сетка_Столбец_Вставить;Grid_Col_Insert"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.insertCol(c.integer(1))); });
    // Reports true whatever the index; what an index out of range does is left to the grid's
    // deleteRow.
    add(kBoolean, QStringLiteral("Num:integer; aRow:integer"), QStringLiteral("Сетка_Строка_Удалить;Grid_Row_Delete"),
        no, [](CallContext& c, ScriptGrid& g) {
            g.deleteRow(c.integer(1));
            c.setResult(true);
        });
    add(kBoolean, QStringLiteral("Num:integer; aCol:integer"), QStringLiteral("Сетка_Столбец_Удалить;Grid_Col_Delete"),
        no, [](CallContext& c, ScriptGrid& g) {
            g.deleteCol(c.integer(1));
            c.setResult(true);
        });
    add(kBoolean, QStringLiteral("Num:integer; ARowFrom,ARowTo:integer"),
        QStringLiteral("Сетка_Строка_Копировать;Grid_Row_Copy"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.copyRowChecked(c.integer(1), c.integer(2))); });
    add(kBoolean, QStringLiteral("Num:integer; AColFrom,AColTo:integer"),
        QStringLiteral("Сетка_Столбец_Копировать;Grid_Col_Copy"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.copyColChecked(c.integer(1), c.integer(2))); });
    add(kBoolean, QStringLiteral("Num:integer; ARowFrom,ARowTo:integer"),
        QStringLiteral("Сетка_Строка_Переместить;Grid_Row_Move"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.moveRow(c.integer(1), c.integer(2))); });
    add(kBoolean, QStringLiteral("Num:integer; AColFrom,AColTo:integer"),
        QStringLiteral("Сетка_Столбец_Переместить;Grid_Col_Move"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.moveCol(c.integer(1), c.integer(2))); });
    add(kBoolean, QStringLiteral("Num:integer; ARow1,ARow2 : integer"),
        QStringLiteral("Сетка_Строки_ПоменятьМестами;Grid_Rows_Change"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.exchangeRows(c.integer(1), c.integer(2))); });
    add(kBoolean, QStringLiteral("Num:integer; ACol1,ACol2 : integer"),
        QStringLiteral("Сетка_Столбцы_ПоменятьМестами;Grid_Cols_Change"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(g.exchangeCols(c.integer(1), c.integer(2))); });

    // Rows and columns as lists.
    for (bool isRow : {false, true}) {
        // For both rows and columns: the Get form copies one row or column into a script list, and
        // the Set form writes a list into one.
        t.addAliases(kFunction, kInteger,
                     isRow ? QStringLiteral("Num:integer; RowNum:integer;List:TStrings")
                           : QStringLiteral("Num:integer; ColNum:integer;List:TStrings"),
                     isRow ? QStringLiteral("Сетка_Строка_Получить;Grid_Row_Get")
                           : QStringLiteral("Сетка_Столбец_Получить;Grid_Col_Get"),
                     [isRow](CallContext& c) {
                         TStrings* list = c.strings(2);
                         if (!list) {
                             c.setResult(-1);
                             return;
                         }
                         list->clear();
                         ScriptGrid* g = gridAt(c, c.integer(0));
                         const int n = c.integer(1);
                         // A missing grid or an index outside 0 to count-1 gives -1, with the list
                         // already cleared.
                         if (!g || n < 0 || n >= (isRow ? g->rowCount() : g->colCount())) {
                             c.setResult(-1);
                             return;
                         }
                         fill(list, isRow ? g->rowCells(n) : g->colCells(n));
                         c.setResult(list->count());
                     });
        add(kBoolean,
            isRow ? QStringLiteral("Num:integer; List:TStrings; RowNum:integer")
                  : QStringLiteral("Num:integer; List:TStrings; ColNum:integer"),
            isRow ? QStringLiteral("Сетка_Строка_Записать;Grid_Row_Set")
                  : QStringLiteral("Сетка_Столбец_Записать;Grid_Col_Set"),
            no, [isRow](CallContext& c, ScriptGrid& g) {
                TStrings* list = c.strings(1);
                const int n = c.integer(2);
                // A null list or an index out of range gives false and leaves the grid unchanged.
                if (!list || n < 0 || n >= (isRow ? g.rowCount() : g.colCount())) {
                    c.setResult(false);
                    return;
                }
                if (isRow)
                    g.setRowCells(n, list->toStringList());
                else
                    g.setColCells(n, list->toStringList());
                c.setResult(true);
            });
    }
    add(kInteger,
        QStringLiteral("Num:integer; ColNum:integer;sVal:string; RowNum_Start:integer=1; YesUpCase:boolean=true;"
                       "YesAllTrim:boolean=true"),
        QStringLiteral("Сетка_Строка_Найти;Grid_Row_Find"), minus, [](CallContext& c, ScriptGrid& g) {
            // The value is taken with rawText, and the search starts at row 1 by default,
            // comparing upper-cased and trimmed unless told otherwise; findRow decides the result.
            c.setResult(g.findRow(c.integer(1), c.rawText(2), c.integer(3), c.boolean(4), c.boolean(5)));
        });

    // Cells.
    add(kBoolean, QStringLiteral("Num:integer; ColNum:integer; RowNum:integer; sVal:string"),
        QStringLiteral("Сетка_Ячейка_Записать;Grid_Cell_Set"), no, [](CallContext& c, ScriptGrid& g) {
            const int col = c.integer(1), row = c.integer(2);
            // Both indexes must lie inside the grid, fixed cells included; otherwise nothing is
            // written and the result is false.
            const bool ok = col >= 0 && col < g.colCount() && row >= 0 && row < g.rowCount();
            if (ok)
                g.setCell(col, row, c.rawText(3));
            c.setResult(ok);
        });
    // Handled outside add, because a missing grid returns the default text instead of a fixed
    // failure value.
    t.addAliases(
        kFunction, kString,
        QStringLiteral("Num:integer; ColNum:integer; RowNum:integer; sValDef:string='';YesAllTrim:boolean=true"),
        QStringLiteral("Сетка_Ячейка_Получить;Grid_Cell_Get"), [](CallContext& c) {
            const QString def = c.rawText(3);
            ScriptGrid* g = gridAt(c, c.integer(0));
            const int col = c.integer(1), row = c.integer(2);
            // A position outside the grid also returns the default exactly as given, untrimmed.
            if (!g || col < 0 || col >= g->colCount() || row < 0 || row >= g->rowCount()) {
                c.setResult(def);
                return;
            }
            QString text = g->cell(col, row);
            // With YesAllTrim the cell is trimmed, and a blank cell falls back to the trimmed
            // default: cell "  " with default " x " gives "x". Without it the raw cell text is
            // returned, even when empty.
            if (c.boolean(4)) {
                text = Trim(text);
                if (text.isEmpty())
                    text = Trim(def);
            }
            c.setResult(text);
        });

    // Files, clipboard, sorting, export.
    add(kBoolean, QStringLiteral("Num:integer"), QStringLiteral("Сетка_СохранитьВClipboard;Grid_SaveToClipboard"), no,
        [](CallContext& c, ScriptGrid& g) {
            QStringList lines;
            StrGrid_ToStrings(g, lines, pump);
            // The clipboard is emptied first, then given the grid's lines joined into one text.
            uiServices().setClipboardText(QString());
            uiServices().setClipboardText(joinLines(lines));
            c.setResult(true);
        });
    add(kBoolean, QStringLiteral("Num:integer"), QStringLiteral("Сетка_ЗагрузитьИзClipboard;Grid_LoadFromClipboard"),
        no, [](CallContext& c, ScriptGrid& g) {
            const QStringList lines = splitLines(uiServices().clipboardText());
            // An empty clipboard gives false without touching the grid; otherwise the parser's
            // answer is the result.
            c.setResult(!lines.isEmpty() && StrGrid_FromStrings(g, lines, pump));
        });
    add(kBoolean, QStringLiteral("Num:integer; FileName:string; YesRewrite:boolean=true"),
        QStringLiteral("Сетка_СохранитьВФайл;Grid_SaveToFile"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(StrGrid_SaveToFile(g, c.text(1), c.boolean(2), pump)); });
    add(kBoolean, QStringLiteral("Num:integer; FileName:string"),
        QStringLiteral("Сетка_ЗагрузитьИзФайла;Grid_LoadFromFile"), no,
        [](CallContext& c, ScriptGrid& g) { c.setResult(StrGrid_LoadFromFile(g, c.text(1), pump)); });
    add(kBoolean,
        QStringLiteral("Num:integer; ACol : integer; YesUpperCase : boolean = true; HideBefore : boolean=true"),
        QStringLiteral("Сетка_СортироватьПоСтолбцу;Grid_SortByCol"), no, [](CallContext& c, ScriptGrid& g) {
            g.sortByCol(c.integer(1), c.boolean(2));
            c.setResult(true);
        });
    add(kInteger, QStringLiteral("Num:integer; sHead:string; YesBorderForData:boolean=true"),
        QStringLiteral("Сетка_ЭкспортВExcel;Grid_ExportToExcel"), zero, [](CallContext& c, ScriptGrid& g) {
            // The writer's notices (a text cut to the cell limit) go to the run's message lines too.
            MessageLines* lines = c.host().messageLines();
            // The sink holds only the run's message lines pointer, which may be null; then notices
            // just go nowhere.
            Excel_SetNoticeSink([lines](const QString& text) {
                if (lines)
                    lines->append(text);
            });
            // The destructor clears the sink on a normal return and when the export throws, so the
            // sink lasts only for this call.
            struct Reset {
                ~Reset() { Excel_SetNoticeSink({}); }
            } reset;
            c.setResult(Excel_StrGrid_Export(&g, c.text(1), c.boolean(2), pump));
        });
}

} // namespace

// Registers the database, then the table, then the grid rows, and finally the automation class
// "Excel.Application", whose objects come from Excel_CreateApplication.
void registerDataFunctions(FunctionTable& table)
{
    addDatabaseFunctions(table);
    addTableFunctions(table);
    addGridFunctions(table);
    fsRegisterAutomationClass(QStringLiteral("Excel.Application"), [] { return Excel_CreateApplication(); });
}

} // namespace ormivex
