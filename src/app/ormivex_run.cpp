// ormivex-run: runs, checks or parses one script file from a terminal or another program, without any
// window, through the same script host and run protocol as the desktop program.
//
// Message lines a script adds go to standard output as they are added; the run protocol's boxes, errors
// (compile and run-time, as "file:line:column: message"), warnings and the questions of dialogs go to
// standard error. Exit status: 0 when the run completed, 1 when it did not, 2 for a usage error. The first
// Ctrl+C stops the running script (a failed run, "Script stopped"); a second ends the process.
#include "app/function_families.h"
#include "data/fb_catalog.h"
#include "data/fb_database.h"
#include "engine/ilparser.h"
#include "engine/script.h"
#include "engine/script_error.h"
#include "host/function_table.h"
#include "host/languages.h"
#include "host/message_lines.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "platform/headless_ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace ormivex;

namespace {

const char* const kUsage =
    "Usage: ormivex-run [options] SCRIPT\n"
    "       ormivex-run --functions [TEXT]\n"
    "Runs a script file (PascalScript, C++Script, JScript or BasicScript) without a window. The script's\n"
    "first line \"#language NAME\" chooses its language; without it the script is read as PascalScript.\n"
    "  (no option)        run it as the main window does: Script_Mode_ItsDebug is False and Msg_Add_Debug\n"
    "                     prints nothing; the variables are saved when the run completes\n"
    "  --debug            run it as the editor does: Script_Mode_ItsDebug is True and Msg_Add_Debug prints;\n"
    "                     the warnings come first; the variables are saved when the run completes,\n"
    "                     as in a plain run\n"
    "  --check            compile only; prints Ok (and the warnings) or the error\n"
    "  --syntax-tree      parse only; prints the syntax tree as XML, or the error\n"
    "  --program-dir DIR  the program folder: settings, database and global variables file qxFS_LVG.txt\n"
    "                     (default: the folder of this program)\n"
    "  --results          after the run, print Script_Result, Script_Error_Code, Script_Error_Msg,\n"
    "                     Script_Action_Result and Script_Error_Pos (line:column of the error), one a line\n"
    "  --functions [TEXT] list the host functions (names, declaration, family), those containing TEXT\n"
    "  --version          the version\n"
    "  --help             this text\n"
    "Messages go to standard output; errors (file:line:column: message), warnings and the questions of\n"
    "dialogs go to standard error. A dialog reads its answer as one line of standard input: the text, a\n"
    "path, or a button name (OK, Cancel, Yes, No, Abort, Retry, Ignore, All, NoToAll, YesToAll) or its\n"
    "number; an empty line takes the first button; the end of input cancels.\n"
    "Exit status: 0 the run completed, 1 it did not (preparation, compile or run-time error), 2 usage error.\n";

void printLine(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

struct Options {
    enum class Mode { Run, Debug, Check, SyntaxTree } mode = Mode::Run;
    QString programDir;
    QString script;
    bool results = false;
    bool help = false;
    bool version = false;
    bool functions = false;
    QString functionsText;
};

// False (with the reason) for a usage error.
bool parseOptions(const QStringList& args, Options& options, QString& error)
{
    int modes = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            options.help = true;
        } else if (a == u"--version") {
            options.version = true;
        } else if (a == u"--debug") {
            options.mode = Options::Mode::Debug;
            ++modes;
        } else if (a == u"--check") {
            options.mode = Options::Mode::Check;
            ++modes;
        } else if (a == u"--syntax-tree") {
            options.mode = Options::Mode::SyntaxTree;
            ++modes;
        } else if (a == u"--results") {
            options.results = true;
        } else if (a == u"--functions") {
            options.functions = true;
            if (i + 1 < args.size() && !args[i + 1].startsWith(u'-'))
                options.functionsText = args[++i];
        } else if (a.startsWith(u"--functions=")) {
            options.functions = true;
            options.functionsText = a.mid(12);
        } else if (a == u"--program-dir") {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("--program-dir needs a folder");
                return false;
            }
            options.programDir = args[++i];
        } else if (a.startsWith(u"--program-dir=")) {
            options.programDir = a.mid(14);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else if (options.script.isEmpty()) {
            options.script = a;
        } else {
            error = QStringLiteral("only one script file may be given");
            return false;
        }
    }
    if (options.help || options.version)
        return true;
    if (modes > 1) {
        error = QStringLiteral("--debug, --check and --syntax-tree exclude each other");
        return false;
    }
    if (options.functions) {
        if (modes > 0 || options.results || !options.script.isEmpty()) {
            error = QStringLiteral("--functions runs no script");
            return false;
        }
        return true;
    }
    if (options.script.isEmpty()) {
        error = QStringLiteral("no script file given");
        return false;
    }
    if (!options.programDir.isEmpty() && !QFileInfo(options.programDir).isDir()) {
        error = QStringLiteral("no such folder: ") + options.programDir;
        return false;
    }
    return true;
}

