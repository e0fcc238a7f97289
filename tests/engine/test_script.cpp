// The program model and its registration interface, driven through real scripts: item lookup rules,
// Variables, host methods, published and indexed properties, components, events through bridges,
// automation objects, run-line notification, value hooks and Clear.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "platform/format_settings.h"
#include "value_rule_cases.h"

using namespace ormivex;

namespace {

class TTestButton : public TComponent {
public:
    using TComponent::TComponent;
    QString className() const override { return QStringLiteral("TTestButton"); }
    QString caption;
    bool enabled = true;
    std::function<void()> onClick;
};

class TTestForm : public TComponent {
public:
    using TComponent::TComponent;
    QString className() const override { return QStringLiteral("TTestForm"); }
    QString registrationAncestor() const override { return QStringLiteral("TForm"); }
};

// A small automation object: property Value, method Add(a, b), anything else fails.
class TTestAuto : public TfsAutomationObject {
public:
    Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) override
    {
        if (name.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0) {
            if (kind == TfsInvokeKind::PropertyPut)
                value = args.back();
            return value;
        }
        if (name.compare(QLatin1String("Add"), Qt::CaseInsensitive) == 0 && args.size() == 2)
            return varAdd(args[0], args[1]);
        if (name.compare(QLatin1String("Cell"), Qt::CaseInsensitive) == 0 && args.size() == 2)
            return varMul(args[0], args[1]);
        throw oleError(0x80020006u, name, QStringLiteral("Unknown name."), QStringLiteral("TestAuto"));
    }
    Variant value;
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFormatSettings(defaultFormatSettings());
        fsRegisterBuiltinModules();
        script.SetParent(fsGlobalUnit());
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             printed << args[0].toText();
                             return Variant();
                         });
    }

    // Compiles and runs; returns the compile error ("pos message") or the run-time error, else "".
    QString run(const QString& language, const QString& text)
    {
        script.SyntaxType = language;
        script.Lines = text.split(QLatin1Char('\n'));
        if (!script.Compile())
            return script.ErrorPos + QLatin1Char(' ') + script.ErrorMsg;
        try {
            script.Execute();
        } catch (const ScriptError& e) {
            return e.message();
        }
        return QString();
    }

    TfsScript script;
    QStringList printed;

    // A unit between the script and the global one with one printing procedure, for tests that clear the
    // script between cases (which drops methods added to the script itself); it puts the script back under
    // the global unit when it goes.
    class PrintingUnit : public TfsScript {
    public:
        enum Shown { Text, Describe }; // the value's text, or its kind and text
        PrintingUnit(ScriptTest& test, const char* declaration, Shown shown) : test_(test)
        {
            SetParent(fsGlobalUnit());
            test.script.SetParent(this);
            AddMethod(QString::fromLatin1(declaration),
                      [&test, shown](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                          test.printed << (shown == Describe ? describe([&] { return args[0]; }) : args[0].toText());
                          return Variant();
                      });
        }
        ~PrintingUnit() override
        {
            test_.script.Clear();
            test_.script.SetParent(fsGlobalUnit());
        }

    private:
        ScriptTest& test_;
    };
};

} // namespace

TEST_F(ScriptTest, ItemLookupRulesAndVariables)
{
    script.AddVariable(QStringLiteral("Limit"), QStringLiteral("Integer"), Variant(5));
    script.AddVariable(QStringLiteral("Limit"), QStringLiteral("Integer"), Variant(9));
    script.AddConst(QStringLiteral("Greeting"), QStringLiteral("String"), Variant(QStringLiteral("hi")));
    script.AddEnum(QStringLiteral("TColorKind"), QStringLiteral("ckRed, ckGreen, ckBlue"));
    script.AddEnumSet(QStringLiteral("TFlags"), QStringLiteral("fA, fB, fC"));
    EXPECT_EQ(script.variable(QStringLiteral("limit")).toInt(), 5);
    EXPECT_TRUE(script.variable(QStringLiteral("Nowhere")).isNull());

    TfsScript child;
    child.SetParent(&script);
    child.setVariable(QStringLiteral("Fresh"), Variant(3));
    EXPECT_NE(child.Find(QStringLiteral("Fresh")), nullptr);
    EXPECT_EQ(script.Find(QStringLiteral("Fresh")), nullptr);
    child.setVariable(QStringLiteral("Limit"), Variant(7));
    EXPECT_EQ(script.variable(QStringLiteral("Limit")).toInt(), 7);

    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("begin Print(Limit); Print(Greeting); Print(ckBlue); Print(fC); Limit := 11; end.")),
              QString());
    EXPECT_EQ(printed, QStringList({"7", "hi", "2", "4"}));
    EXPECT_EQ(script.variable(QStringLiteral("Limit")).toInt(), 11);
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("begin Greeting := 'x'; end.")),
              QStringLiteral("1:15 Left side cannot be assigned to"));
}

// Items() lists the program's items by upper-case name, the newest first among equal names, however
// additions and reads alternate.
TEST(ScriptItems, InNameOrderNewestFirst)
{
    TfsScript s(nullptr);
    auto add = [&s](const char* name, int tag) {
        auto* v = new TfsVariable(QString::fromUtf8(name), fvtInt, QStringLiteral("Integer"));
        v->Store(Variant(tag));
        s.Add(v);
    };
    auto listed = [&s] {
        QStringList names;
        for (int i = 0; i < s.Count(); ++i)
            names << s.Items(i)->Name() + u':' + QString::number(s.Items(i)->Value.toInt());
        return names.join(u' ');
    };
    add("b", 1);
    add("A", 2);
    add("B", 3);
    EXPECT_EQ(listed(), QStringLiteral("A:2 B:3 b:1"));
    add("a", 4);
    add("c", 5);
    add("a", 6);
    EXPECT_EQ(listed(), QStringLiteral("a:6 a:4 A:2 B:3 b:1 c:5"));
    add("Я", 7);
    add("b", 8);
    EXPECT_EQ(listed(), QStringLiteral("a:6 a:4 A:2 b:8 B:3 b:1 c:5 Я:7"));
    EXPECT_EQ(s.Find(QStringLiteral("B"))->Value.toInt(), 8);
}

TEST_F(ScriptTest, DeclarationStringsGiveParametersAndDefaults)
{
    TfsMethodHelper* m = script.AddMethod(
        QStringLiteral("function Pick(var a, b: Integer = 3; const s: String = 'q'; f: Extended = -1.5; z: Boolean = "
                       "True): String"),
        [](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) { return Variant(name); });
    ASSERT_EQ(m->Count(), 5);
    EXPECT_EQ(m->Name(), QStringLiteral("Pick"));
    EXPECT_EQ(m->Typ, fvtString);
    EXPECT_TRUE(m->Params(0)->IsVarParam);
    EXPECT_FALSE(m->Params(0)->IsOptional);
    EXPECT_TRUE(m->Params(1)->IsVarParam);
    EXPECT_TRUE(m->Params(1)->IsOptional);
    EXPECT_EQ(m->Params(1)->DefValue.toInt(), 3);
    EXPECT_EQ(m->Params(2)->DefValue.toString(), QStringLiteral("q"));
    EXPECT_FALSE(m->Params(2)->IsVarParam);
    EXPECT_DOUBLE_EQ(m->Params(3)->DefValue.toDouble(), -1.5);
    EXPECT_TRUE(m->Params(4)->DefValue.toBool());
    EXPECT_EQ(m->Params(3)->Typ, fvtFloat);
    TfsMethodHelper* list =
        script.AddMethod(QStringLiteral("function Join(Items: array of String; Sep: String = ','): String"),
                         [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             QStringList parts;
                             for (const Variant& v : args[0].toList())
                                 parts << v.toString();
                             return Variant(parts.join(args[1].toString()));
                         });
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Params(0)->Typ, fvtArray);
    script.AddMethod(QString::fromUtf8("function Текст_Длина(s: String): Integer"),
                     [](TObject*, TfsClassVariable*, const QString& name, TfsCallArgs args) {
                         return Variant(int(args[0].toString().size()));
                     });
    EXPECT_EQ(
        run(QStringLiteral("PascalScript"),
            QString::fromUtf8(
                "var i: Integer; begin Print(Pick(i)); Print(Join(['a', 'b'])); Print(текст_длина('abc')); end.")),
        QString());
    EXPECT_EQ(printed, QStringList({"PICK", "a,b", "3"}));
}

TEST_F(ScriptTest, ClassesWithPublishedIndexedPropertiesAndComponents)
{
    TfsClassVariable* cls = script.AddClass(
        QStringLiteral("TTestButton"), QStringLiteral("TComponent"),
        {{QStringLiteral("Caption"), fvtString, QString(),
          [](TObject* o) { return Variant(static_cast<TTestButton*>(o)->caption); },
          [](TObject* o, const Variant& v) { static_cast<TTestButton*>(o)->caption = v.toString(); }},
         {QStringLiteral("Enabled"), fvtBool, QString(),
          [](TObject* o) { return Variant(static_cast<TTestButton*>(o)->enabled ? 1 : 0); },
          [](TObject* o, const Variant& v) { static_cast<TTestButton*>(o)->enabled = v.toInt() == 1; }}});
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(script.AddClass(QStringLiteral("TTestButton"), QString()), nullptr);
    cls->AddDefaultProperty(QStringLiteral("Letters"), QStringLiteral("Integer"), QStringLiteral("String"),
                            [](TObject* o, TfsClassVariable*, const QString& name, TfsCallArgs args) -> Variant {
                                auto* b = static_cast<TTestButton*>(o);
                                const int i = args[0].toInt();
                                if (name == QLatin1String("LETTERS.SET")) {
                                    b->caption[i] = args[1].toString()[0];
                                    return Variant();
                                }
                                return Variant(QString(b->caption[i]));
                            });

    TTestForm form;
    form.setName(QStringLiteral("Form1"));
    auto* button = new TTestButton(&form);
    button->setName(QStringLiteral("Button1"));
    script.AddForm(&form);
    const QString err =
        run(QStringLiteral("PascalScript"), QStringLiteral("begin\n"
                                                           "  Form1.Button1.Caption := 'Ok';\n"
                                                           "  Print(Form1.Button1.Caption);\n"
                                                           "  Form1.Button1.Caption := Form1.Button1.Caption + '!';\n"
                                                           "  Form1.Button1.Enabled := False;\n"
                                                           "  Print(Form1.Button1.Enabled);\n"
                                                           "  Form1.Button1[0] := 'o';\n"
                                                           "  Print(Form1.Button1.Letters[2]);\n"
                                                           "  Form1.Button1.Caption[3] := '?';\n"
                                                           "end."));
    EXPECT_EQ(err, QString());
    EXPECT_EQ(printed, QStringList({"Ok", "False", "!"}));
    EXPECT_EQ(button->caption, QStringLiteral("ok?"));
    EXPECT_FALSE(button->enabled);
    delete button;
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("begin Print(Form1.Button1.Caption); end.")),
              QStringLiteral("Access violation: the object has been freed"));
}

