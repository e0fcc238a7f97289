// The script host: host operations, the run protocol, library registration and the variables store glue.
#include "host/script_host.h"

#include "data/excel.h"
#include "data/fb_database.h"
#include "engine/script.h"
#include "engine/sys_functions.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/variables_store.h"
#include "platform/file_helpers.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QHash>

namespace ormivex {

// Texts of the values the list variables were declared with (by upper-cased name), to tell which of them
// a run changed.
struct DeclaredValues {
    QHash<QString, QString> texts;
};

namespace {

QString withSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString executableFolder()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return withSlash(dir);
}

Variant valueFromText(VarType type, const QString& text)
{
    switch (type) {
    case VarType::String:
        return Variant(text);
    case VarType::Boolean:
        return Variant(varTextToBool(text));
    case VarType::Integer:
        return Variant(varTextToInt(text));
    case VarType::Extended:
    case VarType::Real:
        return Variant(varTextToFloat(text));
    case VarType::Unknown:
        break;
    }
    return Variant();
}

QString textFromValue(VarType type, const Variant& value)
{
    switch (type) {
    case VarType::String:
        return value.toText();
    case VarType::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case VarType::Integer:
        return QString::number(value.toInt64());
    case VarType::Extended:
    case VarType::Real:
        return varFloatToText(value.toDouble());
    case VarType::Unknown:
        break;
    }
    return QString();
}

} // namespace

bool readScriptText(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = decodeText(bytes.mid(2), TextEncoding::Unicode);
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else
        text = decodeAnsi(bytes);
    lines = splitLines(text);
    return true;
}

namespace {

void defaultBox(const QString& text)
{
    uiServices().messageBox(text);
}

} // namespace

// Marks the host as running for the lifetime of one execution; requests that arrive meanwhile are refused.
class Tfrm_Interp::RunGuard {
public:
    explicit RunGuard(Tfrm_Interp& host) : host_(host) { host_.running_ = true; }
    ~RunGuard() { host_.running_ = false; }

private:
    Tfrm_Interp& host_;
};

Tfrm_Interp::Tfrm_Interp(const FunctionTable* table)
    : fsScript1_(std::make_unique<TfsScript>()),
      table_(table ? table : &hostFunctionTable()),
      declared_(std::make_unique<DeclaredValues>())
{
    // The global program holds the built-in functions and the class library names.
    fsRegisterBuiltinModules();
    fsScript1_->SyntaxType = QStringLiteral("PascalScript");
    programFolder = executableFolder();
    varsFolder = programFolder;
    showRunMessage = defaultBox;
    reportError = defaultBox;
}

Tfrm_Interp::~Tfrm_Interp()
{
    Host_FreeGrids();
    fsScript1_->SetParent(nullptr);
}

// --- host operations -----------------------------------------------------------------------------------

bool Tfrm_Interp::Host_SetDatabase(FbDatabase* db, bool connect)
{
    if (running_)
        return false;
    database = db;
    if (!db)
        return false;
    db->setConnected(connect);
    return true;
}

bool Tfrm_Interp::Host_SetScriptFile(const QString& pathIn)
{
    const QString path = Trim(pathIn);
    if (running_ || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    scriptFileName = path;
    return true;
}

void Tfrm_Interp::Host_SetScriptLines(const QStringList* lines)
{
    if (running_)
        return;
    List_Script.clear();
    if (lines)
        List_Script = *lines;
}

bool Tfrm_Interp::Host_DbConnect(bool connect)
{
    if (!database)
        return false;
    if (connect && !QFileInfo(Host_VarsFolder() + databaseFileName).isFile())
        return false;
    database->setConnected(connect);
    if (database->connected() && database->hasDefaultTransaction() && !database->transactionActive())
        database->startTransaction();
    return database->connected();
}

bool Tfrm_Interp::Host_DbSwitch(const QString& pathIn, bool connect)
{
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !database)
        return false;
    database->setConnected(false);
    database->setDatabaseName(path);
    database->setConnected(connect);
    return true;
}

