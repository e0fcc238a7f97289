// The built-in library in the global program: what is registered and how, the dialogs through the UI
// services, and the exception variables shared by every program.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/sys_functions.h"
#include "platform/headless_ui.h"

namespace ormivex {
namespace {

// Every test that needs the global program calls this, so registering the built-in modules again
// must leave the global program usable.
TfsScript* globalProgram()
{
    fsRegisterBuiltinModules();
    return fsGlobalUnit();
}

// Runs a PascalScript text whose program has Print; returns the printed lines.
QStringList run(const QString& text)
{
    // Print is added to each script separately and collects a[0].toText(). The script's parent is
    // the global program, so its names resolve there. A compile error is reported as a failure
    // with its position and message and yields an empty list. A runtime error from Execute is not
    // caught here and reaches the caller.
    QStringList printed;
    TfsScript script;
    script.SetParent(globalProgram());
    script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                     [&](TObject*, TfsClassVariable*, const QString&, TfsCallArgs a) {
                         printed << a[0].toText();
                         return Variant();
                     });
    script.Lines = text.split(u'\n');
    if (!script.Compile()) {
        ADD_FAILURE() << script.ErrorPos.toStdString() << " " << script.ErrorMsg.toStdString();
        return printed;
    }
    script.Execute();
    return printed;
}

TEST(SysFunctions, FunctionsAreRegisteredWithTheirDeclarations)
{
    // Each row gives the category, the parameter count, the by-reference positions as a string of
    // digits, and the result type. An empty result skips the type check.
    TfsScript* g = globalProgram();
    const struct {
        const char* name;
        const char* category;
        int params;
        const char* varParams; // positions of by-reference parameters
        const char* result;    // "" for a procedure
    } table[] = {
        {"IntToStr", "ctConv", 1, "", "String"},
        {"BoolToStr", "ctConv", 1, "", "String"},
        {"StrToInt64", "ctConv", 1, "", "Integer"},
        {"StrToBool", "ctConv", 1, "", "Boolean"},
        {"Format", "ctFormat", 2, "", "String"},
        {"FormatMaskText", "ctFormat", 2, "", "String"},
        {"DecodeDate", "ctDate", 4, "123", ""},
        {"DecodeTime", "ctDate", 5, "1234", ""},
        {"DaysInMonth", "ctDate", 2, "", "Integer"},
        {"Delete", "ctString", 3, "0", ""},
        {"DeleteStr", "ctString", 3, "0", ""},
        {"Insert", "ctString", 3, "1", ""},
        {"SetLength", "ctString", 2, "0", ""},
        {"Int", "ctMath", 1, "", "Integer"},
        {"Pi", "ctMath", 0, "", "Extended"},
        {"Inc", "ctOther", 2, "0", ""},
        {"Dec", "ctOther", 2, "0", ""},
        {"ValidDate", "ctConv", 1, "", "Boolean"},
        {"VarArrayCreate", "ctOther", 2, "", "Variant"},
        {"VarType", "ctOther", 1, "", "Integer"},
    };
    for (const auto& row : table) {
        TfsCustomVariable* item = g->Find(QString::fromLatin1(row.name));
        ASSERT_NE(item, nullptr) << row.name;
        ASSERT_EQ(item->Kind(), TfsItemKind::Method) << row.name;
        auto* m = static_cast<TfsMethodHelper*>(item);
        EXPECT_EQ(m->Category, QString::fromLatin1(row.category)) << row.name;
        ASSERT_EQ(m->Count(), row.params) << row.name;
        // Builds the by-reference positions as digits: for DecodeTime, parameters 1 to 4 are by
        // reference and 0 is not, giving "1234". One digit per position is enough for these
        // counts.
        QString vars;
        for (int i = 0; i < m->Count(); ++i)
            if (m->Params(i)->IsVarParam)
                vars += QString::number(i);
        EXPECT_EQ(vars, QString::fromLatin1(row.varParams)) << row.name;
        if (*row.result) {
            EXPECT_EQ(m->TypeText(), QString::fromLatin1(row.result)) << row.name;
        }
    }
    // Inc's step is optional with the default 1.
    auto* inc = static_cast<TfsMethodHelper*>(g->Find(QStringLiteral("Inc")));
    EXPECT_TRUE(inc->Params(1)->IsOptional);
    EXPECT_EQ(inc->Params(1)->DefValue.toInt(), 1);
}

TEST(SysFunctions, TypesConstantsAndModuleNames)
{
    // Constants are found through FindInChain and compared as 64-bit numbers. The clBtnFace entry
    // is built by casting to int first, so the expected value is negative and the constant must
    // read back with that sign.
    TfsScript* g = globalProgram();
    const struct {
        const char* name;
        qint64 value;
    } consts[] = {
        {"varString", 256},
        {"varByRef", 16384},
        {"nil", 0},
        {"fmCreate", 65535},
        {"soFromEnd", 2},
        {"dupError", 2},
        {"poLandscape", 1},
        {"clRed", 0x0000FF},
        {"clBtnFace", qint64(int(0xFF00000F))},
        {"mrYes", 6},
        {"crHourGlass", -11},
        {"VK_F12", 123},
        {"ssCtrl", 4},
        {"fsItalic", 2},
        {"mbNo", 2},
        {"mtConfirmation", 3},
        {"alClient", 5},
        {"bkAll", 10},
        {"ofForceShowHidden", 2097152},
    };
    for (const auto& c : consts) {
        TfsCustomVariable* item = g->FindInChain(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->Value.toInt64(), c.value) << c.name;
    }
    // TypeOf maps a declared type name to the value kind scripts store it as. Pointer is kept as a
    // plain variant.
    EXPECT_EQ(g->TypeOf(QStringLiteral("TDateTime")), fvtFloat);
    EXPECT_EQ(g->TypeOf(QStringLiteral("TColor")), fvtInt);
    EXPECT_EQ(g->TypeOf(QStringLiteral("TNumGlyphs")), fvtInt);
    EXPECT_EQ(g->TypeOf(QStringLiteral("Pointer")), fvtVariant);
    // Each listed class must be declared in the global program.
    for (const char* cls : {"TObject", "TStrings", "TStringList", "TList", "TFileStream", "TfsXMLDocument"})
        EXPECT_NE(g->FindClass(QString::fromLatin1(cls)), nullptr) << cls;
}

TEST(SysFunctions, DialogsGoThroughTheUiServices)
{
    // Each case feeds the dialogs' answers from memory. With "Yes", MessageDlg returns 6, and
    // InputQuery reads "my text" and returns True, printed as -1. With "no", it returns 7, input
    // runs out, InputQuery returns False (0) and leaves s as "start". In both cases InputBox finds
    // no input left and returns its default, s.
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"Yes\nmy text\n", "6|-1|my text|my text"},
        {"no\n", "7|0|start|start"},
    };
    for (const Case& c : cases) {
        FILE* in = fmemopen(const_cast<char*>(c.input), std::strlen(c.input), "r");
        // The stream gets one byte less than the buffer, so the zeroed last byte always ends the
        // text read by fromUtf8.
        char outBuf[4096] = {};
        FILE* out = fmemopen(outBuf, sizeof outBuf - 1, "w");
        HeadlessUi ui(in, out);
        setUiServices(&ui);
        const QStringList printed =
            run(QStringLiteral("var s: String; ok: Boolean;\n"
                               "begin\n"
                               "  ShowMessage(42);\n"
                               "  Print(MessageDlg('Text', mtConfirmation, mbYes + mbNo, 0));\n"
                               "  s := 'start';\n"
                               "  ok := InputQuery('Caption', 'Prompt', s);\n"
                               "  Print(BoolToStr(ok) + '|' + s + '|' + InputBox('C', 'P', s));\n"
                               "end."));
        // The UI services are cleared before the streams are closed, so no later dialog can reach
        // a closed FILE.
        setUiServices(nullptr);
        std::fclose(in);
        std::fclose(out);
        EXPECT_EQ(printed.join(u'|'), QString::fromLatin1(c.output));
        // ShowMessage's 42 must come out first, followed by the message dialog's text.
        EXPECT_TRUE(QString::fromUtf8(outBuf).startsWith(QStringLiteral("42\nText"))) << outBuf;
    }
}

