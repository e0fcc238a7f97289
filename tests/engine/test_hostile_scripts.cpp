// Scripts shaped to exhaust the native stack: long operator chains, deep recursion with large bodies, on
// the main thread and on a thread with a small stack. Each must end in a compile or script error, never
// in a crash.
#include <gtest/gtest.h>

#include <pthread.h>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "platform/format_settings.h"

using namespace ormivex;

namespace {

struct Outcome {
    QString error; // "pos message" for a compile error, the message for a run-time error, else ""
    QStringList printed;
};

Outcome runScript(const QString& language, const QString& text)
{
    setFormatSettings(defaultFormatSettings());
    fsRegisterBuiltinModules();
    TfsScript script;
    script.SetParent(fsGlobalUnit());
    Outcome out;
    script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                     [&out](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                         out.printed << args[0].toText();
                         return Variant();
                     });
    script.SyntaxType = language;
    script.Lines = text.split(QLatin1Char('\n'));
    if (!script.Compile()) {
        out.error = script.ErrorPos + QLatin1Char(' ') + script.ErrorMsg;
        return out;
    }
    try {
        script.Execute();
    } catch (const ScriptError& e) {
        out.error = e.message();
    }
    return out;
}

// Runs the script on a thread whose whole stack is `stackBytes`.
Outcome runOnSmallStack(const QString& language, const QString& text, size_t stackBytes)
{
    struct Job {
        QString language, text;
        Outcome out;
    } job{language, text, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            j->out = runScript(j->language, j->text);
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(rc, 0);
    if (rc == 0)
        pthread_join(thread, nullptr);
    return job.out;
}

QString chain(const QString& operand, const QString& op, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << operand;
    return items.join(op);
}

} // namespace

TEST(HostileScripts, LongOperatorChainsBuildWithoutRecursionAndAreBounded)
{
    // A chain the builder accepts runs to its value; a far longer one is a clean compile error.
    Outcome ok = runScript(QStringLiteral("PascalScript"), QStringLiteral("var x: Integer;\nbegin\n  x := ")
                                                               + chain(QStringLiteral("1"), QStringLiteral("+"), 3000)
                                                               + QStringLiteral(";\n  Print(x);\nend."));
    EXPECT_EQ(ok.error, QString());
    EXPECT_EQ(ok.printed, QStringList{QStringLiteral("3000")});

    const struct {
        const char* language;
        QString text;
    } tooLong[] = {
        {"PascalScript", QStringLiteral("var x: Integer;\nbegin\n  x := ")
                             + chain(QStringLiteral("1"), QStringLiteral("+"), 30000) + QStringLiteral(";\nend.")},
        {"JScript", QStringLiteral("var s = ") + chain(QStringLiteral("\"a\""), QStringLiteral(" + "), 40000)
                        + QStringLiteral(";\n")},
        {"C++Script", QStringLiteral("{ int x = 0; if (") + chain(QStringLiteral("x"), QStringLiteral(" - "), 20000)
                          + QStringLiteral(" < 0) x = 1; }\n")},
        {"BasicScript", QStringLiteral("dim x\nx = ") + chain(QStringLiteral("2"), QStringLiteral(" * "), 25000)
                            + QStringLiteral("\n")},
    };
    for (const auto& c : tooLong) {
        const Outcome o = runScript(QString::fromLatin1(c.language), c.text);
        EXPECT_TRUE(o.error.endsWith(QStringLiteral(" Expression too complex")))
            << c.language << ": " << o.error.toStdString();
    }
}

TEST(HostileScripts, RecursionStopsByTheStackItUses)
{
    // Each activation evaluates a 40-term expression with a call at its end: far fewer than the call limit
    // fit into a small stack, and the guard still stops it with the script error.
    const QString body = chain(QStringLiteral("n"), QStringLiteral(" + "), 39);
    const QString pascal = QStringLiteral("function F(n: Integer): Integer;\nbegin\n  Result := ") + body
                           + QStringLiteral(" + F(n + 1);\nend;\nbegin\n  F(0);\nend.");
    EXPECT_EQ(runScript(QStringLiteral("PascalScript"), pascal).error, QStringLiteral("Stack overflow"));
    for (size_t stack : {size_t(1) << 20, size_t(2) << 20})
        EXPECT_EQ(runOnSmallStack(QStringLiteral("PascalScript"), pascal, stack).error,
                  QStringLiteral("Stack overflow"))
            << stack;

    // Recursion through arguments nests expression evaluation between the calls.
    const QString js = QStringLiteral("function g(n) { return ") + chain(QStringLiteral("n"), QStringLiteral(" * "), 20)
                       + QStringLiteral(" + g(g(n + 1) + 1); }\ng(0);\n");
    EXPECT_EQ(runOnSmallStack(QStringLiteral("JScript"), js, size_t(1) << 20).error, QStringLiteral("Stack overflow"));

    // A recursion that ends in time still runs on the small stack.
    const QString shallow = QStringLiteral(
        "function F(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0 else Result := 1 + F(n - 1);\n"
        "end;\nbegin\n  Print(F(50));\nend.");
    const Outcome o = runOnSmallStack(QStringLiteral("PascalScript"), shallow, size_t(1) << 20);
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.printed, QStringList{QStringLiteral("50")});
}

