// The time and files functions from ormivex-run, in each script language: message lines come out on
// standard output and a dialog reads its answer from standard input. The fixtures in test_files_scripts/
// carry their expected lines as "expect:" comments, in order.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each row is a script that is written into the temporary folder before it is run.
struct LanguageScript {
    const char* file;
    // The text is UTF-8, because the Pascal row has non-ASCII names, and it is decoded before
    // QString::arg puts in the folder path.
    const char* text; // %1 stands for the tree's folder
} const scripts[] = {
    {"tree.pas", "#language PascalScript\n"
                 "var L: TStringList; i: Integer;\n"
                 "begin\n"
                 "  L := TStringList.Create;\n"
                 "  Msg_Add(IntToStr(Каталоги_Дерево_Получить('%1', L, true, true)));\n"
                 "  for i := 0 to L.Count - 1 do Msg_Add(L[i]);\n"
                 "  L.Free;\n"
                 "  Msg_Add('[' + Time_Plus_Minutes('23:50', 20) + ']');\n"
                 "  if String_IsTime('9ю05') then Msg_Add('time');\n"
                 "  Msg_Add(Dir_Select('', 'Pick', ''));\n"
                 "end.\n"},
    {"tree.js", "#language JScript\n"
                "var L = new TStringList;\n"
                "Msg_Add(IntToStr(Dirs_Tree_Get(\"%1\", L, true, true)));\n"
                "for (var i = 0; i < L.Count; i++) Msg_Add(L[i]);\n"
                "L.Free();\n"
                "Msg_Add(\"[\" + Time_Plus_Minutes(\"23:50\", 20) + \"]\");\n"
                "if (String_IsTime(\"9ю05\")) Msg_Add(\"time\");\n"
                "Msg_Add(Dir_Select(\"\", \"Pick\", \"\"));\n"},
    {"tree.cpp", "#language C++Script\n"
                 "TStringList L = new TStringList;\n"
                 "int i;\n"
                 "{\n"
                 "  Msg_Add(IntToStr(dirs_tree_get(\"%1\", L, true, true)));\n"
                 "  for (i = 0; i < L.Count; i++) Msg_Add(L[i]);\n"
                 "  delete L;\n"
                 "  Msg_Add(\"[\" + Time_Plus_Minutes(\"23:50\", 20) + \"]\");\n"
                 "  if (String_IsTime(\"9ю05\")) Msg_Add(\"time\");\n"
                 "  Msg_Add(Dir_Select(\"\", \"Pick\", \"\"));\n"
                 "}\n"},
    {"tree.vb", "#language BasicScript\n"
                "Dim L, i\n"
                "L = New TStringList\n"
                "Msg_Add(IntToStr(DIRS_TREE_GET(\"%1\", L, true, true)))\n"
                "For i = 0 To L.Count - 1\n"
                "  Msg_Add(L.Strings(i))\n"
                "Next\n"
                "L.Free\n"
                "Msg_Add(\"[\" & Time_Plus_Minutes(\"23:50\", 20) & \"]\")\n"
                "If String_IsTime(\"9ю05\") Then\n"
                "  Msg_Add(\"time\")\n"
                "End If\n"
                "Msg_Add(Dir_Select(\"\", \"Pick\", \"\"))\n"},
};

} // namespace

