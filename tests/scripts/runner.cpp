// Runs one script fixture through the engine and checks the expectations written in its comments.
//
//   ormivex_script_runner FILE
//
// The language comes from the file's extension (.pas PascalScript, .cpp C++Script, .js JScript,
// .vb BasicScript) unless its first line is "#language ...". Expectations are comments in the language's
// own syntax (`//`, `{ }`, `'`), anywhere in the file:
//
//   // expect: TEXT                   the next line the script prints is TEXT (one per printed line, in order)
//   // expect error: LINE:COL MESSAGE  compiling fails with MESSAGE at LINE:COL (nothing runs)
//   // expect runtime error: MESSAGE   running ends with an unhandled run-time error with MESSAGE
//   // expect runtime error at: PLACE  ... raised by the statement at PLACE: LINE:COL, or UNIT:LINE:COL for a
//                                     statement of an included unit
//   // expect warning: PLACE MESSAGE   the next warning of the compile (PLACE as above); a fixture with such
//                                     lines, or with "expect warning: none", must compile with exactly these
//   // stdin: TEXT                    the next line a dialog reads as its answer (after the last one, dialogs
//                                     meet the end of input and are cancelled)
//   // vars: NAME=KIND|TYPE|VALUE     a line of the global variables file (qxFS_LVG.txt) before the first run
//   // runs: N                        the fixture runs N times in the same program folder (default 1); the
//                                     expected lines are those of all runs, in order
//
// A fixture without "expect error" must compile; without "expect runtime error" it must run to the end;
// the printed lines must be exactly the expected ones. Files whose name begins with "_" are units that
// fixtures include; they are not run.
//
// The fixture runs through the script host's run protocol (Host_Prepare, Host_Compile, Host_Execute): the
// program has the built-in library and the whole host function library, its program and variables folder is
// a temporary folder, and a completed run writes the variables back. Lines that the script adds to the
// message panel count as printed lines, in order with Print, and so do the lines the dialogs and boxes show
// (they come from the headless UI services, as in ormivex-run).
//
// Besides these, the runner registers test-only names:
//   procedure Print(v: Variant)                     prints the value as text (null prints "")
//   procedure TestSwap(var a, b: Variant)           swaps its two by-reference arguments
//   function TestDefault(a: Integer; b: Integer = 7): Integer     returns a * 100 + b
//   function TestTwice: Integer                     registered twice: the first returns 1, the second 2
//   procedure TestRaise(msg: String)                throws a host error with that message
//   function TestCount: Integer                     how often TestCount was called so far (from 1)
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "app/function_families.h"
#include "engine/script.h"
#include "engine/sys_functions.h"
#include "host/function_table.h"
#include "host/message_lines.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "platform/headless_ui.h"

using namespace ormivex;

namespace {

struct Expectations {
    QStringList output;
    QStringList input;
    QStringList vars;
    int runs = 1;
    QString compileError;
    QString runtimeError;
    QString runtimePlace;
    QStringList warnings;
    bool hasCompileError = false;
    bool hasRuntimeError = false;
    bool checkWarnings = false;
};

QString placeText(const QString& unit, const QString& pos) {
    return unit.isEmpty() ? pos : unit + QLatin1Char(':') + pos;
}

Expectations readExpectations(const QStringList& lines) {
    static const QRegularExpression re(
        QStringLiteral(R"((?://|'|\{|\(\*)\s*expect( runtime error at| runtime error| error| warning)?:[ ]?(.*?)\s*(?:\}|\*\))?\s*$)"));
    static const QRegularExpression settingRe(
        QStringLiteral(R"((?://|'|\{|\(\*)\s*(stdin|vars|runs):[ ]?(.*?)\s*(?:\}|\*\))?\s*$)"));
    Expectations e;
    for (const QString& line : lines) {
        const QRegularExpressionMatch setting = settingRe.match(line);
        if (setting.hasMatch()) {
            const QString value = setting.captured(2);
            if (setting.captured(1) == QLatin1String("stdin"))
                e.input << value;
            else if (setting.captured(1) == QLatin1String("vars"))
                e.vars << value;
            else
                e.runs = std::max(value.toInt(), 1);
            continue;
        }
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        const QString value = m.captured(2);
        if (kind == QLatin1String(" error")) {
            e.hasCompileError = true;
            e.compileError = value;
        } else if (kind == QLatin1String(" runtime error")) {
            e.hasRuntimeError = true;
            e.runtimeError = value;
        } else if (kind == QLatin1String(" runtime error at")) {
            e.runtimePlace = value;
        } else if (kind == QLatin1String(" warning")) {
            e.checkWarnings = true;
            if (value != QLatin1String("none"))
                e.warnings << value;
        } else {
            e.output << value;
        }
    }
    return e;
}

QString languageOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("cpp")) return QStringLiteral("C++Script");
    if (ext == QLatin1String("js")) return QStringLiteral("JScript");
    if (ext == QLatin1String("vb")) return QStringLiteral("BasicScript");
    return QStringLiteral("PascalScript");
}