// Generated scripts nest thousands of levels deep: they parse, build and run without deep native
// recursion, also on a thread with a small stack; nesting past the parser's bound is a compile error at
// a place, never a crash.
TEST(HostileScripts, ThousandsOfNestedLevelsCompileAndRun)
{
    const int levels = 5000;
    QString pascalElseIf =
        QStringLiteral("var x: Integer;\nbegin\n  x := %1;\n  if x = 0 then Print(0)\n").arg(levels - 1);
    QString jsElseIf = QStringLiteral("var x = %1;\nif (x == 0) Print(0);\n").arg(levels - 1);
    QString basicElseIf = QStringLiteral("dim x\nx = %1\nif x = 0 then\nPrint(0)\n").arg(levels - 1);
    for (int i = 1; i < levels; ++i) {
        pascalElseIf += QStringLiteral("  else if x = %1 then Print(%1)\n").arg(i);
        jsElseIf += QStringLiteral("else if (x == %1) Print(%1);\n").arg(i);
        basicElseIf += QStringLiteral("elseif x = %1 then\nPrint(%1)\n").arg(i);
    }
    pascalElseIf += QStringLiteral(";\nend.");
    basicElseIf += QStringLiteral("end if\n");
    const QString last = QString::number(levels - 1);
    const struct {
        const char* language;
        QString text;
        QString printed;
    } cases[] = {
        {"PascalScript", pascalElseIf, last},
        {"JScript", jsElseIf, last},
        {"BasicScript", basicElseIf, last},
        {"PascalScript",
         QStringLiteral("begin\n  Print(") + QString(levels, u'(') + QStringLiteral("7") + QString(levels, u')')
             + QStringLiteral(");\nend."),
         QStringLiteral("7")},
        {"C++Script",
         QStringLiteral("{ int x = ") + QString(levels, u'(') + QStringLiteral("3") + QString(levels, u')')
             + QStringLiteral(" * 2; Print(x); }\n"),
         QStringLiteral("6")},
        {"PascalScript",
         QStringLiteral("begin\n") + chain(QStringLiteral("begin"), QStringLiteral(" "), levels)
             + QStringLiteral(" Print(5) ") + chain(QStringLiteral("end"), QStringLiteral("; "), levels)
             + QStringLiteral(";\nend."),
         QStringLiteral("5")},
        {"C++Script", QString(levels, u'{') + QStringLiteral(" Print(4); ") + QString(levels, u'}') + u'\n',
         QStringLiteral("4")},
    };
    for (const auto& c : cases) {
        const Outcome o = runScript(QString::fromLatin1(c.language), c.text);
        EXPECT_EQ(o.error, QString()) << c.language;
        EXPECT_EQ(o.printed, QStringList{c.printed}) << c.language;
        const Outcome small = runOnSmallStack(QString::fromLatin1(c.language), c.text, size_t(1) << 20);
        EXPECT_TRUE(small.error.isEmpty() || small.error.endsWith(QStringLiteral(" Nesting too deep")))
            << c.language << ": " << small.error.toStdString();
    }

    // Far beyond the bound: the parser stops at the place where it gave up.
    const struct {
        const char* language;
        QString text;
    } hostile[] = {
        {"PascalScript", QStringLiteral("begin\n  x := ") + QString(300000, u'(') + QStringLiteral("1;\nend.")},
        {"C++Script", QStringLiteral("\n") + QString(300000, u'{')},
        {"PascalScript", QStringLiteral("begin\n") + chain(QStringLiteral("if x then"), QStringLiteral(" "), 100000)
                             + QStringLiteral(" x := 1;\nend.")},
    };
    for (const auto& c : hostile) {
        const Outcome o = runScript(QString::fromLatin1(c.language), c.text);
        EXPECT_TRUE(o.error.startsWith(QStringLiteral("2:")) && o.error.endsWith(QStringLiteral(" Nesting too deep")))
            << c.language << ": " << o.error.left(80).toStdString();
    }
}