TEST_F(ScriptTest, EventsRunScriptProceduresThroughBridges)
{
    TfsClassVariable* cls = script.AddClass(QStringLiteral("TTestButton"), QStringLiteral("TComponent"));
    cls->AddEvent(QStringLiteral("OnClick"), [](TObject* instance, TfsCustomEvent* bridge) {
        auto* b = static_cast<TTestButton*>(instance);
        if (!bridge) {
            b->onClick = nullptr;
            return;
        }
        b->onClick = [bridge] {
            Variant args[] = {Variant(bridge->Instance)};
            bridge->CallHandler(args);
        };
    });
    TTestButton button;
    script.AddObject(QStringLiteral("Button1"), &button);
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("var clicks: Integer;\n"
                                                                 "procedure Clicked(Sender: TObject);\n"
                                                                 "begin\n"
                                                                 "  clicks := clicks + 1;\n"
                                                                 "  Print(Sender = Button1);\n"
                                                                 "end;\n"
                                                                 "begin\n"
                                                                 "  Button1.OnClick := @Clicked;\n"
                                                                 "end.")),
              QString());
    ASSERT_TRUE(button.onClick);
    button.onClick();
    button.onClick();
    EXPECT_EQ(script.variable(QStringLiteral("clicks")).toInt(), 2);
    EXPECT_EQ(printed, QStringList({"True", "True"}));

    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("begin Button1.OnClick := 0; end.")), QString());
    EXPECT_FALSE(button.onClick);
    // Clearing the program takes its handlers off objects that outlive it.
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("begin Button1.OnClick := 'Clicked'; end.")),
              QString());
    EXPECT_TRUE(button.onClick);
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("begin Button1.OnClick := 'Print'; end.")),
              QStringLiteral("Event handler must be a procedure"));
    script.Clear();
    EXPECT_FALSE(button.onClick);
}

TEST_F(ScriptTest, AutomationObjectsAreBoundByName)
{
    script.AddMethod(QStringLiteral("function CreateAuto: Variant"),
                     [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) { return Variant(new TTestAuto); });
    const QString err = run(QStringLiteral("JScript"), QStringLiteral("var x = CreateAuto();\n"
                                                                      "x.Value = 5;\n"
                                                                      "Print(x.Value);\n"
                                                                      "Print(x.Add(2, 3));\n"
                                                                      "Print(x.Cell[3, 4]);\n"
                                                                      "x.Nope(1);\n"));
    EXPECT_EQ(printed, QStringList({"5", "5", "12"}));
    EXPECT_EQ(err, QStringLiteral("OLE error 80020006: Nope: Unknown name.\r\nSource        ::  TestAuto"));
}

TEST_F(ScriptTest, RunLineIsCalledBeforeEachStatementInOrder)
{
    QStringList lines;
    script.OnRunLine = [&](TfsScript*, const QString& unit, const QString& pos) { lines << unit + pos; };
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("var i: Integer;\n"
                                                                 "begin\n"
                                                                 "  for i := 1 to 2 do\n"
                                                                 "    Print(i);\n"
                                                                 "  if i = 2 then\n"
                                                                 "    Print('done');\n"
                                                                 "end.")),
              QString());
    EXPECT_EQ(lines, QStringList({"3:3", "4:5", "4:5", "5:3", "6:5"}));
    EXPECT_EQ(script.ExecutableLines.value(QString()), QList<int>({3, 4, 5, 6}));
}

// `return` last in a body, in a last branch, in a loop, in try/finally, in nested blocks and with a failing
// value: the same results, noted lines and error places with or without a line handler, and the same as
// with a statement after each return (`%` stands for that line; it must never run).
TEST_F(ScriptTest, ReturnGivesTheSameResultsLinesAndErrorPlacesWhereverItStands)
{
    const struct {
        const char* language;
        const char* text;
        const char* expected; // printed lines, `|` between them; then "!error@pos" if the run fails
        const char* lines;    // the noted places, ` ` between them
    } cases[] = {
        {"JScript", "function f(x) {\n  var y = x + 1;\n  return y * 2;\n%\n}\nPrint(f(1));", "4", "6:1 2:9 3:3 3:3"},
        {"JScript", "function f(x) {\n  if (x > 0) {\n    return 1;\n%\n  } else {\n    return 2;\n%\n  }\n}\nPrint(f(1));\nPrint(f(-1));",
         "1|2", "10:1 2:3 3:5 3:5 11:1 2:3 6:5 6:5"},
        {"JScript",
         "function f(n) {\n  for (var i = 0; i < 10; i++) {\n    if (i == n) {\n      return i * 10;\n%\n    }\n  }\n  return -1;\n}\n"
         "Print(f(2));\nPrint(f(20));",
         "20|-1",
         "10:1 2:3 2:14 3:5 2:27 3:5 2:27 3:5 4:7 4:7 11:1 2:3 2:14 3:5 2:27 3:5 2:27 3:5 2:27 3:5 2:27 3:5 2:27 3:5 "
         "2:27 3:5 2:27 3:5 2:27 3:5 2:27 3:5 2:27 8:3 8:3"},
        {"JScript", "function f(x) {\n  return StrToInt(x);\n%\n}\nPrint(f(\"7\"));\nPrint(f(\"z\"));", "7!\"z\" is an invalid integer@2:3", "5:1 2:3 2:3 6:1 2:3"},
        {"C++Script", "int f(int x)\n{\n  try {\n    return x + 1;\n%\n  } finally {\n    Print(\"fin\");\n  }\n}\n{\n  Print(f(1));\n}",
         "fin|2", "11:3 3:3 4:5 4:5 7:5"},
        {"C++Script", "int f(int x)\n{\n  {\n    {\n      return x * 3;\n%\n    }\n  }\n}\n{\n  Print(f(2));\n}", "6", "11:3 5:7 5:7"},
        {"BasicScript", "Function F(x)\n  If x > 0 Then\n    Return x\n%\n  Else\n    Return -x\n%\n  End If\nEnd Function\nPrint(F(-5))\nPrint(F(3))",
         "5|3", "10:1 2:3 6:5 6:5 11:1 2:3 3:5 3:5"},
        {"BasicScript",
         "Function F(n)\n  Dim i\n  For i = 1 To 10\n    If i = n Then\n      Return i\n%\n    End If\n  Next\n  Return 0\nEnd Function\nPrint(F(4))",
         "4", "11:1 3:3 4:5 4:5 4:5 4:5 5:7 5:7"},
    };
    // Print lives in a parent program, so clearing the script between runs keeps it.
    PrintingUnit unit(*this, "procedure Print(v: Variant)", PrintingUnit::Text);
    const auto outcome = [&](const char* language, const QString& text, bool noting, QStringList* lines) {
        script.Clear();
        printed.clear();
        script.OnRunLine = nullptr;
        if (noting)
            script.OnRunLine = [lines](TfsScript*, const QString&, const QString& pos) { *lines << pos; };
        const QString err = run(QString::fromLatin1(language), text);
        QString result = printed.join(u'|');
        if (!err.isEmpty())
            result += QLatin1Char('!') + err + QLatin1Char('@') + script.RunErrorPos;
        return result;
    };
    for (const auto& c : cases) {
        const QString dead = QString::fromLatin1(c.language) == QLatin1String("BasicScript")
                                 ? QStringLiteral("Print(\"dead\")")
                                 : QStringLiteral("Print(\"dead\");");
        const QString plain = QString::fromLatin1(c.text).replace(QLatin1Char('%'), QString());
        const QString withDead = QString::fromLatin1(c.text).replace(QLatin1Char('%'), dead);
        QStringList lines, linesDead;
        const QString quiet = outcome(c.language, plain, false, nullptr);
        EXPECT_EQ(quiet.toStdString(), std::string(c.expected)) << c.language << ": " << c.text;
        EXPECT_EQ(outcome(c.language, plain, true, &lines), quiet) << c.language << ": " << c.text;
        EXPECT_EQ(outcome(c.language, withDead, true, &linesDead), quiet) << c.language << ": " << c.text;
        EXPECT_EQ(lines.join(u' ').toStdString(), std::string(c.lines)) << c.language << ": " << c.text;
        EXPECT_EQ(linesDead, lines) << c.language << ": " << c.text;
    }
}

// The in-place paths of `x := x + 1`, `a[i] := x` and `y := a[i]` give way to a line handler: it runs
// first and what it changes is what the statement reads.
TEST_F(ScriptTest, RunLineComesBeforeStepsAndElementAssignmentsRead)
{
    QStringList lines;
    script.OnRunLine = [&](TfsScript*, const QString&, const QString& pos) {
        lines << pos;
        if (pos == QLatin1String("6:3"))
            script.setVariable(QStringLiteral("x"), Variant(10));
        else if (pos == QLatin1String("7:3"))
            script.setVariable(QStringLiteral("i"), Variant(2));
        else if (pos == QLatin1String("8:3"))
            script.setVariable(QStringLiteral("i"), Variant(3));
    };
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("var a: array[1..3] of Integer;\n"
                                                                 "  i, x, y: Integer;\n"
                                                                 "begin\n"
                                                                 "  i := 1; a[3] := 7;\n"
                                                                 "  x := 0;\n"
                                                                 "  x := x + 1;\n"
                                                                 "  a[i] := x;\n"
                                                                 "  y := a[i];\n"
                                                                 "  Print(IntToStr(x) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(y));\n"
                                                                 "end.")),
              QString());
    EXPECT_EQ(printed, QStringList({"11 11 7"}));
    EXPECT_EQ(lines, QStringList({"4:3", "4:11", "5:3", "6:3", "7:3", "8:3", "9:3"}));
}

TEST_F(ScriptTest, ValueHookReplacesReadsAndClearKeepsModuleItems)
{
    fsRegisterModule(QStringLiteral("test module"), [](TfsScript* p) {
        p->AddConst(QStringLiteral("ModuleConst"), QStringLiteral("Integer"), Variant(77));
        return std::make_unique<TfsRTTIModule>(p);
    });
    script.OnGetVarValue = [](const QString& name, TfsVarType, const Variant& old) {
        return name == QLatin1String("Hooked") ? Variant(QStringLiteral("from hook")) : Variant::null();
    };
    script.AddVariable(QStringLiteral("Hooked"), QStringLiteral("String"), Variant(QStringLiteral("stored")));
    script.AddVariable(QStringLiteral("Plain"), QStringLiteral("String"), Variant(QStringLiteral("stored")));
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("begin Print(Hooked); Print(Plain); Print(ModuleConst); end.")),
              QString());
    EXPECT_EQ(printed, QStringList({"from hook", "stored", "77"}));

    script.Clear();
    EXPECT_EQ(script.Find(QStringLiteral("Hooked")), nullptr);
    EXPECT_EQ(script.Find(QStringLiteral("Print")), nullptr);
    EXPECT_NE(fsGlobalUnit()->Find(QStringLiteral("ModuleConst")), nullptr);
    fsGlobalUnit()->Clear();
    EXPECT_NE(fsGlobalUnit()->Find(QStringLiteral("ModuleConst")), nullptr);
    EXPECT_NE(fsGlobalUnit()->Find(QStringLiteral("IntToStr")), nullptr);
}

// Registration put off until the first read (as the global program's modules are): what it adds is there
// for the first lookup, listing or lookup through a child, it runs once, and lookups made while it runs
// see what it has added so far.
TEST(ScriptDeferredSetup, RunsOnceBeforeTheFirstRead)
{
    for (int firstRead = 0; firstRead < 3; ++firstRead) {
        TfsScript program;
        int runs = 0;
        bool sawFirst = false;
        program.SetDeferredSetup([&](TfsScript& p) {
            ++runs;
            p.AddConst(QStringLiteral("First"), QStringLiteral("Integer"), Variant(1));
            sawFirst = p.Find(QStringLiteral("first")) != nullptr;
            p.AddConst(QStringLiteral("Second"), QStringLiteral("Integer"), Variant(2));
        });
        TfsScript child;
        child.SetParent(&program);
        EXPECT_EQ(runs, 0);
        switch (firstRead) {
        case 0: EXPECT_NE(program.Find(QStringLiteral("second")), nullptr); break;
        case 1: EXPECT_EQ(program.Count(), 2); break;
        default: EXPECT_EQ(child.variable(QStringLiteral("SECOND")).toInt(), 2); break;
        }
        EXPECT_EQ(program.Count(), 2);
        EXPECT_NE(program.Find(QStringLiteral("First")), nullptr);
        EXPECT_EQ(runs, 1) << firstRead;
        EXPECT_TRUE(sawFirst) << firstRead;
    }
}