int Tfrm_Interp::Host_FindItem(const QString& nameIn)
{
    const QString name = Trim(nameIn);
    if (name.isEmpty())
        return -1;
    const QString key = name.toUpper();
    // The items are sorted by upper-case name, newest first among equal names.
    TfsScript& script = *fsScript1_;
    int lo = 0, hi = script.Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (script.Items(mid)->UpperName() < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < script.Count() && script.Items(lo)->UpperName() == key ? lo : -1;
}

QString Tfrm_Interp::Host_VarsFolder()
{
    QString folder = Trim(varsFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Trim(programFolder).isEmpty() ? executableFolder() : Trim(programFolder);
    varsFolder = withSlash(folder);
    return varsFolder;
}

void Tfrm_Interp::Host_FreeGrids()
{
    for (auto& grid : grids)
        grid.reset();
}

QString Tfrm_Interp::scriptDirName() const
{
    return Trim(File_FolderPart(Trim(scriptFileName)));
}

// --- run protocol --------------------------------------------------------------------------------------

bool Tfrm_Interp::Script_RunFile(const QString& pathIn, MessageLines* lines, std::function<void(int)> callback)
{
    if (running_)
        return false;
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    Host_SetDatabase(database, false);
    if (!Host_LoadFile(path, lines, false)) {
        showRunMessage(QStringLiteral("Ошибка инициализации Скрипта"));
        return false;
    }
    messageCallback = std::move(callback);
    try {
        if (!Host_Compile()) {
            showRunMessage(QStringLiteral("Ошибка компиляции Скрипта"));
            return false;
        }
    } catch (const ScriptError& e) {
        // An unknown language or a missing include file: the engine raises instead of reporting.
        reportError(e.message());
        return false;
    }
    try {
        if (Host_Execute())
            return true;
        showRunMessage(QStringLiteral("Ошибка выполнения Скрипта"));
    } catch (const ScriptError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

bool Tfrm_Interp::Host_LoadFile(const QString& pathIn, MessageLines* lines, bool clearMessages)
{
    if (running_)
        return false;
    Host_SetScriptFile(pathIn);
    Vars_LoadGlobal();
    Vars_LoadGroup();
    messageLines = nullptr;
    messageCallback = nullptr;
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QStringList text;
    if (!readScriptText(path, text))
        return false;
    Host_SetScriptLines(&text);
    if (!Host_Prepare(true))
        return false;
    debugMode = false;
    messageLines = lines;
    if (lines && clearMessages)
        lines->clear();
    return true;
}

bool Tfrm_Interp::Host_Prepare(bool doRegister)
{
    if (running_)
        return false;
    TfsScript& script = *fsScript1_;
    script.SetParent(nullptr);
    script.Lines.clear();
    script.Clear();
    compiled = false;
    if (List_Script.isEmpty())
        return false;
    errorLine = 0;
    errorColumn = 0;
    errorText.clear();
    actionResult.clear();
    Vars_LoadGlobal();
    Vars_LoadGroup();
    script.SetParent(fsGlobalUnit());
    script.SyntaxType = QStringLiteral("PascalScript");
    const bool result = doRegister ? Lib_Register() : true;
    script.Lines = List_Script;
    return result;
}

bool Tfrm_Interp::Host_Compile()
{
    if (running_)
        return false;
    compiled = false;
    if (!fsScript1_->Compile())
        return false;
    debugMode = false;
    compiled = true;
    return true;
}

bool Tfrm_Interp::Host_Execute()
{
    if (running_ || !compiled)
        return false;
    debugMode = false;
    startRun();
    runCompiled(true);
    return true;
}

bool Tfrm_Interp::Host_Recompile()
{
    if (running_)
        return false;
    Host_Prepare(true);
    compiled = false;
    try {
        if (fsScript1_->Compile()) {
            compiled = true;
            return true;
        }
    } catch (const ScriptError& e) {
        // An unknown language or a missing include file: no position to report.
        fsScript1_->ErrorMsg = e.message();
    }
    setErrorFromEngine();
    return false;
}

bool Tfrm_Interp::Host_CompileAndExecute(bool saveVariables)
{
    if (running_)
        return false;
    startRun();
    if (!Host_Recompile()) {
        Host_FreeGrids();
        return false;
    }
    runCompiled(saveVariables);
    return true;
}

QString Tfrm_Interp::engineErrorPos() const
{
    return fsScript1_->ErrorPos;
}

QString Tfrm_Interp::engineErrorMsg() const
{
    return fsScript1_->ErrorMsg;
}

void Tfrm_Interp::setErrorFromEngine()
{
    const QString pos = fsScript1_->ErrorPos;
    errorText = pos + QStringLiteral(" -> ") + fsScript1_->ErrorMsg;
    const qsizetype colon = pos.indexOf(u':');
    const QString line = colon < 0 ? pos : pos.left(colon);
    const QString column = colon < 0 ? QString() : pos.mid(colon + 1);
    bool ok = false;
    errorLine = Trim(line).toInt(&ok);
    if (!ok)
        errorLine = 0;
    errorColumn = Trim(column).toInt(&ok);
    if (!ok)
        errorColumn = 0;
}

void Tfrm_Interp::readBack()
{
    TfsScript& script = *fsScript1_;
    // A value that does not convert leaves the copy at its reset value.
    auto read = [&](const char* name, auto&& apply) {
        try {
            apply(script.variable(QString::fromLatin1(name)));
        } catch (const ScriptError&) {
        }
    };
    read("Script_Result", [&](const Variant& v) { resultFlag = v.toBool(); });
    read("Script_Error_Code", [&](const Variant& v) { errorCode = v.toInt(); });
    read("Script_Error_Msg", [&](const Variant& v) { errorMessage = Trim(v.toText()); });
    read("Script_Action_Result", [&](const Variant& v) { actionResult = Trim(v.toText()); });
    if (!Trim(script.ErrorMsg).isEmpty() || !Trim(script.ErrorPos).isEmpty())
        setErrorFromEngine();
}

// Before a run: clears what the last run reported and frees its grids; the run's workbooks are exported
// to the program folder's "Exports/".
void Tfrm_Interp::startRun()
{
    if (!programFolder.isEmpty())
        Excel_SetExportsFolder(programFolder + QStringLiteral("Exports/"));
    resultFlag = false;
    errorCode = 0;
    errorMessage.clear();
    actionResult.clear();
    Host_FreeGrids();
}

// Executes the compiled program and saves the variables when asked; the run is finished either way and an
// unhandled run-time error leaves afterwards.
void Tfrm_Interp::runCompiled(bool saveVariables)
{
    try {
        {
            RunGuard guard(*this);
            fsScript1_->Execute();
        }
        if (saveVariables) {
            Vars_SaveGroup();
            Vars_SaveGlobal();
        }
    } catch (...) {
        finishRun();
        throw;
    }
    finishRun();
}

// After every run, completed or not: the result variables are read back, the database is disconnected
// and pointed back at its default file, workbooks the script left open are saved, the grids are freed.
void Tfrm_Interp::finishRun()
{
    readBack();
    cleanUpDatabase();
    Excel_SaveOpenWorkbooks();
    Host_FreeGrids();
}

void Tfrm_Interp::cleanUpDatabase()
{
    try {
        Host_DbConnect(false);
    } catch (const std::exception&) {
        // Disconnecting a database that failed keeps the clean-up going.
    }
    if (database)
        database->setDatabaseName(Host_VarsFolder() + databaseFileName);
}

// --- library registration ------------------------------------------------------------------------------

void Tfrm_Interp::declareRowMethods(const FunctionRow& row)
{
    const FunctionRow* bound = &row;
    for (const QString& declaration : row.declarations) {
        fsScript1_->AddMethod(declaration,
                              [this, bound](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
                                  Variant result(0);
                                  if (bound->behaviour) {
                                      CallContext context(*this, name, args.data(), int(args.size()), result);
                                      bound->behaviour(context);
                                  }
                                  if (bound->pump == Pump::Yes)
                                      uiServices().processEvents();
                                  return result;
                              },
                              QString(), QString());
    }
}

bool Tfrm_Interp::Lib_Register()
{
    for (const auto& row : table_->rows())
        declareRowMethods(*row);
    Lib_DeclareResultVars();
    Lib_DeclareConstants();
    return true;
}

bool Tfrm_Interp::Lib_RegisterAliases(const QString& kind, const QString& resultType, const QString& parameters,
                                      const QString& aliases)
{
    // Declares names served by Lib_Dispatch's lookup (used for names outside the table's rows).
    const QStringList declarations = FunctionTable::aliasDeclarations(kind, resultType, parameters, aliases);
    if (declarations.isEmpty())
        return false;
    for (const QString& declaration : declarations) {
        fsScript1_->AddMethod(declaration,
                              [this](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
                                  return Lib_Dispatch(name, args.data(), int(args.size()));
                              },
                              QString(), QString());
    }
    return true;
}

Variant Tfrm_Interp::Lib_Dispatch(const QString& name, Variant* args, int argCount)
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
        uiServices().processEvents();
    return result;
}

void Tfrm_Interp::Lib_DeclareResultVars()
{
    TfsScript& script = *fsScript1_;
    script.AddVariable(QStringLiteral("Script_Result"), QStringLiteral("Boolean"), Variant(false));
    script.AddVariable(QStringLiteral("Script_Error_Code"), QStringLiteral("Integer"), Variant(-9999));
    script.AddVariable(QStringLiteral("Script_Error_Msg"), QStringLiteral("String"),
                       Variant(QStringLiteral("Неизвестная ошибка (unknown error)")));
    script.AddVariable(QStringLiteral("Script_Action_Result"), QStringLiteral("String"), Variant(QString()));
    Vars_DeclareVariables();
}

void Tfrm_Interp::Lib_DeclareConstants()
{
    TfsScript& script = *fsScript1_;
    const QString vars = Host_VarsFolder();
    auto both = [&](const char* a, const char* b, const char* type, const Variant& value) {
        script.AddConst(QString::fromUtf8(a), QString::fromUtf8(type), value);
        script.AddConst(QString::fromUtf8(b), QString::fromUtf8(type), value);
    };
    both("Script_Mode_ItsDebug", "Скрипт_Режим_Отладка", "Boolean", Variant(debugMode));
    both("Program_Startup_Dir", "Программа_КаталогЗапуска", "string",
         Variant(withSlash(Trim(programFolder))));
    both("Program_Version", "Программа_Версия", "string", Variant(version));
    both("Script_FileName", "Скрипт_ИмяФайла", "string", Variant(Trim(scriptFileName)));
    both("Script_DirName", "Скрипт_ИмяПапки", "string", Variant(scriptDirName()));
    both("VarsGlobal_DirName", "ИмяПапки_ГлобПеременных", "string", Variant(vars));
    both("Строка_СпецСимволы", "String_SpecChars", "string",
         Variant(QStringLiteral("\u2014\u2013\u00AC\u2013\u2014\u2015")));
    both("Строка_ПустоеЗначение", "String_EmptyValue", "string", Variant(QStringLiteral("!<~EMPTY~>!")));
    both("Сетки_Количество", "Grids_Count", "integer", Variant(kGridCount));
    Vars_DeclareConstants();
}

// --- variables store -----------------------------------------------------------------------------------

int Tfrm_Interp::Vars_LoadGlobal()
{
    ListBox_Vars_Global.clear();
    const QString path = Host_VarsFolder() + varsGlobalFileName;
    if (QFileInfo(path).isFile())
        readVarsFile(path, ListBox_Vars_Global);
    return int(ListBox_Vars_Global.size());
}

int Tfrm_Interp::Vars_LoadGroup()
{
    ListBox_Vars_Group.clear();
    const QString folder = scriptDirName();
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder + varsGroupFileName).isFile())
        readVarsFile(folder + varsGroupFileName, ListBox_Vars_Group);
    return int(ListBox_Vars_Group.size());
}

void Tfrm_Interp::declareEntries(const QStringList& list, bool variables)
{
    for (int i = 0; i < list.size(); ++i) {
        const std::optional<VarEntry> entry = readVarEntry(list, i);
        if (!entry || !(variables ? entry->isVar() : entry->isConst()))
            continue;
        if (Host_FindItem(entry->name) >= 0)
            continue;
        const VarType type = varTypeOf(entry->type);
        if (type == VarType::Unknown)
            continue;
        const Variant value = valueFromText(type, entry->value);
        if (variables) {
            fsScript1_->AddVariable(entry->name, entry->type, value);
            declared_->texts.insert(entry->name.toUpper(), textFromValue(type, value));
        } else {
            fsScript1_->AddConst(entry->name, entry->type, value);
        }
    }
}

void Tfrm_Interp::Vars_DeclareVariables()
{
    declared_->texts.clear();
    declareEntries(ListBox_Vars_Global, true);
    declareEntries(ListBox_Vars_Group, true);
}

void Tfrm_Interp::Vars_DeclareConstants()
{
    declareEntries(ListBox_Vars_Global, false);
    declareEntries(ListBox_Vars_Group, false);
}

bool Tfrm_Interp::saveVars(const QString& path, const QStringList& loaded)
{
    TfsScript& script = *fsScript1_;
    const VarValueLookup lookup = [&](const VarEntry& entry, VarType type, QString& text, bool& changed) {
        if (Host_FindItem(entry.name) < 0)
            return false;
        if (type == VarType::Unknown)
            return true;
        try {
            text = textFromValue(type, script.variable(entry.name));
        } catch (const ScriptError&) {
            // The item of that name holds no value of the entry's type (a host function, say): the line
            // stays as it is.
            return false;
        }
        const auto before = declared_->texts.constFind(entry.name.toUpper());
        changed = before == declared_->texts.constEnd() || *before != text;
        return true;
    };
    return saveVarsFile(path, loaded, lookup, [this](const QString& text) {
        if (messageLines)
            messageLines->append(text);
    });
}

bool Tfrm_Interp::Vars_SaveGroup()
{
    const QString folder = scriptDirName();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    if (ListBox_Vars_Group.isEmpty() || !Dir_IsWritable(folder))
        return false;
    return saveVars(folder + varsGroupFileName, ListBox_Vars_Group);
}

bool Tfrm_Interp::Vars_SaveGlobal()
{
    const QString folder = Host_VarsFolder();
    if (ListBox_Vars_Global.isEmpty() || !Dir_IsWritable(folder))
        return false;
    return saveVars(folder + varsGlobalFileName, ListBox_Vars_Global);
}

} // namespace ormivex
