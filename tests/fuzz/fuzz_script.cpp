// Fuzz target: compiling and running scripts. The first byte picks the language, the rest is the script
// (UTF-8), run against the engine's built-in library with a budget of statements and loop passes: once it
// is spent, every statement and loop pass raises, so any run ends. Scripts that name files or streams are
// compiled but not run (the fuzzer must not write files by chance). Compile errors, run-time errors and
// "Stack overflow" are expected results; a crash, hang or sanitizer report is a finding.
#include "engine/exec.h"
#include "engine/script.h"
#include "engine/script_error.h"
#include "engine/sys_functions.h"
#include "fuzz_common.h"
#include "platform/format_settings.h"
#include "platform/headless_ui.h"

#include <cstdio>

using namespace ormivex;

namespace {

int stepsLeft = 0;

void spendStep()
{
    if (--stepsLeft < 0)
        throw ScriptError(QStringLiteral("Step budget spent"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool init = [] {
        setFormatSettings(defaultFormatSettings());
        // Dialogs read no answer and print nothing.
        static HeadlessUi quiet(std::fopen("/dev/null", "r"), std::fopen("/dev/null", "w"));
        setUiServices(&quiet);
        fsRegisterBuiltinModules();
        (void)fsGlobalUnit();
        return true;
    }();
    (void)init;
    if (size == 0 || size > 20000)
        return 0;
    static const char* const languages[] = {"PascalScript", "C++Script", "JScript", "BasicScript"};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TfsScript script;
    script.SetParent(fsGlobalUnit());
    script.SyntaxType = QString::fromLatin1(languages[data[0] % 4]);
    script.Lines = text.split(u'\n');
    script.OnGetUnit = [](TfsScript*, const QString&, QString& unitText) { unitText = QStringLiteral("var u;"); };
    script.OnRunLine = [](TfsScript*, const QString&, const QString&) { spendStep(); };
    try {
        if (!script.Compile())
            return 0;
        if (text.contains(QLatin1String("file"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("stream"), Qt::CaseInsensitive))
            return 0;
        stepsLeft = 20000;
        fsInterpreter().LoopPassHook = spendStep;
        script.Execute();
    } catch (const std::exception&) {
        // Run-time errors, an unknown "#language", the spent budget.
    }
    fsInterpreter().LoopPassHook = nullptr;
    return 0;
}
