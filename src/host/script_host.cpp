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

namespace {

QString withSlash(const QString& folder)
{
    // An empty folder stays empty instead of becoming "/", so callers still test for emptiness
    // themselves.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString executableFolder()
{
    // Before a QCoreApplication exists, applicationDirPath is unavailable, so the current
    // directory is used instead.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return withSlash(dir);
}

} // namespace

namespace {

// The byte order mark picks the decoding and is dropped: EF BB BF means UTF-8, FF FE little-endian
// UTF-16, and FE FF big-endian UTF-16. Text with no mark goes through decodeAnsi.
QString decodeScriptFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeText(bytes.mid(2), TextEncoding::Unicode);
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    return decodeAnsi(bytes);
}

} // namespace

bool readScriptText(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = decodeScriptFile(file.readAll());
    // Line ends as splitLines takes them: CR LF and a lone CR end a line as LF does.
    if (text.contains(u'\r')) {
        // The line ends are normalised in place. out never passes i, so each write lands on a
        // character already read. For example, "a\r\nb\rc" becomes "a\nb\nc".
        qsizetype out = 0;
        const qsizetype n = text.size();
        QChar* d = text.data();
        for (qsizetype i = 0; i < n; ++i) {
            if (d[i] == u'\r') {
                d[out++] = u'\n';
                if (i + 1 < n && d[i + 1] == u'\n')
                    ++i;
            } else {
                d[out++] = d[i];
            }
        }
        text.truncate(out);
    }
    // Non-empty text always ends with LF; empty text stays empty.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    return true;
}

