// A program compiled again and again with errors (as the editor checks a script while it is written)
// keeps nothing of the failed builds: whatever the builder made before the error is freed. Under the
// leak checker (the sanitizer build), a thousand failing compiles in one process leave no leak.
#include <gtest/gtest.h>

#include "engine/script.h"
#include "engine/sys_functions.h"
#include "platform/format_settings.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace ormivex;

TEST(FailedCompiles, LeaveNothingBehind)
{
    setFormatSettings(defaultFormatSettings());
    fsRegisterBuiltinModules();
    // Errors at many stages of a build: in declarations, in procedures with their parameters and
    // locals made, inside `with`, in expressions with designators built, in the parser.
    const struct {
        const char* language;
        const char* text;
    } failing[] = {
        {"PascalScript", "var a: Integer;\nbegin\n  a := 'x';\nend."},
        {"PascalScript", "var a: Integer;\nvar a: String;\nbegin\nend."},
        {"PascalScript", "var a: TNoSuchClass;\nbegin\nend."},
        {"PascalScript", "var n: Integer;\nvar a: array[0..n div 0] of Integer;\nbegin\nend."},
        {"PascalScript", "var a: array[0..2000000000, 0..2000000000] of Integer;\nbegin\nend."},
        {"PascalScript", "const c = 1 div 0;\nbegin\nend."},
        {"PascalScript", "procedure P(a: Integer; var b: String);\nvar q, r: Integer;\nbegin\n  q := Nope(a);\nend;\n"
                         "begin\nend."},
        {"PascalScript",
         "function F(a: Integer = 2): Integer;\nbegin\n  Result := a + Missing;\nend;\nbegin\n  F;\nend."},
        {"PascalScript",
         "var s: TStringList;\nbegin\n  s := TStringList.Create;\n  with s do\n    Add(1, 2, 3);\nend."},
        {"PascalScript", "var a: array[1..3] of Integer;\nbegin\n  a[1] := Copy('abc', 1, 2, 3, 4);\nend."},
        {"PascalScript", "begin\n  x := (1 + ;\nend."},
        {"JScript", "var x = 1;\nfunction f(a) { var b = a; return b(; }\nf(x);\n"},
        {"C++Script", "int f(int a) { int b = a; b = \"s\"; return b; }\n{ f(1); }\n"},
        {"C++Script", "{ int x = \"s\"; }\n"},
        {"BasicScript", "dim x as TNoSuchType\n"},
        {"PascalScript", "begin\n  if 1 then\n    Unknown1\n  else if 2 then\n    Unknown2;\nend."},
    };
    TfsScript script;
    script.SetParent(fsGlobalUnit());
    std::vector<QString> firstErrors;
    for (int round = 0; round < 1000 / int(std::size(failing)) + 1; ++round) {
        for (std::size_t i = 0; i < std::size(failing); ++i) {
            script.Clear();
            script.SyntaxType = QString::fromLatin1(failing[i].language);
            script.Lines = QString::fromLatin1(failing[i].text).split(u'\n');
            ASSERT_FALSE(script.Compile()) << failing[i].text;
            const QString error = script.ErrorPos + u' ' + script.ErrorMsg;
            if (round == 0) {
                EXPECT_FALSE(script.ErrorMsg.isEmpty()) << failing[i].text;
                firstErrors.push_back(error);
            } else {
                ASSERT_EQ(error, firstErrors[i]) << "another error on compiling again: " << failing[i].text;
            }
        }
    }
    script.Clear();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