TEST_F(ScriptTest, CompilingAgainWithoutClearRedeclares)
{
    const QString text = QStringLiteral("var x: Integer;\nbegin\nend.");
    EXPECT_EQ(run(QStringLiteral("PascalScript"), text), QString());
    EXPECT_EQ(run(QStringLiteral("PascalScript"), text), QStringLiteral("1:6 Identifier redeclared: 'x'"));
    script.Clear();
    EXPECT_EQ(run(QStringLiteral("PascalScript"), text), QString());
}

// A procedure's parameters and Result are declared before its local program exists; names clash as
// they do among the body's own declarations, and calls made before the body is built see them.
TEST_F(ScriptTest, ParametersAndResultClashLikeLocalNames)
{
    struct Case {
        const char* text;
        const char* expected;
        const char* printed;
    } cases[] = {
        {"function F1(a: Integer; A: Integer): Integer;\nbegin\nend;\nbegin\nend.", "1:26 Identifier redeclared: 'A'", ""},
        {"function F2(result: Integer): Integer;\nbegin\nend;\nbegin\nend.", "1:19 Identifier redeclared: 'result'", ""},
        {"procedure P3(result: Integer);\nbegin\n  Print(result);\nend;\nbegin\n  P3(4);\nend.", "", "4"},
        {"procedure P4(a: Integer);\nvar a: Integer;\nbegin\nend;\nbegin\nend.", "2:6 Identifier redeclared: 'a'", ""},
        // A parameter's type name is looked up among the parameters before it first.
        {"function F6(Integer: String; y: Integer): Integer;\nbegin\n  Result := y;\nend;\nbegin\nend.",
         "3:13 Incompatible types: 'Integer', 'String'", ""},
        // A's body calls F before F's body (and local program) is built.
        {"procedure A5;\nbegin\n  Print(F5(2, 'x') + F5(3));\nend;\n"
         "function F5(n: Integer; s: String = 'd'): String;\nbegin\n  Result := s + IntToStr(n);\nend;\n"
         "begin\n  A5;\nend.",
         "", "x2d3"},
    };
    for (const Case& c : cases) {
        printed.clear();
        EXPECT_EQ(run(QStringLiteral("PascalScript"), QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
        EXPECT_EQ(printed.join(QString()), QString::fromUtf8(c.printed)) << c.text;
    }
}

// A procedure's local program holds its parameters, locals and Result and finds every other name through
// the program that declared it; statements inside procedures report their lines to the main program.
TEST_F(ScriptTest, ProceduresFindNamesThroughTheDeclaringProgram)
{
    PrintingUnit helpers(*this, "procedure Print(v: Variant)", PrintingUnit::Text);
    struct Case {
        const char* language;
        const char* text;
        const char* printed;
    } cases[] = {
        // A local hides the global of its name; the global keeps its own value.
        {"PascalScript",
         "var x: Integer;\nprocedure P;\nvar x: Integer;\nbegin\n  x := 5;\n  Print(x);\nend;\n"
         "begin\n  x := 1;\n  P;\n  Print(x);\nend.",
         "5|1"},
        // A procedure reads and writes the declaring program's variables and calls its procedures.
        {"PascalScript",
         "var g: Integer;\nfunction Twice(a: Integer): Integer;\nbegin\n  Result := a * 2;\nend;\n"
         "procedure Q(a: Integer);\nbegin\n  g := g + Twice(a);\nend;\n"
         "begin\n  g := 1;\n  Q(2);\n  Q(3);\n  Print(g);\nend.",
         "11"},
        // Each activation of a recursive function keeps its own local across the inner calls.
        {"PascalScript",
         "function F(n: Integer): Integer;\nvar k: Integer;\nbegin\n  k := n * 10;\n"
         "  if n > 0 then F(n - 1);\n  Print(k);\n  Result := k;\nend;\nbegin\n  Print(F(2));\nend.",
         "0|10|20|20"},
        // A member bound at run time inside a function reads the function's parameter.
        {"JScript",
         "function f(a) {\n  var sl = new TStringList;\n  sl.Add(a);\n  sl.Add(a + a);\n  var t = sl.Text;\n"
         "  sl.Free;\n  return t;\n}\n"
         "Print(f(\"x\"));\n",
         "x\r\nxx\r\n"},
    };
    for (const Case& c : cases) {
        script.Clear();
        printed.clear();
        EXPECT_EQ(run(QString::fromLatin1(c.language), QString::fromLatin1(c.text)), QString()) << c.text;
        EXPECT_EQ(printed.join(QLatin1Char('|')), QString::fromLatin1(c.printed)) << c.text;
    }

    // The line handler of the main program sees the statements of its procedures, sent by the main program.
    QStringList lines;
    script.OnRunLine = [&](TfsScript* sender, const QString&, const QString& pos) {
        lines << pos + (sender == &script ? QString() : QStringLiteral("?"));
    };
    script.Clear();
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("procedure P;\nbegin\n  Print(1);\nend;\nbegin\n  P;\nend.")),
              QString());
    EXPECT_EQ(lines, QStringList({"6:3", "3:3"}));
}

TEST_F(ScriptTest, LanguageLineOverridesSyntaxType)
{
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("#language BasicScript\nx = 2\nPrint(x * 3)\n")),
              QString());
    EXPECT_EQ(printed, QStringList({"6"}));
}

TEST_F(ScriptTest, UnitsAreIncludedOnceAndReportTheirErrors)
{
    int requests = 0;
    QString unitText = QStringLiteral(
        "function Twice(x: Integer): Integer;\nbegin\n  Result := x * 2;\nend;\nbegin\n  Print('unit');\nend.");
    script.OnGetUnit = [&](TfsScript*, const QString& name, QString& text) {
        ++requests;
        text = unitText;
    };
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("uses 'lib.pas', 'LIB.pas';\nbegin\n  Print(Twice(4));\nend.")),
              QString());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(printed, QStringList({"unit", "8"}));
    EXPECT_EQ(script.ExecutableLines.keys(), QStringList({"", "LIB.pas"}));
    EXPECT_EQ(script.ExecutableLines.value(QStringLiteral("LIB.pas")), QList<int>({3, 6}));

    script.Clear();
    unitText = QStringLiteral("begin\n  Undefined := 1;\nend.");
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("uses 'bad.pas';\nbegin\nend.")),
              QStringLiteral("2:12 Undeclared identifier: 'Undefined'"));
    EXPECT_EQ(script.ErrorUnit, QStringLiteral("bad.pas"));
}

TEST_F(ScriptTest, UnitsAreLookedForInTheIncludingScriptsFolderFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    QDir(dir.path()).mkpath(QStringLiteral("lib"));
    write(QStringLiteral("outer.pas"), "uses 'lib/inner.pas';\nbegin\n  Print('outer');\nend.");
    write(QStringLiteral("lib/inner.pas"), "uses 'leaf.pas';\nbegin\n  Print('inner');\nend.");
    write(QStringLiteral("lib/leaf.pas"), "begin\n  Print('leaf in lib');\nend.");
    write(QStringLiteral("leaf.pas"), "begin\n  Print('leaf beside the script');\nend.");
    // The process runs elsewhere: only the script's folder can find outer.pas.
    script.ScriptFolder = dir.path();
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("uses 'outer.pas';\nbegin\nend.")), QString());
    EXPECT_EQ(printed, QStringList({"leaf in lib", "inner", "outer"}));
}

// The operator nodes' fast paths and the fused `x := x op y` statements follow the same rules as the
// Variant functions, case for case.
TEST_F(ScriptTest, CompiledOperatorsFollowTheVariantRules)
{
    // The helpers live in a parent program, so clearing the script between cases keeps them.
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    helpers.AddMethod(
        QStringLiteral("function Val(Name: String): Variant"),
        [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) { return val(args[0].toString()); });
    for (const BinCase& c : kBinCases) {
        const QString op = c.op;
        QStringList forms = {QStringLiteral("Describe(a %1 b)"), QStringLiteral("Describe(Val('%2') %1 Val('%3'))")};
        if (op == "+" || op == "-" || op == "*" || op == "/")
            forms << QStringLiteral("a := a %1 b;\n  Describe(a)")
                  << QStringLiteral("a := a %1 Val('%3');\n  Describe(a)");
        for (const QString& form : forms) {
            script.Clear();
            printed.clear();
            const QString text =
                (QStringLiteral("var\n  a, b: Variant;\nbegin\n  a := Val('%2');\n  b := Val('%3');\n  ") + form
                 + QStringLiteral(";\nend."))
                    .arg(op, QString::fromLatin1(c.left), QString::fromLatin1(c.right));
            const QString error = run(QStringLiteral("PascalScript"), text);
            const QString got = error.isEmpty() ? printed.value(0) : QLatin1Char('!') + error;
            EXPECT_EQ(got.toStdString(), std::string(c.expected)) << text.toStdString();
        }
    }
}

