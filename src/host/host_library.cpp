// The script host's library binding: each row of the registration table declared into the program, bound
// straight to its behaviour, and the predefined result variables and constants.
#include "host/script_host.h"

#include "engine/script.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

namespace ormivex {

namespace {

QString withSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

// --- library registration ------------------------------------------------------------------------------

TfsCustomVariable* ScriptHost::declareRowMethod(TfsScript& program, const FunctionRow& row, const QString& declaration)
{
    const FunctionRow* bound = &row;
    return program.AddMethod(
        declaration,
        [this, bound](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
            Variant result(0);
            if (bound->behaviour) {
                CallContext context(*this, name, args.data(), int(args.size()), result);
                bound->behaviour(context);
            }
            if (bound->pump == Pump::Yes)
                pumpEvents();
            return result;
        },
        QString(), QString());
}

void ScriptHost::pumpEvents()
{
    constexpr qint64 kPumpInterval = 20; // milliseconds: fast enough for the eye and the stop key
    if (lastPump_.isValid() && !lastPump_.hasExpired(kPumpInterval))
        return;
    uiServices().processEvents();
    lastPump_.start();
}

bool ScriptHost::Lib_Register()
{
    // A host function becomes an item of the program when a script first names it: a run pays only for
    // the functions its script uses.
    fsScript1_->SetNameSupplier([this](TfsScript& program, const QString& upperName) -> TfsCustomVariable* {
        const FunctionTable::Declared found = table_->declaredAs(upperName);
        return found.row ? declareRowMethod(program, *found.row, found.declaration) : nullptr;
    });
    Lib_DeclareResultVars();
    Lib_DeclareConstants();
    return true;
}

bool ScriptHost::Lib_RegisterAliases(const QString& kind, const QString& resultType, const QString& parameters,
                                     const QString& aliases)
{
    // Declares names served by Lib_Dispatch's lookup (used for names outside the table's rows).
    const QStringList declarations = FunctionTable::aliasDeclarations(kind, resultType, parameters, aliases);
    if (declarations.isEmpty())
        return false;
    for (const QString& declaration : declarations) {
        fsScript1_->AddMethod(
            declaration,
            [this](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
                return Lib_Dispatch(name, args.data(), int(args.size()));
            },
            QString(), QString());
    }
    return true;
}

Variant ScriptHost::Lib_Dispatch(const QString& name, Variant* args, int argCount)
{
    Variant result(0);
    const FunctionRow* row = table_->find(name);
    if (!row)
        return result;
    if (row->behaviour) {
        CallContext context(*this, name, args, argCount, result);
        row->behaviour(context);
    }
    if (row->pump == Pump::Yes)
        pumpEvents();
    return result;
}

namespace {

// The host's own variables and constants, declared as AddVariable and AddConst would declare them but
// without looking their names and types up in the chain: no module of the global program and no host
// function uses these names, and their types are the standard ones (a test checks both), while a lookup
// would make the global program's modules and the host function table, which a script may never need.
void declareOwn(TfsScript& script, const char* name, const char* typeName, const Variant& value, bool constant)
{
    const QString type = QString::fromUtf8(typeName);
    const QString upper = type.toUpper();
    const TfsVarType typ = upper == u"BOOLEAN" ? fvtBool : upper == u"INTEGER" ? fvtInt : fvtString;
    auto* v = new TfsVariable(QString::fromUtf8(name), typ, type);
    v->Store(value);
    if (constant)
        v->IsReadOnly = true;
    else
        v->OnGetVarValue = script.OnGetVarValue;
    script.Add(v);
}

} // namespace

void ScriptHost::Lib_DeclareResultVars()
{
    TfsScript& script = *fsScript1_;
    declareOwn(script, "Script_Result", "Boolean", Variant(false), false);
    declareOwn(script, "Script_Error_Code", "Integer", Variant(-9999), false);
    declareOwn(script, "Script_Error_Msg", "String", Variant(QStringLiteral("Неизвестная ошибка (unknown error)")),
               false);
    declareOwn(script, "Script_Action_Result", "String", Variant(QString()), false);
    Vars_DeclareVariables();
}

void ScriptHost::Lib_DeclareConstants()
{
    TfsScript& script = *fsScript1_;
    const QString vars = Host_VarsFolder();
    // A stored variable may already hold one of these names (then the constant is not declared): with
    // stored variables the names are looked up.
    const bool looked = !varsGlobal_.isEmpty() || !varsGroup_.isEmpty();
    auto both = [&](const char* a, const char* b, const char* type, const Variant& value) {
        for (const char* name : {a, b}) {
            if (looked)
                script.AddConst(QString::fromUtf8(name), QString::fromUtf8(type), value);
            else
                declareOwn(script, name, type, value, true);
        }
    };
    both("Script_Mode_ItsDebug", "Скрипт_Режим_Отладка", "Boolean", Variant(debugMode_));
    both("Program_Startup_Dir", "Программа_КаталогЗапуска", "string",
         Variant(withSlash(Trim(settings_.programFolder))));
    both("Program_Version", "Программа_Версия", "string", Variant(settings_.version));
    both("Script_FileName", "Скрипт_ИмяФайла", "string", Variant(Trim(scriptFileName_)));
    both("Script_DirName", "Скрипт_ИмяПапки", "string", Variant(scriptDirName()));
    both("VarsGlobal_DirName", "ИмяПапки_ГлобПеременных", "string", Variant(vars));
    both("Строка_СпецСимволы", "String_SpecChars", "string",
         Variant(QStringLiteral("\u2014\u2013\u00AC\u2013\u2014\u2015")));
    both("Строка_ПустоеЗначение", "String_EmptyValue", "string", Variant(QStringLiteral("!<~EMPTY~>!")));
    both("Сетки_Количество", "Grids_Count", "integer", Variant(kGridCount));
    Vars_DeclareConstants();
}

} // namespace ormivex
