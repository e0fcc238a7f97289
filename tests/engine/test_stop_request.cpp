// Stop requests: a run asked to stop from another thread ends with "Script stopped" at its next statement
// or loop turn, in every language and in loops without a statement; `except` does not catch the stop,
// `finally` parts run, and each request stops once.
#include <gtest/gtest.h>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "platform/format_settings.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ormivex;

namespace {

class StopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFormatSettings(defaultFormatSettings());
        fsRegisterBuiltinModules();
        fsClearStopRequest();
        script.SetParent(fsGlobalUnit());
        // Print records a line; Started also wakes the stopping thread.
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             printed << args[0].toText();
                             return Variant();
                         });
        script.AddMethod(QStringLiteral("procedure Started"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) {
                             started.fetch_add(1);
                             return Variant();
                         });
    }

    // Compiles and runs the text; while it runs, another thread asks it to stop once per Started call
    // (after `stopsAfter` calls of Started, each after a short wait). The run's error text, or "".
    QString runStopped(const QString& language, const QString& text, int stops = 1)
    {
        script.SyntaxType = language;
        script.Lines = text.split(QLatin1Char('\n'));
        if (!script.Compile())
            return script.ErrorPos + QLatin1Char(' ') + script.ErrorMsg;
        started = 0;
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            for (int i = 1; i <= stops && !done; ++i) {
                while (started.load() < i && !done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                fsRequestStop();
            }
        });
        QString error;
        try {
            script.Execute();
        } catch (const ScriptError& e) {
            error = e.message();
        }
        done = true;
        stopper.join();
        return error;
    }

    TfsScript script;
    QStringList printed;
    std::atomic<int> started{0};
};

} // namespace

TEST_F(StopTest, EndlessLoopsStopInEveryLanguage)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"PascalScript", "begin\n  Started;\n  while True do ;\nend."},
        {"PascalScript", "begin\n  Started;\n  repeat until False;\nend."},
        {"PascalScript", "var i: Integer;\nbegin\n  Started;\n  while True do\n    i := i + 1;\nend."},
        {"JScript", "Started();\nwhile (true) {}"},
        {"JScript", "var j;\nStarted();\nfor (j = 0; j < 1; j += 0) {}"},
        {"C++Script", "{\n  Started();\n  while (true) {}\n}"},
        {"BasicScript", "Started\nDo\nLoop While True"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runStopped(QString::fromLatin1(c.language), QString::fromLatin1(c.text)),
                  QStringLiteral("Script stopped"))
            << c.language << ": " << c.text;
    }
}

TEST_F(StopTest, ExceptDoesNotCatchAndFinallyRuns)
{
    const QString text = QStringLiteral("begin\n"
                                        "  try\n"
                                        "    try\n"
                                        "      Started;\n"
                                        "      while True do ;\n"
                                        "    except\n"
                                        "      Print('caught ' + ExceptionMessage);\n"
                                        "    end;\n"
                                        "    Print('after except');\n"
                                        "  finally\n"
                                        "    Print('finally');\n"
                                        "  end;\n"
                                        "  Print('after finally');\n"
                                        "end.");
    EXPECT_EQ(runStopped(QStringLiteral("PascalScript"), text), QStringLiteral("Script stopped"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("finally")});
}

TEST_F(StopTest, EachRequestStopsOnce)
{
    // The first request ends the loop and the finally part runs its own loop; a second request ends that.
    const QString text = QStringLiteral("begin\n"
                                        "  try\n"
                                        "    Started;\n"
                                        "    while True do ;\n"
                                        "  finally\n"
                                        "    Print('finally');\n"
                                        "    Started;\n"
                                        "    while True do ;\n"
                                        "  end;\n"
                                        "end.");
    EXPECT_EQ(runStopped(QStringLiteral("PascalScript"), text, 2), QStringLiteral("Script stopped"));
    EXPECT_EQ(printed, QStringList{QStringLiteral("finally")});
    EXPECT_EQ(started.load(), 2);
}

TEST_F(StopTest, PendingRequestStopsTheNextRunOnlyOnce)
{
    script.Lines = QStringList{QStringLiteral("begin Print('ran'); end.")};
    ASSERT_TRUE(script.Compile());
    fsRequestStop(); // asked before the run starts (a runner's Ctrl+C during the compile)
    try {
        script.Execute();
        ADD_FAILURE() << "the run was not stopped";
    } catch (const ScriptStopped& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Script stopped"));
    }
    EXPECT_TRUE(printed.isEmpty());
    script.Execute();
    EXPECT_EQ(printed, QStringList{QStringLiteral("ran")});
}

// A stop asked while a return's value is made (here by the host function the value calls) ends the run at
// that return: the caller goes no further, and a finally part around the return still runs.
TEST_F(StopTest, StopAskedWhileReturnValueIsMadeEndsTheRunThere)
{
    script.AddMethod(QStringLiteral("function StopHere: Integer"),
                     [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) {
                         fsRequestStop();
                         return Variant(1);
                     });
    const struct {
        const char* language;
        const char* text;
        const char* printed; // `|` between the lines
    } cases[] = {
        {"JScript", "function f() {\n  return StopHere() + 1;\n}\nPrint(\"a\");\nPrint(f());\nPrint(\"b\");", "a"},
        {"JScript",
         "function g() {\n  try {\n    return StopHere();\n  } finally {\n    Print(\"fin\");\n  }\n}\n"
         "Print(\"a\");\nPrint(g());\nPrint(\"b\");",
         "a|fin"},
        {"C++Script", "int h()\n{\n  return StopHere() + 1;\n}\n{\n  Print(\"a\");\n  Print(h());\n  Print(\"b\");\n}",
         "a"},
        {"BasicScript", "Function K()\n  Return StopHere() + 1\nEnd Function\nPrint(\"a\")\nPrint(K())\nPrint(\"b\")", "a"},
    };
    for (const auto& c : cases) {
        printed.clear();
        EXPECT_EQ(runStopped(QString::fromLatin1(c.language), QString::fromLatin1(c.text), 0),
                  QStringLiteral("Script stopped"))
            << c.language << ": " << c.text;
        EXPECT_EQ(printed.join(u'|').toStdString(), std::string(c.printed)) << c.language << ": " << c.text;
    }
}