// Integer and Extended operands go through the typed entry points; where a value leaves their fast case
// (a result that widens, a zero divisor, a Variant operand holding text, a float overflow) the fallback must
// give what the Variant functions give for the same values.
TEST_F(ScriptTest, TypedOperatorPathsFallBackToTheVariantRules)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    const Variant maxInt(2147483647), minInt(int(INT32_MIN)), one(1), zero(0), five(QStringLiteral("5"));
    const Variant big(1e200);
    // The Integer variable's store converts the result.
    auto asInteger = [](const Variant& v) { return Variant(v.toInt()); };
    struct Case {
        const char* setup; // x, y: Integer; d, e: Extended; s: Variant
        const char* statement;
        std::function<Variant()> expected;
    };
    const std::vector<Case> cases = {
        {"x := 2147483647; y := 1", "v := (x + y) + 0", [&] { return varAdd(varAdd(maxInt, one), zero); }},
        {"x := 2147483647; y := 1", "i := (x + y) - 1", [&] { return asInteger(varSub(varAdd(maxInt, one), one)); }},
        {"x := 2147483647; y := 2", "v := (x * y) * 2", [&] { return varMul(varMul(maxInt, Variant(2)), Variant(2)); }},
        {"x := 2147483647; y := 1", "v := (x - 0) - (0 - x - y - y)",
         [&] { return varSub(maxInt, varSub(varSub(varSub(zero, maxInt), one), one)); }},
        {"x := 2147483647; y := 0", "v := (x + 0) div (y + 0)", [&] { return varIntDiv(maxInt, zero); }},
        {"x := -2147483647 - 1; y := -1", "v := (x + 0) div (y + 0)", [&] { return varIntDiv(minInt, Variant(-1)); }},
        {"x := -2147483647 - 1; y := -1", "v := (x + 0) mod (y + 0)", [&] { return varMod(minInt, Variant(-1)); }},
        {"x := -2147483647 - 1; y := 0", "v := -(x + y)", [&] { return varNeg(minInt); }},
        {"x := 2147483647; y := 1", "b := (x + y) > x",
         [&] { return Variant(varGreater(varAdd(maxInt, one), maxInt)); }},
        {"x := 1; s := '5'", "v := (x + s) + 1", [&] { return varAdd(varAdd(one, five), one); }},
        {"x := 1; s := '5'", "i := x + s", [&] { return asInteger(varAdd(one, five)); }},
        {"x := 1; s := '5'", "b := (x + s) = 6", [&] { return Variant(varEquals(varAdd(one, five), Variant(6))); }},
        {"x := 1; s := 'ab'", "v := (x + s) + 1",
         [&] { return varAdd(varAdd(one, Variant(QStringLiteral("ab"))), one); }},
        {"d := 1e200; e := 1", "f := (d * d) * e", [&] { return varMul(varMul(big, big), one); }},
        {"x := 2147483647; y := 0", "f := (x + 0) / (y + 0)", [&] { return varDiv(maxInt, zero); }},
        {"x := 3; y := 2", "f := (x + 0) / (y + 0) + 0.25",
         [&] { return varAdd(varDiv(Variant(3), Variant(2)), Variant(0.25)); }},
        // Variant operands: numbers of any kind through the numeric entry point, the rest by the rules.
        {"s := 2147483647", "v := (s + 1) * 2", [&] { return varMul(varAdd(maxInt, one), Variant(2)); }},
        {"s := 2147483647", "b := (s + 1) > (s + 0)", [&] { return Variant(varGreater(varAdd(maxInt, one), maxInt)); }},
        {"s := 1.5", "v := (s * s) - (s + 1) / 4",
         [&] {
             const Variant h(1.5);
             return varSub(varMul(h, h), varDiv(varAdd(h, one), Variant(4)));
         }},
        {"s := '5'", "v := (s * 2) + (s - 1)", [&] { return varAdd(varMul(five, Variant(2)), varSub(five, one)); }},
        {"s := 'ab'", "v := (s + 0.5) * 2",
         [&] { return varMul(varAdd(Variant(QStringLiteral("ab")), Variant(0.5)), Variant(2)); }},
        {"v := 1.5; s := 2", "v := v + s * 3", [&] { return varAdd(Variant(1.5), varMul(Variant(2), Variant(3))); }},
        {"v := 1.5; s := 'x'", "v := v - (s + 'y')",
         [&] { return varSub(Variant(1.5), Variant(QStringLiteral("xy"))); }},
        {"v := 1e200; s := 1e200", "v := v * (s + 0)", [&] { return varMul(big, big); }},
        {"d := 2.5; s := 2147483647", "d := d + (s + 1)", [&] { return varAdd(Variant(2.5), varAdd(maxInt, one)); }},
        // Two operator levels over operands read in place, computed in one node where the kinds are plain.
        {"x := 2147483647; y := 2; d := 0.5", "f := x * y + d",
         [&] { return Variant(varAdd(varMul(maxInt, Variant(2)), Variant(0.5)).toDouble()); }},
        {"x := 3; d := 0.5; e := 1e200", "f := d * x - e * e", [&] { return varSub(Variant(1.5), varMul(big, big)); }},
        {"x := 5; y := 3; i := 1", "i := i + x * y", [&] { return Variant(16); }},
        {"s := 2147483647", "v := (s - 0) + (s - 0)", [&] { return varAdd(maxInt, maxInt); }},
        {"s := 5000000000", "v := s * 2 - s",
         [&] { return varSub(varMul(Variant(qint64(5000000000)), Variant(2)), Variant(qint64(5000000000))); }},
        {"s := Null", "v := s * s + 1", [&] { return varAdd(varMul(Variant::null(), Variant::null()), one); }},
        {"s := 'ab'", "v := s + s + s", [&] { return Variant(QStringLiteral("ababab")); }},
        {"s := 1.5; x := 2", "v := s * x - (x - s)", [&] { return Variant(2.5); }},
        {"x := 2147483647; y := 1", "v := (x + y) * 2 + y",
         [&] { return varAdd(varMul(varAdd(maxInt, one), Variant(2)), one); }},
        {"x := 2147483647; y := 2", "i := (x + y) * 2 - x",
         [&] { return asInteger(varSub(varMul(varAdd(maxInt, Variant(2)), Variant(2)), maxInt)); }},
        {"d := 1e200; e := 1", "f := d * d - e * e + e", [&] { return varAdd(varSub(varMul(big, big), one), one); }},
        {"s := 1.5; x := 2", "v := x - (s * s + s) * x", [&] { return Variant(-5.5); }},
        {"s := Null; x := 2", "v := s * x - x * x + x",
         [&] { return varAdd(varSub(varMul(Variant::null(), Variant(2)), Variant(4)), Variant(2)); }},
        {"s := 1e200; v := 0.5", "v := s * s - v * v", [&] { return varSub(varMul(big, big), Variant(0.25)); }},
        {"s := 1.5; v := 2", "v := s * s + v * s", [&] { return Variant(5.25); }},
        {"s := 1.5; v := '2'", "v := s * s + s * v",
         [&] { return varAdd(Variant(2.25), varMul(Variant(1.5), Variant(QStringLiteral("2")))); }},
        {"x := 0; y := 7", "v := y + y mod x", [&] { return varAdd(Variant(7), varMod(Variant(7), zero)); }},
        {"x := -2147483647 - 1; y := -1", "v := x div y + 0",
         [&] { return varAdd(varIntDiv(minInt, Variant(-1)), zero); }},
        {"x := 7; y := 2; d := 0.5", "f := d + x div y", [&] { return Variant(3.5); }},
        {"s := 2.5", "v := s + s mod 4", [&] { return varAdd(Variant(2.5), varMod(Variant(2.5), Variant(4))); }},
        // div and mod over an operator, as one node.
        {"x := 7; y := 2", "f := (x + y) mod y", [&] { return Variant(1.0); }},
        {"d := 9.5; x := 4", "f := (d + 0) mod x", [&] { return Variant(varMod(Variant(9.5), Variant(4)).toDouble()); }},
        {"x := 7; y := 0", "i := (x + y) mod y", [&] { return varMod(Variant(7), zero); }},
        {"x := -2147483647 - 1; y := -1", "i := (x + 0) div y", [&] { return asInteger(varIntDiv(minInt, Variant(-1))); }},
        {"x := 2147483647; y := 2", "v := (x * y) mod 7", [&] { return varMod(varMul(maxInt, Variant(2)), Variant(7)); }},
        {"s := 2.5", "v := s * 2 mod 3", [&] { return varMod(Variant(5.0), Variant(3)); }},
        {"s := 5000000000", "v := (s + 1) div 7", [&] { return varIntDiv(Variant(qint64(5000000001)), Variant(7)); }},
        {"s := '9'", "v := (s + 1) div 4", [&] { return varIntDiv(varAdd(Variant(QStringLiteral("9")), one), Variant(4)); }},
        {"s := Null", "v := (s + 1) mod 4", [&] { return Variant::null(); }},
        {"x := 9; y := 4", "b := (x + y) mod y = 1", [&] { return Variant(true); }},
        {"x := 9; y := 4", "b := (x + y) mod y > 0.5", [&] { return Variant(true); }},
        {"d := 9.5; x := 4", "b := (d + x) div x = 3", [&] { return Variant(varEquals(varIntDiv(Variant(13.5), Variant(4)), Variant(3))); }},
        {"s := 9.5; x := 4", "b := (s + x) div x = 3", [&] { return Variant(varEquals(varIntDiv(Variant(13.5), Variant(4)), Variant(3))); }},
        {"x := 9; y := 0", "b := (x + y) div y = 3", [&] { return Variant(varEquals(varIntDiv(Variant(9), zero), Variant(3))); }},
        // An operator over operands read in place, compared with a third: the compared result must be the
        // operator's, whatever the kinds.
        {"x := 7; y := 0", "b := x mod y = 0", [&] { return Variant(varEquals(varMod(Variant(7), zero), zero)); }},
        {"x := -2147483647 - 1; y := -1", "b := x div y > 0",
         [&] { return Variant(varGreater(varIntDiv(minInt, Variant(-1)), zero)); }},
        {"x := 2147483647; y := 2", "b := x * y > x",
         [&] { return Variant(varGreater(varMul(maxInt, Variant(2)), maxInt)); }},
        {"x := 10; y := 3", "b := x mod y <> y - 2", [&] { return Variant(false); }},
        {"d := 1e200; e := 1", "b := d * d > e", [&] { return Variant(varGreater(varMul(big, big), one)); }},
        {"d := 0.1; x := 3", "b := d * x = 0.3",
         [&] { return Variant(varEquals(varMul(Variant(0.1), Variant(3)), Variant(0.3))); }},
        {"d := 1.5; x := 2", "b := x - d >= d", [&] { return Variant(false); }},
        {"s := 1.5; x := 3", "b := s + s = x",
         [&] { return Variant(varEquals(varAdd(Variant(1.5), Variant(1.5)), Variant(3))); }},
        {"s := 5000000000; x := 7", "b := s - 1 > x",
         [&] { return Variant(varGreater(varSub(Variant(qint64(5000000000)), one), Variant(7))); }},
        {"s := Null; x := 1", "b := s + x = x", [&] { return Variant(varEquals(varAdd(Variant::null(), one), one)); }},
        {"s := '5'; x := 1", "b := s - x = 4", [&] { return Variant(varEquals(varSub(five, one), Variant(4))); }},
        {"x := 2147483647; y := 2", "b := x * y + 1 > x",
         [&] { return Variant(varGreater(varAdd(varMul(maxInt, Variant(2)), one), maxInt)); }},
        {"d := 1e200; e := 1", "b := d * d + e * e <= 4",
         [&] { return Variant(varLessEq(varMul(big, big), Variant(4))); }},
        {"d := 1.5; e := 0.5", "b := d * d - e * e <= 2", [&] { return Variant(true); }},
        {"s := 1.5", "b := s * s + s > 3", [&] { return Variant(true); }},
        {"s := 2", "b := s * s + s = 6", [&] { return Variant(true); }},
        {"s := 5000000000", "b := s * 1 + 1 > 0", [&] { return Variant(true); }},
        {"s := Null", "b := s * s + s = 0",
         [&] { return Variant(varEquals(varAdd(varMul(Variant::null(), Variant::null()), Variant::null()), zero)); }},
        {"s := 'ab'", "b := s + s + s = 'ababab'", [&] { return Variant(true); }},
        {"s := 'ab'; v := 'abc'", "b := s + 'c' = v",
         [&] {
             return Variant(varEquals(varAdd(Variant(QStringLiteral("ab")), Variant(QStringLiteral("c"))),
                                      Variant(QStringLiteral("abc"))));
         }},
    };
    for (const Case& c : cases) {
        script.Clear();
        printed.clear();
        const QString statement = QString::fromLatin1(c.statement);
        const QString target = statement.left(1);
        const QString text =
            QStringLiteral("var\n  x, y, i: Integer;\n  d, e, f: Extended;\n  s, v: Variant;\n  b: Boolean;\n"
                           "begin\n  %1;\n  %2;\n  Describe(%3);\nend.")
                .arg(QString::fromLatin1(c.setup), statement, target);
        const QString error = run(QStringLiteral("PascalScript"), text);
        const QString got = error.isEmpty() ? printed.value(0) : QLatin1Char('!') + error;
        EXPECT_EQ(got.toStdString(), describe(c.expected).toStdString()) << text.toStdString();
    }
}