// Each of the four scripts runs twice, once with a folder answer on standard input and once with
// input closed at once. The tree holds A, A/X, B and .git, and the expected "3", "A=1", "A/X=2",
// "B=1" show three entries as paths relative to the tree with their depth, with the dot folder
// left out. "[]" is the bracketed result of adding 20 minutes to 23:50.
TEST(FilesFromTheRunner, TreeTimeAndDialogInEachLanguage)
{
    // The path comes from a build-time macro. If the runner is not built, the assert stops the
    // test with a hint instead of failing every run.
    const QString runner = QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run");
    ASSERT_TRUE(QFileInfo(runner).isExecutable()) << "build ormivex-run first";
    // Everything lives under this folder, which is removed when tmp goes out of scope at the end
    // of the test.
    QTemporaryDir tmp;
    const QString tree = tmp.path() + "/T";
    // mkpath makes A and A/X in one call.
    ASSERT_TRUE(QDir().mkpath(tree + "/A/X"));
    ASSERT_TRUE(QDir().mkpath(tree + "/B"));
    // The expected lines have no ".git" entry, so this folder checks that the tree listing leaves
    // it out.
    ASSERT_TRUE(QDir().mkpath(tree + "/.git"));
    for (const LanguageScript& s : scripts) {
        const QString path = tmp.path() + u'/' + s.file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The tree path goes into a quoted string literal of the script, so it is put in as text
        // after decoding and then encoded back to UTF-8.
        f.write(QString::fromUtf8(s.text).arg(tree).toUtf8());
        // Closing flushes the file before the runner reads it.
        f.close();

        for (const bool answered : {true, false}) {
            QProcess run;
            // The script's path is the last argument, and --program-dir points the runner at the
            // temporary folder.
            run.start(runner, {"--program-dir", tmp.path(), path});
            // The answer is written only once the process has started.
            ASSERT_TRUE(run.waitForStarted());
            if (answered)
                run.write((tree + "/A\n").toUtf8());
            // Closing stdin gives the folder dialog end of input. In the unanswered run this is
            // what cancels it, and without it the wait below, which has no time limit, could hang.
            run.closeWriteChannel();
            ASSERT_TRUE(run.waitForFinished(-1));
            // split keeps an empty last element after the final newline, which is why the expected
            // list ends with "".
            const QStringList out = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
            // Standard error is attached to the message so a failing run shows why.
            EXPECT_EQ(run.exitCode(), 0) << s.file << ": " << run.readAllStandardError().constData();
            // The answered dialog gives the folder with "/"; the end of input cancels it.
            EXPECT_EQ(out, (QStringList{"3", "A=1", "A/X=2", "B=1", "[]", "time", answered ? tree + "/A/" : "", ""}))
                << s.file;
        }
    }
}

namespace {

// The same build-time path as in the first test, kept in one place for the fixture test.
QString runnerPath()
{
    return QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run");
}

// Collects, in file order, the text after "expect:" on each line that has a "//" or "'" comment
// marker anywhere in it. One space after the colon and all trailing whitespace, "\r" included, are
// dropped. For example, "Msg_Add(1); // expect: 12  " gives "12".
QStringList expectedLines(const QString& text)
{
    // Static, so the pattern is compiled once and not for every fixture.
    static const QRegularExpression re(QStringLiteral(R"((?://|')\s*expect:[ ]?(.*?)\s*$)"));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            lines << m.captured(1);
    }
    return lines;
}

} // namespace

// Every fixture with one of the four script extensions runs in its own process with input closed.
// Its standard output, split into lines, must equal the fixture's "expect:" lines.
TEST(FilesFromTheRunner, FixturesPrintTheirExpectedLines)
{
    ASSERT_TRUE(QFileInfo(runnerPath()).isExecutable()) << "build ormivex-run first";
    const QDir fixtures(QStringLiteral(ORMIVEX_SOURCE_DIR "/tests/library/test_files_scripts"));
    // QDir::Name sorts the files, so fixtures run and report in a fixed order.
    const QStringList files = fixtures.entryList({"*.pas", "*.js", "*.cpp", "*.vb"}, QDir::Files, QDir::Name);
    // At least four files are required, so a wrong folder path cannot pass by finding nothing.
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        QFile f(fixtures.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList expected = expectedLines(QString::fromUtf8(f.readAll()));
        // A fresh program folder for each fixture, so nothing one script leaves behind reaches the
        // next.
        QTemporaryDir program;
        QProcess run;
        run.start(runnerPath(), {"--program-dir", program.path(), fixtures.filePath(name)});
        ASSERT_TRUE(run.waitForStarted());
        // No answers are sent, so any dialog in these fixtures meets end of input.
        run.closeWriteChannel();
        ASSERT_TRUE(run.waitForFinished(-1));
        QStringList out = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
        // The empty element left by the final newline is dropped because expectedLines has none.
        // Empty output gives {""}, which becomes {}.
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        EXPECT_EQ(run.exitCode(), 0) << name.toStdString() << ": " << run.readAllStandardError().constData();
        EXPECT_EQ(out, expected) << name.toStdString();
    }
}
