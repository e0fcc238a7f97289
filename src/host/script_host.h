// The script host: the one object that owns the engine program every run uses, the text being run, the two
// variable lists, the table of 100 script grids, and the links to the caller's database and message lines.
// It needs no window. The desktop program and the headless runner each keep one and run scripts through
// its run protocol (Script_RunFile for the main window and hot keys; Host_Recompile and
// Host_CompileAndExecute for the editor).
//
// The host is never entered twice: a run request that arrives while a run is in progress (a hot key
// handled while a script pumps window messages, for example) is refused with false and changes nothing.
//
// Function families reach the host through CallContext::host(): message lines and callback, debug mode,
// database link, grid slots and the folders.
#pragma once

#include "host/message_lines.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace ormivex {

class TfsScript;
class TfsCustomVariable;
class FunctionTable;
class FbDatabase;
class ScriptGrid;
class Variant;
struct FunctionRow;

// Reads a script file into lines: the encoding a byte-order mark names, otherwise UTF-8 when the bytes are
// valid UTF-8 and Windows-1251 when not. False when the file cannot be read.
bool readScriptText(const QString& path, QStringList& lines);
// The same as one text: every line ended by a line feed (CR LF and CR read as one), as a compile joins
// lines. A long script is held this way as one block instead of one per line.
bool readScriptText(const QString& path, QString& text);

// What the start-up step hands the host: the folders and the fixed file names it works with.
struct HostSettings {
    QString programFolder; // the program folder, ending in "/"
    QString varsFolder;    // the variables folder
    QString version = QStringLiteral("0.18 [15.07.2015]");
    QString databaseFileName = QStringLiteral("ORMIVEX.FDB");
    QString varsGlobalFileName = QStringLiteral("qxFS_LVG.txt");
    QString varsGroupFileName = QStringLiteral("qxFS_LVGrp.txt");
    QString clientLibrary = QStringLiteral("libfbclient.so.2");
    QString scriptsSubfolder = QStringLiteral("Scripts/");
    QString helpFile = QStringLiteral("Ormivex.html");
};

// The four values a run leaves for its caller (read back from the script's result variables).
struct RunResults {
    bool result = false;
    int errorCode = 0;
    QString errorMessage;
    QString actionResult;
};

// The engine's report of the last failed compile: "3:7 -> message" and its two numbers.
struct CompileReport {
    int line = 0;
    int column = 0;
    QString text;
};

class ScriptHost {
public:
    static constexpr int kGridCount = 100;

    // The host registers the library from table (the process-wide hostFunctionTable() by default).
    explicit ScriptHost(const FunctionTable* table = nullptr);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // --- settings handed over at start-up -------------------------------------------------------------
    const HostSettings& settings() const { return settings_; }
    void configure(const HostSettings& settings);
    // The program folder (ending in "/"); the variables folder falls back to it.
    void setProgramFolder(const QString& folder);
    void setVarsFolder(const QString& folder);

    // --- where a run reports ----------------------------------------------------------------------------
    // How the run protocol shows its boxes ("Ошибка компиляции Скрипта" and the others) and the
    // top-level report of an unhandled run-time error; both default to the UI services' message box.
    void setRunMessageHandler(std::function<void(const QString&)> show);
    void setErrorReporter(std::function<void(const QString&)> report);
    // The message lines of a run outside Script_RunFile (the editor's panel, the runner's output).
    void setMessageLines(MessageLines* lines) { messageLines_ = lines; }
    // The message callback of a run outside Script_RunFile (the editor selects its last line).
    void setMessageCallback(std::function<void(int)> callback) { messageCallback_ = std::move(callback); }

    // --- what a run left ----------------------------------------------------------------------------------
    const RunResults& results() const { return results_; }
    const CompileReport& compileReport() const { return compileReport_; }
    bool compiled() const { return compiled_; }
    bool debugMode() const { return debugMode_; }
    void setDebugMode(bool on) { debugMode_ = on; }
    const QString& scriptFileName() const { return scriptFileName_; }
    // True while a run is in progress.
    bool running() const { return running_; }
    // The engine's error position and message of the last compile ("3:7", "...").
    QString engineErrorPos() const;
    QString engineErrorMsg() const;
    // The program every run uses (for callers that read variables after a run).
    const TfsScript& program() const { return *fsScript1_; }
    TfsScript& program() { return *fsScript1_; }