// An assignment of a two-level node whose plain case keeps failing (here a product that leaves the Integer
// range every other pass) stops trying it and runs the operator tree; Integer, Extended and Variant targets
// must keep storing what the expression gives as an argument, before and after that switch.
TEST_F(ScriptTest, TwoLevelAssignmentsThatKeepFailingTheirPlainCaseStoreTheSame)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    const QString text = QStringLiteral(
        "var\n  x, y, k, i: Integer;\n  f: Extended;\n  v: Variant;\nbegin\n"
        "  for k := 1 to 40 do begin\n"
        "    if (k mod 2 = 0) and (k < 24) then x := 2147483647 - k else x := k;\n"
        "    y := 3 + k;\n"
        "    i := (x * y) mod 7;\n    f := (x * y) mod 7;\n    v := (x * y) mod 7;\n"
        "    Describe(i);\n    Describe(f);\n    Describe(v);\n    Describe((x * y) mod 7);\n"
        "  end;\nend.");
    ASSERT_EQ(run(QStringLiteral("PascalScript"), text).toStdString(), "");
    ASSERT_EQ(printed.size(), 160);
    for (qsizetype i = 0; i < printed.size(); i += 4) {
        const QString& given = printed[i + 3]; // "Kind [value]"
        const QString value = given.mid(given.indexOf(QLatin1Char('[')));
        EXPECT_EQ(printed[i].toStdString(), ("Integer " + value).toStdString()) << "pass " << i / 4 + 1;
        EXPECT_EQ(printed[i + 1].toStdString(), ("Double " + value).toStdString()) << "pass " << i / 4 + 1;
        EXPECT_EQ(printed[i + 2].toStdString(), given.toStdString()) << "pass " << i / 4 + 1;
    }
}

// An untyped variable takes a plain variable's value or a two-level node's result in place when it is an
// Integer or a Double; every other kind of source, old value of the target or result (Int64, text, Null,
// unassigned, object, a result that widens or overflows) must store what the expression gives as an argument
// (its general path), error and place included. The expression stands at the same column in both forms.
TEST_F(ScriptTest, UntypedAssignmentsStoreWhatTheGeneralPathGives)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    struct Kind {
        const char* js; // the value as written in JScript; BasicScript's is the same unless given
        const char* vb = nullptr;
    };
    const Kind sources[] = {{"7"},    {"2147483647"}, {"5000000000"}, {"1.5"},  {"1e200"},
                            {"\"5\""},              {"\"ab\""},         {"Null"}, {"u"},
                            {"True"}, {"new TStringList", "New TStringList"}};
    const Kind others[] = {{"3"}, {"0.5"}};
    const Kind olds[] = {{"1"}, {"5000000000"}, {"2.5"}, {"\"x\""}, {"Null"}, {"u"},
                         {"new TStringList", "New TStringList"}};
    const char* forms[] = {"s", "s * s + c", "s * s - c * c + c", "2.0 * s * c + c", "s * c + s", "c + s * s"};
    for (const bool vb : {false, true}) {
        const QString language = vb ? QStringLiteral("BasicScript") : QStringLiteral("JScript");
        const auto set = [&](const char* name, const Kind& k) {
            const QString v = QString::fromLatin1(vb && k.vb ? k.vb : k.js);
            const bool object = v.contains(QLatin1String("StringList"));
            // The target's earlier list is also kept in `o`, so the test can free it once `t` is overwritten.
            if (object && name == std::string("t"))
                return vb ? QStringLiteral("Set o = %1\nSet t = o").arg(v) : QStringLiteral("o = %1;\nt = o").arg(v);
            return QStringLiteral("%1%2 = %3").arg(vb && object ? "Set " : "", QString::fromLatin1(name), v);
        };
        for (const Kind& src : sources)
            for (const Kind& other : others)
                for (const Kind& old : olds)
                    for (const char* form : forms) {
                        const QString head = (vb ? QStringLiteral("Dim s, c, t, u, o\n%1\n%2\n%3\n")
                                                 : QStringLiteral("var s, c, t, u, o;\n%1;\n%2;\n%3;\n"))
                                                 .arg(set("s", src), set("c", other), set("t", old));
                        const QString expr = QString::fromLatin1(form);
                        const QString end = vb ? QStringLiteral("\n") : QStringLiteral(";\n");
                        const QString stored = QStringLiteral("t =      %1%2Describe(t)%2").arg(expr, end);
                        const auto runText = [&](const QString& text) {
                            script.Clear();
                            printed.clear();
                            const QString failed = run(language, text);
                            for (const char* made : {"s", "o"}) { // the lists the script made are the test's to free
                                const Variant v = script.variable(QString::fromLatin1(made));
                                if (v.kind() == VarKind::Object)
                                    delete v.toObject();
                            }
                            return failed.isEmpty() ? QString()
                                                    : QStringLiteral("!%1 %2").arg(script.RunErrorPos, failed);
                        };
                        // The general path first; an object's number is its address, so where it gives a value
                        // both forms run in one script.
                        const QString general = QStringLiteral("Describe(%1)%2").arg(expr, end);
                        QString want = runText(head + general), got;
                        if (want.isEmpty()) {
                            got = runText(head + general + stored);
                            want = printed.value(0);
                            if (got.isEmpty())
                                got = printed.size() == 2 ? printed.value(1) : printed.join(QLatin1Char('|'));
                        } else {
                            got = runText(head + stored); // the expression at the same place
                        }
                        EXPECT_EQ(got.toStdString(), want.toStdString())
                            << language.toStdString() << ": " << src.js << ", " << other.js << ", old " << old.js
                            << ": t = " << form;
                    }
    }
}

// An untyped assignment or comparison of a two-level node that has seen only Doubles reads the node's
// all-Doubles case first, and gives it up after a few other kinds. The same statement run again and again
// must then still store and compare what the general path gives (the node as an argument) for every kind
// of operand, compared value and old target that comes after the Doubles, back and forth, errors and their
// places included.
TEST_F(ScriptTest, UntypedStatementsThatSettledOnDoublesFollowLaterKinds)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    struct Kind {
        const char* js; // as written in JScript; BasicScript's is the same unless given
        const char* vb = nullptr;
    };
    const Kind kinds[] = {{"7"},    {"2147483647"}, {"5000000000"}, {"1e200"}, {"\"5\""},
                          {"\"ab\""}, {"Null"},      {"u"},          {"True"},  {"o"}};
    const char* forms[] = {"s * s + c * c", "s * s - c * c + c", "2.0 * s * c + c", "c + s * s"};
    for (const bool vb : {false, true}) {
        const QString language = vb ? QStringLiteral("BasicScript") : QStringLiteral("JScript");
        const QString end = vb ? QStringLiteral("\n") : QStringLiteral(";\n");
        const auto value = [&](const Kind& k) { return QString::fromLatin1(vb && k.vb ? k.vb : k.js); };
        const auto set = [&](const char* name, const QString& v, int pass) {
            const QString cond = vb ? QStringLiteral("If k = %1 Then ").arg(pass) : QStringLiteral("if (k == %1) ").arg(pass);
            return cond + (vb && v == QLatin1String("o") ? QStringLiteral("Set ") : QString())
                   + QStringLiteral("%1 = %2").arg(QString::fromLatin1(name), v) + end;
        };
        for (const Kind& kind : kinds)
            for (const char* form : forms) {
                // Doubles first, the kind as either operand and as the old target, Doubles again, then the
                // kinds taking turns with Doubles until the Doubles' way is given up.
                const QString k = value(kind);
                const auto L = [](const char* x) { return QString::fromLatin1(x); };
                // Each pass: s, c, the old target t, the compared value z.
                std::vector<std::array<QString, 4>> passes = {
                    {L("1.5"), L("0.5"), L("2.5"), L("4.0")}, {L("0.5"), L("0.25"), L("2.5"), L("0.5")},
                    {k, L("0.5"), L("2.5"), L("4.0")},        {L("0.25"), L("0.5"), k, L("1.5")},
                    {L("0.5"), L("0.5"), L("1"), k},          {L("1.5"), L("0.5"), L("1"), L("3.0")},
                    {L("0.5"), k, L("1"), L("0.5")},          {L("1.5"), L("0.5"), k, L("3")},
                    {k, k, k, k}};
                for (int i = 0; i < 10; ++i) {
                    passes.push_back({L("2.5"), L("0.5"), L("0.5"), L("4.0")});
                    passes.push_back({i % 2 ? k : L("2"), L("0.5"), L("0.5"), i % 2 ? L("4.0") : k});
                }
                QString setup;
                for (size_t p = 0; p < passes.size(); ++p)
                    setup += set("s", passes[p][0], int(p)) + set("c", passes[p][1], int(p))
                             + set("t", passes[p][2], int(p)) + set("z", passes[p][3], int(p));
                const QString expr = QString::fromLatin1(form);
                // Each form's expression stands at the same column of the same line in the general and the
                // settling statement.
                const QString general =
                    QStringLiteral("Describe(%1)%2k = k%2Describe(Id(%1) <= z)%2k = k%2").arg(expr, end);
                const QString settling =
                    QStringLiteral("t =      %1%2Describe(t)%2b =         %1 <= z%2Describe(b)%2").arg(expr, end);
                const auto text = [&](const QString& body) {
                    return vb ? QStringLiteral("Dim s, c, t, z, u, o, b, k\nSet o = New TStringList\n"
                                               "Function Id(x)\n  Return x\nEnd Function\n"
                                               "For k = 0 To %1\n%2%3Next\n")
                                    .arg(passes.size() - 1)
                                    .arg(setup, body)
                              : QStringLiteral("var s, c, t, z, u, o, b, k;\no = new TStringList;\n"
                                               "function Id(x) { return x; }\n"
                                               "for (k = 0; k < %1; k++) {\n%2%3}\n")
                                    .arg(passes.size())
                                    .arg(setup, body);
                };
                const auto runText = [&](const QString& body) {
                    script.Clear();
                    printed.clear();
                    const QString failed = run(language, text(body));
                    EXPECT_TRUE(script.ErrorMsg.isEmpty()) << failed.toStdString();
                    delete script.variable(QStringLiteral("o")).toObject(); // the script's list is the test's
                    return failed.isEmpty() ? QString() : QStringLiteral("!%1 %2").arg(script.RunErrorPos, failed);
                };
                const std::string where = language.toStdString() + ": " + kind.js + ": " + form;
                // Without an error both ways run in one script, so an object's number is the same in both.
                if (runText(general + settling).isEmpty()) {
                    ASSERT_EQ(printed.size() % 4, 0) << where;
                    for (qsizetype i = 0; i + 3 < printed.size(); i += 4) {
                        EXPECT_EQ(printed[i + 2].toStdString(), printed[i].toStdString()) << where << ", pass " << i / 4;
                        EXPECT_EQ(printed[i + 3].toStdString(), printed[i + 1].toStdString()) << where << ", pass " << i / 4;
                    }
                    continue;
                }
                const QString generalError = runText(general);
                const QStringList generalPrinted = printed;
                const QString settlingError = runText(settling);
                EXPECT_FALSE(generalError.isEmpty()) << where;
                EXPECT_EQ(settlingError.toStdString(), generalError.toStdString()) << where;
                if (k == QLatin1String("o")) // an object's number is its address, another one in each run
                    EXPECT_EQ(printed.size(), generalPrinted.size()) << where;
                else
                    EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(),
                              generalPrinted.join(QLatin1Char('|')).toStdString())
                        << where;
            }
    }
}