TEST(SysFunctions, ExceptionMessageIsSharedByEveryProgram)
{
    // The two scripts are separate objects, so the second only sees the message through the
    // exception variables in the global program.
    run(QStringLiteral("begin try RaiseException('from the first'); except end; end."));
    EXPECT_EQ(run(QStringLiteral("begin Print(ExceptionMessage); end.")),
              QStringList{QStringLiteral("from the first")});
}

TEST(SysFunctions, AutomationClassesByProgramIdentifier)
{
    // Echo answers any call with the name of the member called, so o.Hello yields "Hello".
    struct Echo : TfsAutomationObject {
        Variant invoke(const QString& name, std::span<Variant>, TfsInvokeKind) override { return Variant(name); }
    };
    fsRegisterAutomationClass(QStringLiteral("Test.Echo"), [] { return new Echo; });
    // The identifier is registered as "Test.Echo" and requested as "test.echo", so lookup ignores
    // case.
    EXPECT_EQ(run(QStringLiteral("var o: Variant; begin o := CreateOleObject('test.echo'); Print(o.Hello); end.")),
              QStringList{QStringLiteral("Hello")});
    // An unregistered identifier raises ScriptError instead of returning null.
    EXPECT_THROW(fsCreateAutomationObject(QStringLiteral("Missing.Server")), ScriptError);
}

} // namespace
} // namespace ormivex
