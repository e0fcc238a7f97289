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

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace ormivex {

class TfsScript;
class FunctionTable;
class FbDatabase;
class ScriptGrid;
class Variant;
struct FunctionRow;

// Reads a script file into lines: the encoding a byte-order mark names, otherwise UTF-8 when the bytes are
// valid UTF-8 and Windows-1251 when not. False when the file cannot be read.
bool readScriptText(const QString& path, QStringList& lines);

class Tfrm_Interp {
public:
    static constexpr int kGridCount = 100;

    // The host registers the library from table (the process-wide hostFunctionTable() by default).
    explicit Tfrm_Interp(const FunctionTable* table = nullptr);
    ~Tfrm_Interp();
    Tfrm_Interp(const Tfrm_Interp&) = delete;
    Tfrm_Interp& operator=(const Tfrm_Interp&) = delete;

    // --- run-time names, handed over at start-up ------------------------------------------------------
    QString varsFolder;                                           // the variables folder
    QString programFolder;                                        // the program folder, ending in "/"
    QString version = QStringLiteral("0.18 [15.07.2015]");
    QString databaseFileName = QStringLiteral("ORMIVEX.FDB");
    QString varsGlobalFileName = QStringLiteral("qxFS_LVG.txt");
    QString varsGroupFileName = QStringLiteral("qxFS_LVGrp.txt");
    QString clientLibrary = QStringLiteral("libfbclient.so.2");
    QString scriptsSubfolder = QStringLiteral("Scripts/");
    QString helpFile = QStringLiteral("Ormivex.html");

    // --- components and state ---------------------------------------------------------------------------
    TfsScript& fsScript1() { return *fsScript1_; }
    QStringList List_Script;
    QStringList ListBox_Vars_Global;
    QStringList ListBox_Vars_Group;

    QString scriptFileName;
    MessageLines* messageLines = nullptr;
    std::function<void(int)> messageCallback;
    FbDatabase* database = nullptr;
    std::array<std::shared_ptr<ScriptGrid>, kGridCount> grids;
    bool debugMode = false;
    bool compiled = false;
    int errorLine = 0;
    int errorColumn = 0;
    QString errorText;
    bool resultFlag = false;
    int errorCode = 0;
    QString errorMessage;
    QString actionResult;

    // How the run protocol shows its boxes ("Ошибка компиляции Скрипта" and the others) and the
    // top-level report of an unhandled run-time error; both default to the UI services' message box.
    std::function<void(const QString&)> showRunMessage;
    std::function<void(const QString&)> reportError;

    // --- host operations ------------------------------------------------------------------------------
    bool Host_SetDatabase(FbDatabase* db, bool connect);
    bool Host_SetScriptFile(const QString& path);
    void Host_SetScriptLines(const QStringList* lines);
    bool Host_DbConnect(bool connect);
    bool Host_DbSwitch(const QString& path, bool connect);
    int Host_FindItem(const QString& name);
    QString Host_VarsFolder();
    void Host_FreeGrids();

    // --- run protocol ---------------------------------------------------------------------------------
    // The run of the main window and of hot keys, writing to the caller's message lines and calling its
    // message callback. An unhandled run-time error is reported through reportError and gives false.
    bool Script_RunFile(const QString& path, MessageLines* lines = nullptr,
                        std::function<void(int)> callback = {});
    bool Host_LoadFile(const QString& path, MessageLines* lines, bool clearMessages);
    bool Host_Prepare(bool doRegister);
    bool Host_Compile();
    // Runs the compiled program; an unhandled run-time error leaves it (as ScriptError) after the
    // read-back and clean-up.
    bool Host_Execute();
    bool Host_Recompile();
    bool Host_CompileAndExecute(bool saveVariables);
    // True while a run is in progress.
    bool running() const { return running_; }
    // The engine's error position and message of the last compile ("3:7", "...").
    QString engineErrorPos() const;
    QString engineErrorMsg() const;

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
    class RunGuard;
    void startRun();
    void runCompiled(bool saveVariables);
    void finishRun();
    void readBack();
    void cleanUpDatabase();
    void setErrorFromEngine();
    bool saveVars(const QString& path, const QStringList& loaded);
    void declareRowMethods(const FunctionRow& row);
    void declareEntries(const QStringList& list, bool variables);

    std::unique_ptr<TfsScript> fsScript1_;
    const FunctionTable* table_;
    bool running_ = false;
    // Texts of the values the list variables were declared with, to tell which ones a run changed.
    std::unique_ptr<struct DeclaredValues> declared_;
};

} // namespace ormivex