// Untyped + - * div mod give what the Variant functions give for every pair of kinds: Int64 operands are
// computed in place where the operator gives an Int64, and div and mod over an operator run as one node;
// every other case (an overflow, a zero or -1 divisor, another kind) takes the rules, errors included.
// `s op c` has both operands in place, `(s + 0) op c` and `(s - 0) op (c * 1)` two levels. The value is
// stored (the assignment's way) and passed as an argument (the general way), at the same place.
TEST_F(ScriptTest, UntypedIntegerOperatorsFollowTheVariantRules)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    struct Kind {
        const char* js; // as written in JScript; BasicScript's is the same unless given
        const char* vb;
        Variant v;
    };
    const Kind kinds[] = {{"7", nullptr, Variant(7)},
                          {"-1", nullptr, Variant(-1)},
                          {"0", nullptr, Variant(0)},
                          {"2147483647", nullptr, Variant(2147483647)},
                          {"5000000000", nullptr, Variant(qint64(5000000000))},
                          {"-5000000000", nullptr, Variant(qint64(-5000000000))},
                          {"9223372036854775807", nullptr, Variant(qint64(INT64_MAX))},
                          {"-9223372036854775807 - 1", nullptr, Variant(qint64(INT64_MIN))},
                          {"2.5", nullptr, Variant(2.5)},
                          {"\"5\"", nullptr, Variant(QStringLiteral("5"))},
                          {"Null", nullptr, Variant::null()}, // an unassigned variable holds Null too
                          {"True", nullptr, Variant(true)}};
    struct Op {
        const char *js, *vb;
        Variant (*f)(const Variant&, const Variant&);
    };
    const Op ops[] = {{"+", "+", varAdd}, {"-", "-", varSub}, {"*", "*", varMul}, {"div", "\\", varIntDiv},
                      {"%", "Mod", varMod}};
    const Variant zero(0), one(1);
    for (const bool vb : {false, true}) {
        const QString language = vb ? QStringLiteral("BasicScript") : QStringLiteral("JScript");
        const QString end = vb ? QStringLiteral("\n") : QStringLiteral(";\n");
        const auto text = [&](const Kind& k) { return QString::fromLatin1(vb && k.vb ? k.vb : k.js); };
        for (const Kind& left : kinds)
            for (const Kind& right : kinds)
                for (const Op& op : ops)
                    for (int form = 0; form < 3; ++form) {
                        const char* forms[] = {"s %1 c", "(s + 0) %1 c", "(s - 0) %1 (c * 1)"};
                        const QString expr = QString::fromLatin1(forms[form]).arg(QString::fromLatin1(vb ? op.vb : op.js));
                        const QString expected = describe([&] {
                            const Variant &a = left.v, &b = right.v;
                            return form == 0   ? op.f(a, b)
                                   : form == 1 ? op.f(varAdd(a, zero), b)
                                               : op.f(varSub(a, zero), varMul(b, one));
                        });
                        const QString head = (vb ? QStringLiteral("Dim s, c, t, u\ns = %1\nc = %2\n")
                                                 : QStringLiteral("var s, c, t, u;\ns = %1;\nc = %2;\n"))
                                                 .arg(text(left), text(right));
                        QString places[2];
                        for (int way = 0; way < 2; ++way) {
                            script.Clear();
                            printed.clear();
                            const QString body = way == 0 ? QStringLiteral("t =      %1%2Describe(t)%2").arg(expr, end)
                                                          : QStringLiteral("Describe(%1)%2").arg(expr, end);
                            const QString error = run(language, head + body);
                            ASSERT_TRUE(script.ErrorMsg.isEmpty()) << error.toStdString();
                            places[way] = script.RunErrorPos;
                            const QString got = error.isEmpty() ? printed.join(QLatin1Char('|')) : QLatin1Char('!') + error;
                            EXPECT_EQ(got.toStdString(), expected.toStdString())
                                << language.toStdString() << (way == 0 ? " stored" : " argument") << ": s = "
                                << left.js << ", c = " << right.js << ": " << expr.toStdString();
                        }
                        EXPECT_EQ(places[0].toStdString(), places[1].toStdString())
                            << language.toStdString() << ": s = " << left.js << ", c = " << right.js << ": "
                            << expr.toStdString();
                    }
    }
}

// A one-dimensional element compared with a value read in place is compared in place for integer kinds;
// every other case must give what the general comparison gives: the same condition with the index
// computed (`a[i + 0]`) takes that path, and both forms must print the expected result or error.
TEST_F(ScriptTest, ArrayElementComparisonsMatchTheGeneralPath)
{
    PrintingUnit helpers(*this, "procedure Print(v: Variant)", PrintingUnit::Text);
    struct Case {
        const char* setup; // a, dy: arrays of Integer; va: array of Variant; m: two dimensions; i, z; vz: Variant
        const char* left;  // the element, with `#` where the index goes
        const char* op;
        const char* right;
        const char* expected;
    };
    const Case cases[] = {
        {"a[2] := 5; i := 2; z := 7", "a[#]", "<", "z", "True"},
        {"a[2] := 7; i := 2; z := 7", "a[#]", "<", "z", "False"},
        {"a[2] := 7; i := 2; z := 7", "a[#]", "<=", "z", "True"},
        {"a[2] := 8; i := 2; z := 7", "a[#]", ">", "z", "True"},
        {"a[2] := 7; i := 2; z := 7", "a[#]", ">=", "z", "True"},
        {"a[2] := 7; i := 2; z := 7", "a[#]", "=", "z", "True"},
        {"a[2] := -1; i := 2; z := 7", "a[#]", "<>", "z", "True"},
        {"a[1] := 5; i := 1", "a[#]", "<", "3", "False"},
        // Int64 elements and values compare as 64-bit integers (truncated they would compare the other way).
        {"va[1] := 4294967296; i := 1; vz := 1", "va[#]", ">", "vz", "True"},
        {"va[1] := 1; i := 1; vz := 4294967296", "va[#]", "<", "vz", "True"},
        {"va[1] := 4294967296; i := 1; z := 0", "va[#]", "=", "z", "False"},
        {"va[3] := 1.5; i := 3; z := 1", "va[#]", ">", "z", "True"},
        {"va[3] := 1; i := 3; vz := 1.5", "va[#]", "<", "vz", "True"},
        {"va[2] := '10'; i := 2; vz := '9'", "va[#]", "<", "vz", "True"},
        {"va[2] := '10'; i := 2; z := 9", "va[#]", ">", "z", "True"},
        {"va[2] := Null; i := 2; z := 0", "va[#]", "=", "z", "False"},
        {"va[2] := Null; i := 2; vz := Null", "va[#]", "=", "vz", "True"},
        {"i := 2", "va[#]", "=", "vz", "False"}, // neither assigned
        {"a[2] := 3; i := 2; vz := Null", "a[#]", "<", "vz", "False"},
        {"a[2] := 3; i := 2; vz := 'x'", "a[#]", "<", "vz", "!Invalid variant type cast"},
        // Index out of bounds, an unsized dynamic array, a text index.
        {"i := 4; z := 0", "a[#]", "<", "z", "!Variant array bounds error"},
        {"i := 0; z := 0", "a[#]", ">", "z", "!Variant array bounds error"},
        {"i := 1; z := 0", "dy[#]", "<", "z", "!Variant array bounds error"},
        {"SetLength(dy, 2); dy[1] := 4; i := 1; z := 5", "dy[#]", "<", "z", "True"},
        {"a[2] := 9; vz := '2'; z := 5", "a[vz]", ">", "z", "True"},
        {"a[2] := 9; vz := 2.0; z := 5", "a[vz]", ">", "z", "True"},
        // Two dimensions keep their own node.
        {"m[2, 1] := 6; i := 2; z := 5", "m[#, 1]", ">", "z", "True"},
        {"i := 3; z := 5", "m[#, 1]", ">", "z", "!Variant array bounds error"},
        // The right side changes the element: the element was read first.
        {"a[1] := 5; i := 1", "a[#]", "<", "Bump", "True"},
    };
    for (const Case& c : cases) {
        for (const char* index : {"i", "i + 0"}) {
            script.Clear();
            printed.clear();
            const QString cond = QString::fromLatin1(c.left).replace(QLatin1Char('#'), QString::fromLatin1(index))
                                 + QLatin1Char(' ') + QString::fromLatin1(c.op) + QLatin1Char(' ')
                                 + QString::fromLatin1(c.right);
            const QString text =
                QStringLiteral("var\n  a: array[1..3] of Integer;\n  va: array[1..3] of Variant;\n"
                               "  m: array[1..2, 1..2] of Integer;\n  dy: array of Integer;\n  i, z: Integer;\n"
                               "  vz: Variant;\n"
                               "function Bump: Integer;\nbegin\n  a[1] := 100;\n  Result := 50;\nend;\n"
                               "begin\n  %1;\n  Print(%2);\nend.")
                    .arg(QString::fromLatin1(c.setup), cond);
            const QString error = run(QStringLiteral("PascalScript"), text);
            const QString got = error.isEmpty() ? printed.value(0) : QLatin1Char('!') + error;
            EXPECT_EQ(got.toStdString(), std::string(c.expected)) << text.toStdString();
        }
    }
}

// A plain variable passed to a script procedure is copied into the frame without its node; the callee
// must see what the caller held, of every kind, and leave the caller's variable as it was, also when the
// variable is the callee's own parameter in a recursive call (its frame swapped in as the call starts).
TEST_F(ScriptTest, PlainVariableArgumentsArriveAsTheCallerHeldThem)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    struct Language {
        const char* name;
        const char* text; // %1: the assignment of v (or nothing)
        const char* assign;
        const char* null;
        const char* object;
    };
    const Language languages[] = {
        {"PascalScript",
         "var v, w: Variant;\n"
         "function F(p, q: Variant): Variant;\nbegin\n  Describe(p);\n  p := 0;\n  Result := q;\nend;\n"
         "function G(a, b: Variant; n: Integer): Variant;\nbegin\n  if n > 0 then\n    Result := G(b, a, n - 1)\n"
         "  else begin\n    Describe(a);\n    Describe(b);\n    Result := 0;\n  end;\nend;\n"
         "begin\n  w := 1;\n  %1\n  Describe(v);\n  w := F(v, v);\n  Describe(v);\n  Describe(w);\n"
         "  w := 1;\n  G(v, w, 3);\nend.",
         "v := %1;", "Null", "TStringList.Create"},
        {"JScript",
         "var v, w = 1;\n"
         "function F(p, q) { Describe(p); p = 0; return q; }\n"
         "function G(a, b, n) { if (n > 0) return G(b, a, n - 1); Describe(a); Describe(b); return 0; }\n"
         "%1\nDescribe(v);\nw = F(v, v);\nDescribe(v);\nDescribe(w);\nw = 1;\nG(v, w, 3);\n",
         "v = %1;", "null", "new TStringList"},
        {"BasicScript",
         "Dim v, w\nw = 1\n"
         "Function F(p, q)\n  Describe(p)\n  p = 0\n  Return q\nEnd Function\n"
         "Function G(a, b, n)\n  If n > 0 Then Return G(b, a, n - 1)\n  Describe(a)\n  Describe(b)\n  Return 0\n"
         "End Function\n"
         "%1\nDescribe(v)\nw = F(v, v)\nDescribe(v)\nDescribe(w)\nw = 1\nG(v, w, 3)\n",
         "v = %1", "Null", "New TStringList"},
        {"C++Script",
         "Variant v, w;\n"
         "Variant F(Variant p, Variant q) { Describe(p); p = 0; return q; }\n"
         "Variant G(Variant a, Variant b, int n) { if (n > 0) return G(b, a, n - 1); Describe(a); Describe(b); "
         "return 0; }\n"
         "{\n  w = 1;\n  %1\n  Describe(v);\n  w = F(v, v);\n  Describe(v);\n  Describe(w);\n  w = 1;\n  G(v, w, 3);\n}\n",
         "v = %1;", "null", "new TStringList"},
    };
    for (const Language& l : languages) {
        const QString values[] = {QString(),         QStringLiteral("7"),     QStringLiteral("5000000000"),
                                  QStringLiteral("2.5"), QStringLiteral("'ab'"), QString::fromLatin1(l.null),
                                  QString::fromLatin1(l.object)};
        for (const QString& value : values) {
            script.Clear();
            printed.clear();
            QString v = value;
            if (v == QLatin1String("'ab'") && l.name != std::string("PascalScript"))
                v = QStringLiteral("\"ab\"");
            const QString assign = value.isEmpty() ? QString() : QString::fromLatin1(l.assign).arg(v);
            const QString text = QString::fromLatin1(l.text).arg(assign);
            const QString error = run(QString::fromLatin1(l.name), text);
            if (value == QLatin1String(l.object)) // the script's list is the test's to free
                delete script.variable(QStringLiteral("v")).toObject();
            ASSERT_EQ(error.toStdString(), "") << text.toStdString();
            ASSERT_EQ(printed.size(), 6) << text.toStdString();
            const QString held = printed[0];
            EXPECT_FALSE(held.startsWith(QLatin1Char('!'))) << text.toStdString();
            // The callee's parameter, the caller's variable after the call, the value handed back; then the
            // recursion's two parameters (v and 1), swapped three times.
            const QStringList expected = {held, held, held, held, QStringLiteral("Integer [1]"), held};
            EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString())
                << text.toStdString();
        }
    }
}