bool readScriptText(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeScriptFile(file.readAll());
    // This form leaves line ends to splitLines.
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
class ScriptHost::RunGuard {
public:
    explicit RunGuard(ScriptHost& host) : host_(host) { host_.running_ = true; }
    // The destructor clears the flag even when Execute throws, so a failed run does not leave the
    // host refusing every request.
    ~RunGuard() { host_.running_ = false; }

private:
    ScriptHost& host_;
};

// A null table selects hostFunctionTable(). Both message handlers start as the default message
// box, and the variables folder starts as the program folder.
ScriptHost::ScriptHost(const FunctionTable* table)
    : fsScript1_(std::make_unique<TfsScript>()), table_(table ? table : &hostFunctionTable())
{
    // The global program holds the built-in functions and the class library names.
    fsRegisterBuiltinModules();
    fsScript1_->SyntaxType = QStringLiteral("PascalScript");
    settings_.programFolder = executableFolder();
    settings_.varsFolder = settings_.programFolder;
    showRunMessage_ = defaultBox;
    reportError_ = defaultBox;
}

void ScriptHost::configure(const HostSettings& settings)
{
    // The whole settings are copied, then both folders are normalised. The program folder must
    // come first, because an empty variables folder falls back to it.
    settings_ = settings;
    setProgramFolder(settings.programFolder);
    setVarsFolder(settings.varsFolder);
}

void ScriptHost::setProgramFolder(const QString& folder)
{
    settings_.programFolder = folder.isEmpty() ? executableFolder() : withSlash(folder);
}

void ScriptHost::setVarsFolder(const QString& folder)
{
    settings_.varsFolder = folder.isEmpty() ? settings_.programFolder : withSlash(folder);
}

void ScriptHost::setRunMessageHandler(std::function<void(const QString&)> show)
{
    // A null handler restores the default box, so showRunMessage_ and reportError_ can always be
    // called.
    showRunMessage_ = show ? std::move(show) : defaultBox;
}

void ScriptHost::setErrorReporter(std::function<void(const QString&)> report)
{
    reportError_ = report ? std::move(report) : defaultBox;
}

void ScriptHost::notifyMessage(int index) const
{
    if (messageCallback_)
        messageCallback_(index);
}

ScriptHost::~ScriptHost()
{
    Host_FreeGrids();
    // The program is detached from the global unit before the program object itself goes.
    fsScript1_->SetParent(nullptr);
}

// --- host operations -----------------------------------------------------------------------------------

bool ScriptHost::Host_SetDatabase(FbDatabase* db, bool connect)
{
    if (running_)
        return false;
    database_ = db;
    // A null database is stored as well, which leaves the host with no database, and the call
    // reports false.
    if (!db)
        return false;
    db->setConnected(connect);
    return true;
}

bool ScriptHost::Host_SetScriptFile(const QString& pathIn)
{
    const QString path = Trim(pathIn);
    if (running_ || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    scriptFileName_ = path;
    return true;
}

void ScriptHost::Host_SetScriptLines(const QStringList* lines)
{
    if (running_)
        return;
    scriptText_.clear();
    if (!lines)
        return;
    // The exact final size is computed first: each line plus one LF.
    qsizetype size = 0;
    for (const QString& line : *lines)
        size += line.size() + 1;
    scriptText_.reserve(size);
    for (const QString& line : *lines) {
        scriptText_ += line;
        scriptText_ += u'\n';
    }
}

void ScriptHost::Host_SetScriptText(const QString& text)
{
    if (!running_)
        scriptText_ = text;
}

bool ScriptHost::Host_DbConnect(bool connect)
{
    if (!database_)
        return false;
    // A connection is refused when the database file is missing. Once connected, the default
    // transaction is started if it is not already active.
    if (connect && !databaseFileFound())
        return false;
    database_->setConnected(connect);
    if (database_->connected() && database_->hasDefaultTransaction() && !database_->transactionActive())
        database_->startTransaction();
    return database_->connected();
}

// The database a connection would open must be there: the variables folder's file, or the file the
// settings name instead. A server named by the settings answers for its own database when connecting.
bool ScriptHost::databaseFileFound()
{
    const QString target = database_->connectionName();
    if (target != database_->databaseName()) {
        // A target that starts with '/' or has no ':' is a local file and must exist. For example,
        // "host:/data/x.fdb" is treated as a server name and accepted without a check.
        const bool localFile = target.startsWith(u'/') || !target.contains(u':');
        return !localFile || QFileInfo(target).isFile();
    }
    // When the connection opens the database name itself, the file checked is the one in the
    // variables folder, not the name stored on the database.
    return QFileInfo(Host_VarsFolder() + settings_.databaseFileName).isFile();
}

bool ScriptHost::Host_DbSwitch(const QString& pathIn, bool connect)
{
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !database_)
        return false;
    database_->setConnected(false);
    database_->setDatabaseName(path);
    database_->setConnected(connect);
    return true;
}

int ScriptHost::Host_FindItem(const QString& nameIn)
{
    const QString name = Trim(nameIn);
    if (name.isEmpty())
        return -1;
    // The upper-cased key matches the items' sort order.
    const QString key = name.toUpper();
    // The items are sorted by upper-case name, newest first among equal names. Looking the name up first
    // makes a host function that no script named yet an item.
    TfsScript& script = *fsScript1_;
    // Find can create the item through the name supplier, so it must run before Count and the
    // search.
    if (!script.Find(name))
        return -1;
    // A lower-bound search returns the first item of the key, which is the newest one. For
    // example, with upper names A, B, B, C, the key "B" gives index 1.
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

QString ScriptHost::Host_VarsFolder()
{
    QString folder = Trim(settings_.varsFolder);
    // An empty or missing variables folder falls back to the program folder, and then to the
    // executable folder. The result is written back, so settings_ then holds a normalised folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Trim(settings_.programFolder).isEmpty() ? executableFolder() : Trim(settings_.programFolder);
    settings_.varsFolder = withSlash(folder);
    return settings_.varsFolder;
}

void ScriptHost::Host_FreeGrids()
{
    for (auto& grid : grids_)
        grid.reset();
}

QString ScriptHost::scriptDirName() const
{
    // Empty when no script file has been set.
    return Trim(File_FolderPart(Trim(scriptFileName_)));
}

// --- run protocol --------------------------------------------------------------------------------------

bool ScriptHost::Script_RunFile(const QString& pathIn, MessageLines* lines, std::function<void(int)> callback)
{
    if (running_)
        return false;
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // The database is disconnected before loading. The running_ check above keeps this call from
    // being refused.
    Host_SetDatabase(database_, false);
    // false keeps the caller's existing messages in the list.
    if (!Host_LoadFile(path, lines, false)) {
        showRunMessage_(QStringLiteral("Ошибка инициализации Скрипта"));
        return false;
    }
    // The callback is set after loading, because Host_LoadFile resets messageCallback_.
    messageCallback_ = std::move(callback);
    try {
        if (!Host_Compile()) {
            showRunMessage_(QStringLiteral("Ошибка компиляции Скрипта"));
            return false;
        }
    } catch (const ScriptError& e) {
        // An unknown language or a missing include file: the engine raises instead of reporting.
        reportError_(e.message());
        return false;
    }
    try {
        // A run-time error does not come back as false: runCompiled finishes the run, then
        // rethrows, and the exception is caught below.
        if (Host_Execute())
            return true;
        showRunMessage_(QStringLiteral("Ошибка выполнения Скрипта"));
    } catch (const ScriptError& e) {
        reportError_(e.message());
    } catch (const std::exception& e) {
        reportError_(QString::fromUtf8(e.what()));
    }
    return false;
}

bool ScriptHost::Host_LoadFile(const QString& pathIn, MessageLines* lines, bool clearMessages)
{
    if (running_)
        return false;
    Host_SetScriptFile(pathIn);
    Vars_LoadGlobal();
    Vars_LoadGroup();
    // The message links are dropped first, so a load that fails leaves no list from an earlier run
    // linked. The caller's list is linked only once preparation succeeds.
    messageLines_ = nullptr;
    messageCallback_ = nullptr;
    const QString path = Trim(pathIn);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QString text;
    if (!readScriptText(path, text))
        return false;
    Host_SetScriptText(text);
    if (!Host_Prepare(true))
        return false;
    debugMode_ = false;
    messageLines_ = lines;
    if (lines && clearMessages)
        lines->clear();
    return true;
}

bool ScriptHost::Host_Prepare(bool doRegister)
{
    if (running_)
        return false;
    TfsScript& script = *fsScript1_;
    // The program is emptied and its name supplier dropped before anything else, so a failed
    // preparation leaves no stale items or lookups.
    script.SetParent(nullptr);
    script.Lines.clear();
    script.Text.clear();
    script.Clear();
    script.SetNameSupplier({});
    compiled_ = false;
    // Empty script text stops here, with the program cleared and not attached to the global unit.
    if (scriptText_.isEmpty())
        return false;
    compileReport_.line = 0;
    compileReport_.column = 0;
    compileReport_.text.clear();
    results_.actionResult.clear();
    Vars_LoadGlobal();
    Vars_LoadGroup();
    // The program is attached to the global unit, and the lists are loaded, before registration.
    // Lib_DeclareConstants chooses looked-up declarations from the lists, and AddConst looks names
    // up through the parent chain.
    script.SetParent(fsGlobalUnit());
    script.SyntaxType = QStringLiteral("PascalScript");
    // Without registration the program gets no host functions, result variables or constants.
    const bool result = doRegister ? Lib_Register() : true;
    script.Text = scriptText_;
    script.ScriptFolder = scriptDirName();
    return result;
}

bool ScriptHost::Host_Compile()
{
    if (running_)
        return false;
    compiled_ = false;
    if (!fsScript1_->Compile())
        return false;
    debugMode_ = false;
    compiled_ = true;
    return true;
}

bool ScriptHost::Host_Execute()
{
    if (running_ || !compiled_)
        return false;
    debugMode_ = false;
    startRun();
    // Host_Execute always saves the variables after the run.
    runCompiled(true);
    return true;
}

bool ScriptHost::Host_Recompile()
{
    if (running_)
        return false;
    // The program is prepared afresh, so a compile uses the current script text. Both a failed
    // compile and a raised error end in setErrorFromEngine.
    Host_Prepare(true);
    compiled_ = false;
    try {
        if (fsScript1_->Compile()) {
            compiled_ = true;
            return true;
        }
    } catch (const ScriptError& e) {
        // An unknown language or a missing include file: no position to report.
        fsScript1_->ErrorMsg = e.message();
    }
    setErrorFromEngine();
    return false;
}

bool ScriptHost::Host_CompileAndExecute(bool saveVariables)
{
    if (running_)
        return false;
    startRun();
    // startRun has already reset the results. A failed compile never reaches runCompiled and so
    // never reaches finishRun, which is why the grids are freed here.
    if (!Host_Recompile()) {
        Host_FreeGrids();
        return false;
    }
    runCompiled(saveVariables);
    return true;
}

QString ScriptHost::engineErrorPos() const
{
    return fsScript1_->ErrorPos;
}

QString ScriptHost::engineErrorMsg() const
{
    return fsScript1_->ErrorMsg;
}

void ScriptHost::setErrorFromEngine()
{
    const QString pos = fsScript1_->ErrorPos;
    compileReport_.text = pos + QStringLiteral(" -> ") + fsScript1_->ErrorMsg;
    const qsizetype colon = pos.indexOf(u':');
    const QString line = colon < 0 ? pos : pos.left(colon);
    const QString column = colon < 0 ? QString() : pos.mid(colon + 1);
    bool ok = false;
    compileReport_.line = Trim(line).toInt(&ok);
    if (!ok)
        compileReport_.line = 0;
    compileReport_.column = Trim(column).toInt(&ok);
    if (!ok)
        compileReport_.column = 0;
}

void ScriptHost::readBack()
{
    TfsScript& script = *fsScript1_;
    // A value that does not convert leaves the copy at its reset value.
    auto read = [&](const char* name, auto&& apply) {
        // Each variable is read under its own try, so a failed conversion only leaves that one
        // result at its reset value.
        try {
            apply(script.variable(QString::fromLatin1(name)));
        } catch (const ScriptError&) {
        }
    };
    read("Script_Result", [&](const Variant& v) { results_.result = v.toBool(); });
    read("Script_Error_Code", [&](const Variant& v) { results_.errorCode = v.toInt(); });
    read("Script_Error_Msg", [&](const Variant& v) { results_.errorMessage = Trim(v.toText()); });
    read("Script_Action_Result", [&](const Variant& v) { results_.actionResult = Trim(v.toText()); });
    // The engine's error is copied only when it reported a message or a position.
    if (!Trim(script.ErrorMsg).isEmpty() || !Trim(script.ErrorPos).isEmpty())
        setErrorFromEngine();
}

// Before a run: clears what the last run reported and frees its grids_; the run's workbooks are exported
// to the program folder's "Exports/".
void ScriptHost::startRun()
{
    // The program folder ends with '/' after setProgramFolder, so the two simply join.
    if (!settings_.programFolder.isEmpty())
        Excel_SetExportsFolder(settings_.programFolder + QStringLiteral("Exports/"));
    results_.result = false;
    results_.errorCode = 0;
    results_.errorMessage.clear();
    results_.actionResult.clear();
    Host_FreeGrids();
}

// Executes the compiled_ program and saves the variables when asked; the run is finished either way and an
// unhandled run-time error leaves afterwards.
void ScriptHost::runCompiled(bool saveVariables)
{
    try {
        {
            // The guard's scope ends right after Execute. running_ is therefore false again while
            // the variables are saved and while finishRun runs, whether the run succeeded or
            // threw.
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

// After every run, completed or not: the result variables are read back, the database_ is disconnected
// and pointed back at its default file, workbooks the script left open are saved, the grids_ are freed.
void ScriptHost::finishRun()
{
    // The result variables are read back first, while the program still holds the run's values.
    readBack();
    cleanUpDatabase();
    Excel_SaveOpenWorkbooks();
    Host_FreeGrids();
}

void ScriptHost::cleanUpDatabase()
{
    try {
        // With no database, Host_DbConnect just returns false, and the reset below is skipped.
        Host_DbConnect(false);
    } catch (const std::exception&) {
        // Disconnecting a database_ that failed keeps the clean-up going.
    }
    if (database_)
        database_->setDatabaseName(Host_VarsFolder() + settings_.databaseFileName);
}

} // namespace ormivex