    // --- what the function families reach through CallContext::host() ------------------------------------
    MessageLines* messageLines() const { return messageLines_; }
    // Tells the caller of Script_RunFile that message line index changed.
    void notifyMessage(int index) const;
    FbDatabase* database() const { return database_; }
    std::shared_ptr<ScriptGrid>& grid(int index) { return grids_[size_t(index)]; }
    const QStringList& globalVariables() const { return varsGlobal_; }
    const QStringList& groupVariables() const { return varsGroup_; }

    // --- host operations ------------------------------------------------------------------------------
    bool Host_SetDatabase(FbDatabase* db, bool connect);
    bool Host_SetScriptFile(const QString& path);
    void Host_SetScriptLines(const QStringList* lines);
    // The script as one text (readScriptText's form): kept as it is, not split into lines.
    void Host_SetScriptText(const QString& text);
    bool Host_DbConnect(bool connect);
    bool Host_DbSwitch(const QString& path, bool connect);
    int Host_FindItem(const QString& name);
    QString Host_VarsFolder();
    void Host_FreeGrids();

    // --- run protocol ---------------------------------------------------------------------------------
    // The run of the main window and of hot keys, writing to the caller's message lines and calling its
    // message callback. An unhandled run-time error is reported through the error reporter and gives false.
    bool Script_RunFile(const QString& path, MessageLines* lines = nullptr, std::function<void(int)> callback = {});
    bool Host_LoadFile(const QString& path, MessageLines* lines, bool clearMessages);
    bool Host_Prepare(bool doRegister);
    bool Host_Compile();
    // Runs the compiled program; an unhandled run-time error leaves it (as ScriptError) after the
    // read-back and clean-up.
    bool Host_Execute();
    bool Host_Recompile();
    bool Host_CompileAndExecute(bool saveVariables);

    // --- library registration and dispatch ------------------------------------------------------------
    bool Lib_Register();
    bool Lib_RegisterAliases(const QString& kind, const QString& resultType, const QString& parameters,
                             const QString& aliases);
    // Calls the function declared under name (any letter case) with the arguments; a name that is not
    // declared returns the integer 0.
    Variant Lib_Dispatch(const QString& name, Variant* args, int argCount);
    void Lib_DeclareResultVars();
    void Lib_DeclareConstants();

    // --- variables store ------------------------------------------------------------------------------
    int Vars_LoadGlobal();
    int Vars_LoadGroup();
    void Vars_DeclareVariables();
    void Vars_DeclareConstants();
    bool Vars_SaveGroup();
    bool Vars_SaveGlobal();

    // The folder part of the script file name (up to and including the last "/"), trimmed.
    QString scriptDirName() const;

private:
    bool databaseFileFound();
    class RunGuard;
    void startRun();
    void runCompiled(bool saveVariables);
    void finishRun();
    void readBack();
    void cleanUpDatabase();
    void setErrorFromEngine();
    bool saveVars(const QString& path, const QStringList& loaded);
    TfsCustomVariable* declareRowMethod(TfsScript& program, const FunctionRow& row, const QString& declaration);
    // Lets the windows handle their events after a host function that asks for it, at most once per
    // kPumpInterval: a script adding thousands of message lines must not wait for a repaint after each.
    void pumpEvents();
    void declareEntries(const QStringList& list, bool variables);

    HostSettings settings_;
    std::unique_ptr<TfsScript> fsScript1_;
    const FunctionTable* table_;
    QString scriptText_; // the script's lines, each ended by a line feed
    QStringList varsGlobal_;
    QStringList varsGroup_;
    QString scriptFileName_;
    MessageLines* messageLines_ = nullptr;
    std::function<void(int)> messageCallback_;
    FbDatabase* database_ = nullptr;
    std::array<std::shared_ptr<ScriptGrid>, kGridCount> grids_;
    std::function<void(const QString&)> showRunMessage_;
    std::function<void(const QString&)> reportError_;
    RunResults results_;
    CompileReport compileReport_;
    bool debugMode_ = false;
    bool compiled_ = false;
    bool running_ = false;
    QElapsedTimer lastPump_; // since the last pumpEvents() that let events through
    // Texts of the values the list variables were declared with, to tell which ones a run changed.
    QHash<QString, QString> declaredTexts_;
};

} // namespace ormivex