// A member of an object held in an untyped variable binds when first run; the bound member then runs in
// its place (a comparison's bound member too). Each language must give what PascalScript's typed variable
// gives: the same values through the typed readers (a comparison, arithmetic) whatever the property's kind,
// and the nil error once the variable no longer holds the object (first from the comparison).
TEST_F(ScriptTest, LateBoundMembersRunAsTypedOnes)
{
    PrintingUnit helpers(*this, "procedure Print(v: Variant)", PrintingUnit::Describe);
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"PascalScript",
         "var sl: TStringList; i, t: Integer;\nbegin\n  sl := TStringList.Create;\n  t := 0;\n"
         "  for i := 1 to 7 do begin\n    sl.Add('x');\n    if sl.Count = 3 then begin\n"
         "      t := t + sl.Count * 10;\n      sl.Clear;\n    end;\n  end;\n"
         "  Print(sl.Count);\n  Print(t);\n  Print(sl.Count + 0.5);\n  Print(sl.Count > 0.5);\n"
         "  Print(sl.Text > 'w');\n  Print(sl.Text < 'x');\n  Print(sl.Sorted = False);\n"
         "  for i := 1 to 2 do begin\n    if sl.Count = 9 then t := 0;\n    sl.Add('y');\n"
         "    if i = 1 then begin\n      sl.Free;\n"
         "      sl := nil;\n    end;\n  end;\nend."},
        {"JScript",
         "var sl = new TStringList, t = 0;\n"
         "for (var i = 1; i <= 7; i++) {\n  sl.Add(\"x\");\n  if (sl.Count == 3) {\n"
         "    t = t + sl.Count * 10;\n    sl.Clear();\n  }\n}\n"
         "Print(sl.Count);\nPrint(t);\nPrint(sl.Count + 0.5);\nPrint(sl.Count > 0.5);\n"
         "Print(sl.Text > \"w\");\nPrint(sl.Text < \"x\");\nPrint(sl.Sorted == false);\n"
         "for (i = 1; i <= 2; i++) {\n  if (sl.Count == 9) t = 0;\n  sl.Add(\"y\");\n"
         "  if (i == 1) {\n    sl.Free();\n    sl = null;\n  }\n}\n"},
        {"BasicScript",
         "Dim sl, i, t\nsl = New TStringList\nt = 0\n"
         "For i = 1 To 7\n  sl.Add(\"x\")\n  If sl.Count = 3 Then\n    t = t + sl.Count * 10\n    sl.Clear\n"
         "  End If\nNext\n"
         "Print(sl.Count)\nPrint(t)\nPrint(sl.Count + 0.5)\nPrint(sl.Count > 0.5)\n"
         "Print(sl.Text > \"w\")\nPrint(sl.Text < \"x\")\nPrint(sl.Sorted = False)\n"
         "For i = 1 To 2\n  If sl.Count = 9 Then t = 0\n  sl.Add(\"y\")\n  If i = 1 Then\n    sl.Free\n"
         "    sl = nil\n  End If\nNext\n"},
    };
    QString expected;
    for (const Case& c : cases) {
        script.Clear();
        printed.clear();
        const QString error = run(QString::fromLatin1(c.language), QString::fromLatin1(c.text));
        const QString got = printed.join(QLatin1Char('|')) + QStringLiteral("|!") + error;
        if (expected.isEmpty()) {
            expected = got;
            EXPECT_EQ(got.toStdString(), "Integer [1]|Integer [60]|Double [1.5]|Boolean [True]|Boolean [True]|"
                                         "Boolean [False]|Boolean [True]|!Access violation: the object is nil");
        }
        EXPECT_EQ(got.toStdString(), expected.toStdString()) << c.language;
    }
}

// Element stores and loads of one-dimensional arrays and `x := x +/- y` take in-place paths for plain
// numbers; every other case (other kinds, bounds, a value that changes the index, a shared array, two
// dimensions) must print what the general path printed. The index written `i + 0` takes the computed
// index's way (for a load, the general assignment).
TEST_F(ScriptTest, ElementAssignmentsAndIntegerStepsMatchTheGeneralPath)
{
    PrintingUnit helpers(*this, "procedure Describe(v: Variant)", PrintingUnit::Describe);
    struct Case {
        const char* setup;
        const char* statement; // `#` where the index goes
        const char* shown;     // described after the statement
        const char* expected;  // the lines printed, `|` between them, then "!error" if one was raised
    };
    const Case cases[] = {
        // a[i] := value: numbers, other kinds over numbers and text, bounds, a value that moves the index.
        {"i := 2; x := 7", "a[#] := x", "a[2]", "Integer [7]"},
        {"i := 2; f := 2.5", "a[#] := f", "a[2]", "Double [2.5]"},
        {"i := 1; v := 5000000000", "va[#] := v", "va[1]", "Int64 [5000000000]"},
        {"i := 3; s := 'ab'", "va[#] := s", "va[3]", "String [ab]"},
        {"va[3] := 'ab'; i := 3", "va[#] := 7", "va[3]", "Integer [7]"},
        {"va[2] := 'old'; i := 2; v := 3", "va[#] := v", "va[2]", "Integer [3]"},
        {"i := 1; v := Null", "va[#] := v", "va[1]", "Null []"},
        {"va[1] := 5; i := 1", "va[#] := v", "va[1]", "Null []"},
        {"i := 2", "va[#] := 'x' + 'y'", "va[2]", "String [xy]"},
        {"i := 2", "va[#] := i > 1", "va[2]", "Boolean [True]"},
        {"i := 2; f := 1.5", "va[#] := f * 2", "va[2]", "Double [3]"},
        {"x := 2147483647; i := 1", "va[#] := x + 1", "va[1]", "Int64 [2147483648]"},
        {"a[3] := 4; i := 1", "a[#] := a[3]", "a[1]", "Integer [4]"},
        {"i := 4", "a[#] := 1", "a[1]", "!Variant array bounds error"},
        {"i := 0", "a[#] := 1", "a[1]", "!Variant array bounds error"},
        {"i := 1", "dy[#] := 1", "i", "!Variant array bounds error"},
        {"SetLength(dy, 2); i := 1", "dy[#] := 5", "dy[1]", "Integer [5]"},
        {"i := 2", "a[#] := Bump", "a[3]", "Integer [50]"},
        {"a[1] := 1; b := a; i := 1", "a[#] := 9", "b[1]", "Integer [1]"},
        {"v := '2'", "a[v] := 5", "a[2]", "Integer [5]"},
        {"v := 2.0", "a[v] := 5", "a[2]", "Integer [5]"},
        {"v := 'x'", "a[v] := 5", "a[2]", "!Invalid variant type cast"},
        {"i := 2", "m[#, 1] := 6", "m[2, 1]", "Integer [6]"},
        {"i := 3", "m[#, 1] := 6", "m[1, 1]", "!Variant array bounds error"},
        // x := a[i] into Integer, Extended and Variant variables and a parameter.
        {"a[2] := 7; i := 2", "x := a[#]", "x", "Integer [7]"},
        {"va[2] := 2.5; i := 2", "x := va[#]", "x", "Integer [2]"},
        {"va[2] := 5000000000; i := 2", "x := va[#]", "x", "Integer [705032704]"},
        {"va[2] := 'ab'; i := 2", "x := va[#]", "x", "!Invalid variant type cast"},
        {"va[2] := '12'; i := 2", "x := va[#]", "x", "Integer [12]"},
        {"va[2] := Null; i := 2", "x := va[#]", "x", "!Could not convert variant of type (Null) into type (Int64)"},
        {"va[2] := True; i := 2", "x := va[#]", "x", "Integer [-1]"},
        {"i := 2", "x := a[#]", "x", "Integer [0]"},
        {"va[2] := 2.5; i := 2", "f := va[#]", "f", "Double [2.5]"},
        {"a[2] := 3; i := 2", "f := a[#]", "f", "Double [3]"},
        {"va[2] := '1.5'; i := 2", "f := va[#]", "f", "Double [1.5]"},
        {"va[2] := 5000000000; i := 2", "f := va[#]", "f", "Double [5000000000]"},
        {"va[2] := 5000000000; i := 2", "v := va[#]", "v", "Int64 [5000000000]"},
        {"va[2] := 'ab'; i := 2", "v := va[#]", "v", "String [ab]"},
        {"va[2] := 1.5; i := 2", "v := va[#]", "v", "Double [1.5]"},
        {"i := 2", "v := va[#]", "v", "Empty []"},
        {"i := 4", "x := a[#]", "x", "!Variant array bounds error"},
        {"i := 0", "v := va[#]", "v", "!Variant array bounds error"},
        {"i := 1", "x := dy[#]", "x", "!Variant array bounds error"},
        {"a[2] := 3; i := 2", "i := a[#]", "i", "Integer [3]"},
        {"a[2] := 7; v := 2.0", "x := a[v]", "x", "Integer [7]"},
        {"va[2] := 2.5; i := 2", "Load(0)", "i", "Double [2.5]|Integer [2]"},
        {"va[2] := 'ab'; i := 2", "Load(0)", "i", "String [ab]|Integer [2]"},
        // x := x + y, x := x - y on targets that may take an Integer.
        {"x := 5", "x := x + 1", "x", "Integer [6]"},
        {"x := 2147483647", "x := x + 1", "x", "Integer [-2147483648]"},
        {"x := -2147483647 - 1", "x := x - 1", "x", "Integer [2147483647]"},
        {"v := 2147483647", "v := v + 1", "v", "Int64 [2147483648]"},
        {"v := 5000000000", "v := v - 1", "v", "Int64 [4999999999]"},
        {"v := 2.5", "v := v + 1", "v", "Double [3.5]"},
        {"v := 'ab'", "v := v + 1", "v", "!Invalid variant type cast"},
        {"v := '5'", "v := v - 1", "v", "Double [4]"},
        {"v := Null", "v := v + 1", "v", "Null []"},
        {"i := 0", "v := v + 1", "v", "Null []"},
        {"v := 5; x := 3", "v := v - x", "v", "Integer [2]"},
        {"x := 5; v := 'ab'", "x := x + v", "x", "!Invalid variant type cast"},
        {"x := 5; v := 2.5", "x := x - v", "x", "Integer [2]"},
        {"i := 0", "Step(2147483647)", "i", "Int64 [2147483648]|Integer [0]"},
        {"i := 0", "Step(7)", "i", "Integer [8]|Integer [0]"},
    };
    for (const Case& c : cases) {
        for (const char* index : {"i", "i + 0"}) {
            script.Clear();
            printed.clear();
            const QString idx = QString::fromLatin1(index);
            const QString text =
                QStringLiteral("var\n  a, b: array[1..3] of Integer;\n  va: array[1..3] of Variant;\n"
                               "  m: array[1..2, 1..2] of Integer;\n  dy: array of Integer;\n  i, x: Integer;\n"
                               "  f: Extended;\n  v: Variant;\n  s: String;\n"
                               "function Bump: Integer;\nbegin\n  a[1] := 100;\n  i := 3;\n  Result := 50;\nend;\n"
                               "procedure Load(p: Variant);\nbegin\n  p := va[%1];\n  Describe(p);\nend;\n"
                               "procedure Step(p: Integer);\nbegin\n  p := p + 1;\n  Describe(p);\nend;\n"
                               "begin\n  %2;\n  %3;\n  Describe(%4);\nend.")
                    .arg(idx, QString::fromLatin1(c.setup),
                         QString::fromLatin1(c.statement).replace(QLatin1Char('#'), idx), QString::fromLatin1(c.shown));
            const QString error = run(QStringLiteral("PascalScript"), text);
            QString got = printed.join(QLatin1Char('|'));
            if (!error.isEmpty())
                got += (got.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1Char('!') + error;
            EXPECT_EQ(got.toStdString(), std::string(c.expected)) << text.toStdString();
        }
    }
}

TEST_F(ScriptTest, WithStatementsGetNumberedHiddenVariables)
{
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("var a, b: TStringList;\n"
                                                                 "begin\n"
                                                                 "  a := TStringList.Create;\n"
                                                                 "  b := TStringList.Create;\n"
                                                                 "  a.Add('in a');\n"
                                                                 "  with a, b do\n"
                                                                 "    Add('in b');\n"
                                                                 "  with a do\n"
                                                                 "    Print(Count);\n"
                                                                 "  Print(b.Count);\n"
                                                                 "  a.Free;\n"
                                                                 "  b.Free;\n"
                                                                 "end.")),
              QString());
    EXPECT_EQ(printed, QStringList({"1", "1"}));
    EXPECT_NE(script.Find(QStringLiteral("_WithList_0")), nullptr);
    EXPECT_NE(script.Find(QStringLiteral("_WithList_1")), nullptr);
    EXPECT_NE(script.Find(QStringLiteral("_WithList_2")), nullptr);
    EXPECT_EQ(script.Find(QStringLiteral("_WithList_3")), nullptr);
}