// A stream whose complete lines are appended to a list as they are written: the headless UI's output.
FILE* openLineStream(QStringList& lines)
{
    struct Sink {
        QStringList* lines;
        QByteArray pending;
    };
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        Sink& sink = *static_cast<Sink*>(cookie);
        sink.pending.append(data, qsizetype(size));
        qsizetype end;
        while ((end = sink.pending.indexOf('\n')) >= 0) {
            *sink.lines << QString::fromUtf8(sink.pending.left(end));
            sink.pending.remove(0, end + 1);
        }
        return ssize_t(size);
    };
    io.close = [](void* cookie) {
        Sink* sink = static_cast<Sink*>(cookie);
        if (!sink->pending.isEmpty())
            *sink->lines << QString::fromUtf8(sink->pending);
        delete sink;
        return 0;
    };
    FILE* stream = fopencookie(new Sink{&lines, {}}, "w", io);
    if (stream)
        setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// A stream that reads the given lines, then meets the end of input.
FILE* openInput(const QStringList& lines)
{
    FILE* stream = std::tmpfile();
    if (!stream)
        return nullptr;
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    }
    std::rewind(stream);
    return stream;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ormivex_script_runner FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QLatin1Char('\r'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const Expectations expected = readExpectations(lines);

    setFormatSettings(defaultFormatSettings());
    fsRegisterBuiltinModules();

    QStringList printed;
    int counter = 0;
    registerAllFunctions(hostFunctionTable());
    QTemporaryDir folder;
    ScriptHost host;
    host.setProgramFolder(folder.path() + QLatin1Char('/'));
    host.setVarsFolder(host.settings().programFolder);
    if (!expected.vars.isEmpty()) {
        QFile vars(host.settings().varsFolder + host.settings().varsGlobalFileName);
        if (!vars.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the variables file\n");
            return 2;
        }
        vars.write((expected.vars.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    // Dialogs read the fixture's stdin lines; what dialogs and boxes show is printed.
    const std::unique_ptr<FILE, int (*)(FILE*)> input(openInput(expected.input), &std::fclose);
    const std::unique_ptr<FILE, int (*)(FILE*)> shown(openLineStream(printed), &std::fclose);
    if (!input || !shown) {
        std::fprintf(stderr, "cannot open the dialogs' streams\n");
        return 2;
    }
    HeadlessUi ui(input.get(), shown.get());
    setUiServices(&ui);
    const std::unique_ptr<HeadlessUi, void (*)(HeadlessUi*)> installed(&ui, [](HeadlessUi*) { setUiServices(nullptr); });
    MessageLines messages;
    messages.setListener([&](MessageLines::Change change, int, const QString& line) {
        if (change == MessageLines::Change::Added)
            printed << line;
    });
    host.Host_SetScriptLines(&lines);

    // Prepares the program for one run: the host's library, then the test-only names.
    const auto prepare = [&]() {
        host.setMessageLines(&messages);
        if (!host.Host_Prepare(true))
            return false;
        TfsScript& script = host.program();
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [&](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             printed << args[0].toText();
                             return Variant();
                         });
        script.AddMethod(QStringLiteral("procedure TestSwap(var a, b: Variant)"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             std::swap(args[0], args[1]);
                             return Variant();
                         });
        script.AddMethod(QStringLiteral("function TestDefault(a: Integer; b: Integer = 7): Integer"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             return Variant(args[0].toInt() * 100 + args[1].toInt());
                         });
        script.AddMethod(QStringLiteral("function TestTwice: Integer"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) { return Variant(1); });
        script.AddMethod(QStringLiteral("function TestTwice: Integer"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) { return Variant(2); });
        script.AddMethod(QStringLiteral("procedure TestRaise(msg: String)"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) -> Variant {
                             throw ScriptError(args[0].toString());
                         });
        script.AddMethod(QStringLiteral("function TestCount: Integer"),
                         [&](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) { return Variant(++counter); });
        script.SyntaxType = languageOf(path);
        return true;
    };

    QStringList problems;
    for (int run = 1; run <= expected.runs && problems.isEmpty(); ++run) {
        if (!prepare()) {
            std::fprintf(stderr, "the host could not prepare the run\n");
            return 2;
        }
        TfsScript& script = host.program();
        bool compiled = false;
        try {
            compiled = host.Host_Compile();
        } catch (const ScriptError& e) {
            script.ErrorMsg = e.message();
        }
        if (!compiled) {
            const QString got = script.ErrorPos + QLatin1Char(' ') + script.ErrorMsg;
            if (!expected.hasCompileError)
                problems << QStringLiteral("unexpected compile error: ") + got;
            else if (got.trimmed() != expected.compileError)
                problems << QStringLiteral("compile error: expected [%1], got [%2]").arg(expected.compileError, got.trimmed());
            break;
        }
        if (expected.hasCompileError) {
            problems << QStringLiteral("expected compile error [%1], but it compiled").arg(expected.compileError);
            break;
        }
        if (expected.checkWarnings && run == 1) {
            QStringList warnings;
            for (const TfsWarning& w : script.Warnings)
                warnings << placeText(w.Unit, w.Pos) + QLatin1Char(' ') + w.Msg;
            if (warnings != expected.warnings)
                problems << QStringLiteral("warnings: expected [%1], got [%2]")
                                .arg(expected.warnings.join(QStringLiteral("] [")), warnings.join(QStringLiteral("] [")));
        }
        QString runtimeError;
        bool failed = false;
        try {
            host.Host_Execute();
        } catch (const ScriptError& e) {
            failed = true;
            runtimeError = e.message();
        }
        if (failed && !expected.hasRuntimeError)
            problems << QStringLiteral("unexpected runtime error: ") + runtimeError;
        else if (failed && runtimeError != expected.runtimeError)
            problems << QStringLiteral("runtime error: expected [%1], got [%2]").arg(expected.runtimeError, runtimeError);
        else if (failed && !expected.runtimePlace.isEmpty() &&
                 placeText(script.RunErrorUnit, script.RunErrorPos) != expected.runtimePlace)
            problems << QStringLiteral("runtime error place: expected [%1], got [%2]")
                            .arg(expected.runtimePlace, placeText(script.RunErrorUnit, script.RunErrorPos));
        else if (!failed && expected.hasRuntimeError && run == expected.runs)
            problems << QStringLiteral("expected runtime error [%1], but the script ended").arg(expected.runtimeError);
        if (failed)
            break;
    }
    std::fflush(shown.get());
    if (printed != expected.output) {
        problems << QStringLiteral("output differs");
        const qsizetype n = std::max(printed.size(), expected.output.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QString e = i < expected.output.size() ? expected.output[i] : QStringLiteral("<none>");
            const QString g = i < printed.size() ? printed[i] : QStringLiteral("<none>");
            problems << QStringLiteral("  %1 %2: expected [%3] got [%4]").arg(e == g ? QStringLiteral(" ") : QStringLiteral("*")).arg(i + 1).arg(e, g);
        }
    }
    QTextStream err(stderr);
    for (const QString& p : problems)
        err << p << '\n';
    if (problems.isEmpty())
        QTextStream(stdout) << "ok " << path << '\n';
    return problems.isEmpty() ? 0 : 1;
}