// Ends the process once its output is out, without the teardown of the compiled program and the
// application: the parse-only and compile-only paths have nothing left to save, and that teardown is a
// noticeable part of a large script's check.
[[noreturn]] void exitWithoutTeardown(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// False (with the error printed) when the script file is missing, a folder or unreadable.
bool scriptReadable(const QString& script)
{
    const QFileInfo info(script);
    if (info.isDir()) {
        printLine(stderr, QStringLiteral("ormivex-run: ") + script + QStringLiteral(" is a folder"));
        return false;
    }
    if (!info.exists()) {
        printLine(stderr, QStringLiteral("ormivex-run: no such file: ") + script);
        return false;
    }
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(stderr,
                  QStringLiteral("ormivex-run: cannot read ") + script + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

// --syntax-tree: the syntax tree as indented XML on standard output, or the error on standard error.
int syntaxTree(const QString& path, const QString& shownName)
{
    QString output;
    const bool ok = SyntaxTreeOfFile(path, output);
    if (output.endsWith(u'\n'))
        output.chop(1);
    if (ok) {
        printLine(stdout, output);
        return 0;
    }
    // "Error in line:column -> message", or a message without a position.
    static const QString prefix = QStringLiteral("Error in ");
    const qsizetype arrow = output.indexOf(QStringLiteral(" -> "));
    if (output.startsWith(prefix) && arrow > 0) {
        const QString pos = output.mid(prefix.size(), arrow - prefix.size());
        printLine(stderr,
                  shownName + (pos.isEmpty() ? QString() : u':' + pos) + QStringLiteral(": ") + output.mid(arrow + 4));
    } else {
        printLine(stderr, shownName + QStringLiteral(": ") + output);
    }
    return 1;
}

// The first Ctrl+C asks the running script to stop (the run then fails with "Script stopped"); the
// handler gives SIGINT back its default action, so a second Ctrl+C ends the process at once.
extern "C" void onInterrupt(int)
{
    fsRequestStop();
    std::signal(SIGINT, SIG_DFL);
}

void stopOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// --functions: the host functions of the registration table, in its order (grouped by family).
int listFunctions(const QString& filter)
{
    FunctionTable& table = hostFunctionTable();
    registerAllFunctions(table);
    int shown = 0;
    for (const auto& row : table.rows()) {
        // The declaration under the first Latin name (they differ in the name only).
        QString declaration = row->declaration(0);
        for (int i = 0; i < row->names.size(); ++i) {
            bool latin = true;
            for (QChar c : row->names[i])
                latin = latin && c.unicode() < 128;
            if (latin) {
                declaration = row->declaration(i);
                break;
            }
        }
        const QString names = row->names.join(QStringLiteral(", "));
        if (!filter.isEmpty() && !names.contains(filter, Qt::CaseInsensitive)
            && !declaration.contains(filter, Qt::CaseInsensitive) && !row->family.contains(filter, Qt::CaseInsensitive))
            continue;
        printLine(stdout, names + QStringLiteral("  [") + row->family + u']');
        printLine(stdout, QStringLiteral("    ") + declaration);
        ++shown;
    }
    if (shown == 0) {
        printLine(stderr, QStringLiteral("ormivex-run: no host function matches ") + filter);
        return 1;
    }
    return 0;
}

// Names the places of errors and warnings: the script as the user named it, or an included unit's file.
class Places {
public:
    Places(const ScriptHost& host, const QString& script) : host_(host), script_(script) {}

    // "file:line:column: ", or "file: " without a position.
    QString at(const QString& unit, const QString& pos) const
    {
        return fileOf(unit) + (pos.isEmpty() ? QString() : u':' + pos) + QStringLiteral(": ");
    }

    void compileError() const
    {
        const TfsScript& p = host_.program();
        if (!p.ErrorMsg.isEmpty())
            printLine(stderr, at(p.ErrorUnit, p.ErrorPos) + p.ErrorMsg);
        languageNote(QStringLiteral("note: "));
    }

    void runError(const QString& message) const
    {
        const TfsScript& p = host_.program();
        printLine(stderr, at(p.RunErrorUnit, p.RunErrorPos) + message);
    }

    void warnings() const
    {
        languageNote(QStringLiteral("warning: "));
        for (const TfsWarning& w : host_.program().Warnings)
            printLine(stderr, at(w.Unit, w.Pos) + QStringLiteral("warning: ") + w.Msg);
    }

    // The note about a missing or unknown "#language" line, when there is one.
    void languageNote(const QString& kind) const
    {
        // The first line of the text the program was compiled from, when there is one (not read again:
        // a long script's second copy would stand beside the compiled program).
        const TfsScript& p = host_.program();
        QStringList lines;
        if (!p.Lines.isEmpty())
            lines = QStringList{p.Lines.first()};
        else if (!p.Text.isEmpty())
            lines = QStringList{p.Text.left(p.Text.indexOf(u'\n'))};
        else if (!readScriptText(script_, lines))
            return;
        const QString note = Lang_ScriptNote(script_, lines);
        if (!note.isEmpty())
            printLine(stderr, at(QString(), QStringLiteral("1:1")) + kind + note);
    }

private:
    // A unit is read from the first folder of the include path that holds it, as the compile found it.
    QString fileOf(const QString& unit) const
    {
        if (unit.isEmpty())
            return script_;
        for (const QString& dir : host_.program().IncludePath) {
            const QString candidate = dir.isEmpty() || dir.endsWith(u'/') ? dir + unit : dir + u'/' + unit;
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        return unit;
    }

    const ScriptHost& host_;
    QString script_;
};

void printResults(const ScriptHost& host)
{
    const TfsScript& p = host.program();
    printLine(stdout, QStringLiteral("Script_Result=")
                          + (host.results().result ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    printLine(stdout, QStringLiteral("Script_Error_Code=") + QString::number(host.results().errorCode));
    printLine(stdout, QStringLiteral("Script_Error_Msg=") + host.results().errorMessage);
    printLine(stdout, QStringLiteral("Script_Action_Result=") + host.results().actionResult);
    // Where the run ended with an error: the run-time error's statement, else the compile error.
    printLine(stdout, QStringLiteral("Script_Error_Pos=") + (p.RunErrorPos.isEmpty() ? p.ErrorPos : p.RunErrorPos));
}

int runMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    QString error;
    if (!parseOptions(app.arguments(), options, error)) {
        printLine(stderr, QStringLiteral("ormivex-run: ") + error);
        printLine(stderr, QStringLiteral("Try 'ormivex-run --help' for more information."));
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        printLine(stdout, QStringLiteral("ormivex-run " ORMIVEX_VERSION));
        return 0;
    }
    if (options.functions)
        return listFunctions(options.functionsText);
    if (!scriptReadable(options.script))
        return 1;
    const QString script = QFileInfo(options.script).absoluteFilePath();
    // These two paths end without teardown (exitWithoutTeardown): their syntax trees need no freeing.
    if (options.mode == Options::Mode::SyntaxTree || options.mode == Options::Mode::Check)
        TfsILParser::KeepTreesAtExit = true;
    if (options.mode == Options::Mode::SyntaxTree)
        exitWithoutTeardown(syntaxTree(script, options.script));

    setFormatSettings(formatSettingsFromLocale(QLocale::system()));
    // The host functions' rows are built when a script first names one of them.
    hostFunctionTable().addOnFirstUse(registerAllFunctions);
    // Dialogs ask on standard error, so a transcript of a piped run reads as a dialogue.
    HeadlessUi ui(stdin, stdout, stderr);
    setUiServices(&ui);

    ScriptHost host;
    const Places places(host, options.script);
    const QString programDir = options.programDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : QFileInfo(options.programDir).absoluteFilePath();
    host.setProgramFolder(programDir);
    host.setVarsFolder(QString());
    host.setRunMessageHandler([](const QString& text) { printLine(stderr, text); });
    // Run-time errors, and the errors a compile raises instead of reporting (an unknown language, a
    // missing unit file), which have no statement position.
    host.setErrorReporter([&places](const QString& text) { places.runError(text); });

    // The database component as the desktop program's start-up configures it: the program folder's
    // "ORMIVEX.FDB" and the connection settings of the settings file, disconnected until a script connects.
    FbDatabase database;
    fbDB_Configure(database, host.settings().programFolder,
                   host.settings().programFolder + QStringLiteral("Ormivex.ini"));
    try {
        host.Host_SetDatabase(&database, false);
    } catch (const std::exception& e) {
        // Without a usable client library the scripts run without a database.
        printLine(stderr, QString::fromUtf8(e.what()));
        host.Host_SetDatabase(nullptr, false);
    }

    MessageLines messages;
    messages.setListener([](MessageLines::Change change, int, const QString& text) {
        if (change == MessageLines::Change::Added)
            printLine(stdout, text);
    });

    stopOnInterrupt();
    bool completed = false;
    switch (options.mode) {
    case Options::Mode::Run:
        completed = host.Script_RunFile(script, &messages);
        // On this path the host's error text stays empty: the runner reports the engine's.
        if (!completed && !host.compiled())
            places.compileError();
        break;
    case Options::Mode::Debug:
    case Options::Mode::Check: {
        QString text;
        if (!readScriptText(script, text)) {
            printLine(stderr, QStringLiteral("ormivex-run: cannot read ") + options.script);
            return 1;
        }
        host.Host_SetScriptFile(script);
        host.Host_SetScriptText(text);
        text = QString(); // the host's copy is the one kept
        host.setMessageLines(&messages);
        host.setDebugMode(options.mode == Options::Mode::Debug);
        // Compiled once on its own, so the warnings come before anything the run prints.
        if (!host.Host_Recompile()) {
            places.compileError();
            break;
        }
        places.warnings();
        if (options.mode == Options::Mode::Check) {
            printLine(stdout, QStringLiteral("Ok"));
            completed = true;
            break;
        }
        try {
            completed = host.Host_CompileAndExecute(true);
            if (!completed)
                places.compileError();
        } catch (const ScriptError& e) {
            places.runError(e.message());
        } catch (const std::exception& e) {
            places.runError(QString::fromUtf8(e.what()));
        }
        break;
    }
    case Options::Mode::SyntaxTree: break;
    }
    if (options.results)
        printResults(host);
    setUiServices(nullptr);
    if (options.mode == Options::Mode::Check)
        exitWithoutTeardown(completed ? 0 : 1);
    return completed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever escapes the run protocol (a database component failing outside a script) ends the run
    // with its text, never with a crash.
    try {
        return runMain(argc, argv);
    } catch (const ScriptError& e) {
        printLine(stderr, e.message());
    } catch (const std::exception& e) {
        printLine(stderr, QString::fromUtf8(e.what()));
    }
    return 1;
}
