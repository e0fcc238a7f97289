// ormivex-run: runs, checks or parses one script file from a terminal or another program, without any
// window, through the same script host and run protocol as the desktop program.
//
// Message lines a script adds go to standard output as they are added; the run protocol's boxes and the
// text of an unhandled run-time error go to standard error. Exit status: 0 when the run completed, 1 when
// it did not, 2 for a usage error.
#include "app/function_families.h"
#include "data/fb_catalog.h"
#include "data/fb_database.h"
#include "engine/ilparser.h"
#include "engine/script.h"
#include "engine/script_error.h"
#include "host/function_table.h"
#include "host/message_lines.h"
#include "host/script_host.h"
#include "platform/format_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace ormivex;

namespace {

const char* const kUsage =
    "Usage: ormivex-run [options] SCRIPT\n"
    "Runs a script file (PascalScript, C++Script, JScript or BasicScript) without a window.\n"
    "  (no option)        run it as the main window does; debug mode off\n"
    "  --debug            run it as the editor does: debug mode on, variables saved\n"
    "  --check            compile only; prints Ok or the error\n"
    "  --syntax-tree      parse only; prints the syntax tree as XML, or the error\n"
    "  --program-dir DIR  the program folder (default: the folder of this program)\n"
    "  --results          print the four result values after the run\n"
    "  --help             this text\n"
    "Messages go to standard output, errors to standard error. Exit status: 0 the run completed,\n"
    "1 it did not (preparation, compile or run-time error), 2 usage error.\n";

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
};

// False (with the reason) for a usage error.
bool parseOptions(const QStringList& args, Options& options, QString& error)
{
    int modes = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            options.help = true;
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
    if (options.help)
        return true;
    if (modes > 1) {
        error = QStringLiteral("--debug, --check and --syntax-tree exclude each other");
        return false;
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

// --syntax-tree: the syntax tree as indented XML, or "Error in line:column -> message".
int syntaxTree(const QString& path)
{
    QString output;
    const bool ok = SyntaxTreeOfFile(path, output);
    if (output.endsWith(u'\n'))
        output.chop(1);
    printLine(stdout, output);
    return ok ? 0 : 1;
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

void printResults(const Tfrm_Interp& host)
{
    printLine(stdout, QStringLiteral("Script_Result=") + (host.resultFlag ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    printLine(stdout, QStringLiteral("Script_Error_Code=") + QString::number(host.errorCode));
    printLine(stdout, QStringLiteral("Script_Error_Msg=") + host.errorMessage);
    printLine(stdout, QStringLiteral("Script_Action_Result=") + host.actionResult);
}

int runMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    QString error;
    if (!parseOptions(app.arguments(), options, error)) {
        std::fputs(kUsage, stderr);
        printLine(stderr, QStringLiteral("ormivex-run: ") + error);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QString script = QFileInfo(options.script).absoluteFilePath();
    // These two paths end without teardown (exitWithoutTeardown): their syntax trees need no freeing.
    if (options.mode == Options::Mode::SyntaxTree || options.mode == Options::Mode::Check)
        TfsILParser::KeepTreesAtExit = true;
    if (options.mode == Options::Mode::SyntaxTree)
        exitWithoutTeardown(syntaxTree(script));

    setFormatSettings(formatSettingsFromLocale(QLocale::system()));
    registerAllFunctions(hostFunctionTable());

    Tfrm_Interp host;
    const QString programDir = options.programDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : QFileInfo(options.programDir).absoluteFilePath();
    host.programFolder = programDir.endsWith(u'/') ? programDir : programDir + u'/';
    host.varsFolder = host.programFolder;
    host.showRunMessage = [](const QString& text) { printLine(stderr, text); };
    host.reportError = [](const QString& text) { printLine(stderr, text); };

    // The database component as the desktop program's start-up configures it: the program folder's
    // "ORMIVEX.FDB" and the connection settings of the settings file, disconnected until a script connects.
    FbDatabase database;
    fbDB_Configure(database, host.programFolder, host.programFolder + QStringLiteral("Ormivex.ini"));
    try {
        host.Host_SetDatabase(&database, false);
    } catch (const std::exception& e) {
        // Without a usable client library the scripts run without a database.
        printLine(stderr, QString::fromUtf8(e.what()));
        host.database = nullptr;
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
        if (!QFileInfo(script).isFile()) {
            printLine(stderr, QStringLiteral("ormivex-run: no such file: ") + options.script);
            return 1;
        }
        completed = host.Script_RunFile(script, &messages);
        // On this path the host's error text stays empty: the runner builds it from the engine's.
        if (!completed && !host.compiled && !host.engineErrorMsg().isEmpty())
            printLine(stderr, QStringLiteral("Error in ") + host.engineErrorPos() + QStringLiteral(" -> ")
                                  + host.engineErrorMsg());
        break;
    case Options::Mode::Debug:
    case Options::Mode::Check: {
        QStringList lines;
        if (!readScriptText(script, lines)) {
            printLine(stderr, QStringLiteral("ormivex-run: cannot read ") + options.script);
            return 1;
        }
        host.Host_SetScriptFile(script);
        host.Host_SetScriptLines(&lines);
        host.messageLines = &messages;
        if (options.mode == Options::Mode::Check) {
            completed = host.Host_Recompile();
            if (completed)
                printLine(stdout, QStringLiteral("Ok"));
            else
                printLine(stderr, QStringLiteral("Error in ") + host.errorText);
            break;
        }
        host.debugMode = true;
        try {
            completed = host.Host_CompileAndExecute(true);
            if (!completed)
                printLine(stderr, QStringLiteral("Error in ") + host.errorText);
        } catch (const ScriptError& e) {
            printLine(stderr, e.message());
        } catch (const std::exception& e) {
            printLine(stderr, QString::fromUtf8(e.what()));
        }
        break;
    }
    case Options::Mode::SyntaxTree:
        break;
    }
    if (options.results)
        printResults(host);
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