TEST_F(ScriptTest, RunTimeErrorsReachTheCallerAsScriptErrors)
{
    struct Case {
        const char* language;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"PascalScript", "var i: Integer; begin i := 0; i := 5 div i; end.", "Division by zero"},
        {"PascalScript", "var v: Variant; begin v := 'abc'; v := v * 2; end.", "Invalid variant type cast"},
        {"JScript", "function f(n) { return f(n + 1); }\nf(0);", "Stack overflow"},
        {"BasicScript", "Dim o\no = nil\no.Clear\n", "Access violation: the object is nil"},
        {"PascalScript", "begin RaiseException('custom'); end.", "custom"},
    };
    for (const Case& c : cases) {
        script.Clear();
        SetUp();
        EXPECT_EQ(run(QString::fromLatin1(c.language), QString::fromLatin1(c.text)), QString::fromUtf8(c.message))
            << c.text;
    }
}

TEST_F(ScriptTest, MacroMethodsReceiveTheSourceTextOfTheirArguments)
{
    script.AddMethod(
        QStringLiteral("macrofunction Quote(e: Variant): String"),
        [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) { return Variant(args[0].toString()); });
    EXPECT_EQ(
        run(QStringLiteral("PascalScript"), QStringLiteral("var x: Integer;\nbegin\n  Print(Quote(x + 1 * 2));\nend.")),
        QString());
    EXPECT_EQ(printed, QStringList({"x + 1 * 2"}));

    // An argument over two lines; the same text given as one line that holds its line breaks itself.
    const QString text = QStringLiteral("begin\n  Print(Quote(1 +\n    3));\n  Print(Quote( 2 ));\nend.");
    const QStringList expected{QStringLiteral("1 +\n    3"), QStringLiteral("2")};
    printed.clear();
    EXPECT_EQ(run(QStringLiteral("PascalScript"), text), QString());
    EXPECT_EQ(printed, expected);
    printed.clear();
    script.Lines = QStringList{text};
    ASSERT_TRUE(script.Compile()) << script.ErrorMsg.toStdString();
    script.Execute();
    EXPECT_EQ(printed, expected);
    // The same as one text (Lines empty), with and without a line feed after the last line.
    script.Lines.clear();
    for (const QString& whole : {text + u'\n', text}) {
        printed.clear();
        script.Text = whole;
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg.toStdString();
        script.Execute();
        EXPECT_EQ(printed, expected);
    }
}

TEST_F(ScriptTest, ReadySyntaxTreesReplaceIncludedUnits)
{
    script.OnGetUnit = [](TfsScript*, const QString&, QString& text) {
        text = QStringLiteral("begin Print('from text'); end.");
    };
    script.OnGetILUnit = [](TfsScript*, const QString& name, QString& tree) {
        tree = QStringLiteral(
            "<?xml version=\"1.0\"?><program><callstmt pos=\"1:1\"><dsgn pos=\"1:1\"><node text=\"Print\" pos=\"1:6\"/>"
            "<expr pos=\"1:7\" pos1=\"1:10\"><string text=\"'tree'\" "
            "pos=\"1:10\"/></expr></dsgn></callstmt></program>");
    };
    EXPECT_EQ(run(QStringLiteral("PascalScript"), QStringLiteral("uses 'u.pas';\nbegin\nend.")), QString());
    EXPECT_EQ(printed, QStringList({"tree"}));
}

TEST_F(ScriptTest, InheritedConstructorsGiveTheClassTheyAreCalledOn)
{
    TfsClassVariable* base = script.AddClass(QStringLiteral("TTestBase"), QStringLiteral("TObject"));
    base->AddConstructor(QStringLiteral("constructor Create"), [](TObject*, TfsClassVariable*, const QString&,
                                                                  TfsCallArgs) { return Variant(new TTestButton); });
    script.AddClass(QStringLiteral("TTestDerived"), QStringLiteral("TTestBase"));
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("var d: TTestDerived; b: TTestBase;\n"
                                 "begin\n  d := TTestDerived.Create;\n  b := d;\n  b.Free;\nend.")),
              QString());
    EXPECT_EQ(run(QStringLiteral("PascalScript"),
                  QStringLiteral("var d2: TTestDerived;\nbegin\n  d2 := TTestBase.Create;\nend.")),
              QStringLiteral("3:9 Incompatible types: 'TTestDerived', 'TTestBase'"));
}

// Each thread runs scripts with its own interpreter state: a script deep in recursion on one thread (its
// host call waits there) leaves another thread's script the whole call depth, and each gets back its own
// recursive locals.
TEST(InterpreterState, ThreadsHaveTheirOwnCallDepthAndSavedValues)
{
    fsRegisterBuiltinModules();
    const QString text = QStringLiteral("var total: Integer;\n"
                                        "procedure Down(n: Integer);\n"
                                        "var here: Integer;\n"
                                        "begin\n"
                                        "  here := n * 3;\n"
                                        "  if n > 0 then Down(n - 1) else Wait;\n"
                                        "  total := total + here;\n"
                                        "end;\n"
                                        "begin\n"
                                        "  total := 0;\n"
                                        "  Down(1200);\n"
                                        "end.");
    std::atomic<int> waiting{0};
    std::atomic<bool> release{false};
    TfsScript scripts[2];
    for (int i = 0; i < 2; ++i) {
        TfsScript& s = scripts[i];
        s.SetParent(fsGlobalUnit());
        // The first script waits at the bottom of its recursion until the second has finished.
        s.AddMethod(QStringLiteral("procedure Wait"), [&, i](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) {
            if (i == 0) {
                waiting = 1;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return Variant();
        });
        s.Lines = text.split(QLatin1Char('\n'));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg.toStdString();
    }
    QString errors[2];
    std::atomic<bool> firstEnded{false};
    auto runOn = [&](int i) {
        try {
            scripts[i].Execute();
        } catch (const ScriptError& e) {
            errors[i] = e.message();
        }
        if (i == 0)
            firstEnded = true;
    };
    // Threads with room for the recursion also in a sanitized build (its frames are larger).
    auto thread = [&](int i) {
        std::unique_ptr<QThread> t(QThread::create(runOn, i));
        t->setStackSize(256u << 20);
        t->start();
        return t;
    };
    const auto first = thread(0);
    while (!waiting && !firstEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread(1)->wait();
    release = true;
    first->wait();
    const int expected = 3 * 1200 * 1201 / 2;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errors[i].toStdString(), "") << i;
        EXPECT_EQ(scripts[i].variable(QStringLiteral("total")).toInt(), expected) << i;
    }
}

// Type names belong to the process, not to the item or node that first named them: a name reads back
// as it was given whichever thread added it, equal names share one text, and the text outlives its item.
TEST(TypeNames, KeptOnceForTheProcessAndReadFromAnyThread)
{
    // Equal length and first letter: all meet in one slot of a thread's recent names. Past 256 names the
    // table spans several blocks.
    constexpr int kNames = 3000;
    auto nameOf = [](int i) { return QStringLiteral("TKept%1").arg(i, 5, 10, QLatin1Char('0')); };
    std::vector<TfsTypeName> up(kNames), down(kNames);
    std::thread a([&] {
        for (int i = 0; i < kNames; ++i)
            up[size_t(i)] = nameOf(i);
    });
    std::thread b([&] {
        for (int i = kNames - 1; i >= 0; --i)
            down[size_t(i)] = nameOf(i);
    });
    a.join();
    b.join();
    for (int i = 0; i < kNames; ++i) {
        ASSERT_EQ(up[size_t(i)].text(), nameOf(i));
        ASSERT_EQ(&up[size_t(i)].text(), &down[size_t(i)].text()) << i;
    }
    EXPECT_NE(&up[0].text(), &up[1].text());

    const QString* kept;
    {
        TfsVariable item(QStringLiteral("v"), fvtClass, QStringLiteral("TKeptType") + QString::number(kNames));
        kept = &static_cast<const QString&>(item.TypeName);
        EXPECT_EQ(item.TypeText(), QStringLiteral("TKeptType3000"));
    }
    EXPECT_EQ(*kept, QStringLiteral("TKeptType3000"));
    EXPECT_EQ(&TfsTypeName(QStringLiteral("TKeptType3000")).text(), kept);

    TfsTypeName t = QStringLiteral("Integer");
    EXPECT_FALSE(t.isEmpty());
    t = QString();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.text().isEmpty());
}
