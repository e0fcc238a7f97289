// The grammar-driven parser with the four grammars: syntax trees, positions, errors, units.
#include "engine/grammars.h"
#include "engine/ilparser.h"
#include "engine/script_error.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace ormivex;

namespace {

// ORMIVEX_SOURCE_DIR is a string macro defined at build time, joined here by literal
// concatenation.
const QString kFixtures = QStringLiteral(ORMIVEX_SOURCE_DIR "/tests/engine/test_parser_fixtures/");

// name, or name:text for leaves; children in parentheses; the copied `types` left out.
QString dump(const TfsXMLItem* item)
{
    QString s = item->Name;
    // Checking the raw attribute text, not the value, keeps an empty text visible: an element with
    // text="" dumps as "inverse:".
    if (item->Text.contains(u"text="))
        s += u':' + item->Prop("text");
    QStringList kids;
    for (const TfsXMLItem* c : item->Children()) {
        if (c->Name != u"types")
            kids << dump(c);
    }
    // Leaves get no parentheses, so "node:x" stands alone.
    if (!kids.isEmpty())
        s += u'(' + kids.join(u',') + u')';
    return s;
}

QString readFile(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT lets the test go on, with an empty text, after a failed open.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Walks the whole tree, including the types element that dump leaves out.
void collectNames(const TfsXMLItem* item, QSet<QString>& names)
{
    names.insert(item->Name);
    for (const TfsXMLItem* c : item->Children())
        collectNames(c, names);
}

// tree is filled only when the parse succeeded; error is "position message".
struct Parsed {
    bool ok;
    QString tree, error;
};

Parsed parse(const QString& language, const QString& text)
{
    TfsILParser p;
    p.SelectLanguage(language);
    const bool ok = p.ParseSource(text);
    // The error is built on success as well; callers read it only for failures or for their
    // messages.
    return {ok, ok ? dump(p.SyntaxTree().Root()) : QString(), p.ErrorPos + u' ' + p.ErrorMsg};
}

} // namespace

TEST(Parser, AssignmentTreeWithPositions)
{
    TfsILParser p;
    p.SelectLanguage("PascalScript");
    ASSERT_TRUE(p.ParseSource("begin\n\nx := y + 1;\nend."));
    // Indented output uses two spaces per level and CRLF line ends, as the expected text does.
    p.SyntaxTree().IndentOutput = true;
    const QString text = QString::fromUtf8(p.SyntaxTree().SaveToBytes());
    // Elements take the position where they start, leaves the place just past their token: in "x
    // := y + 1", y starts at column 6 and its node reads 3:7, and "+" at column 8 reads 3:9. pos1
    // on the expression is the end of its last leaf.
    EXPECT_TRUE(text.contains("    <assignstmt pos=\"3:1\">\r\n"
                              "      <dsgn pos=\"3:1\">\r\n"
                              "        <node text=\"x\" pos=\"3:2\"/>\r\n"
                              "      </dsgn>\r\n"
                              "      <expr pos=\"3:6\" pos1=\"3:11\">\r\n"
                              "        <dsgn pos=\"3:6\">\r\n"
                              "          <node text=\"y\" pos=\"3:7\"/>\r\n"
                              "        </dsgn>\r\n"
                              "        <op text=\"+\" pos=\"3:9\"/>\r\n"
                              "        <number text=\"1\" pos=\"3:11\"/>\r\n"
                              "      </expr>\r\n"
                              "    </assignstmt>\r\n"))
        << text.toStdString();
    // The grammar's types close the tree.
    const TfsXMLItem* root = p.SyntaxTree().Root();
    EXPECT_EQ(root->Name, u"program");
    // The last child of the root is the types element.
    EXPECT_EQ(root->Items(root->Count() - 1)->Name, u"types");
}

TEST(Parser, Trees)
{
    // Trees are in dump's format. Some rewrite their source: "<a.b>" becomes a call of Get with
    // the string 'a.b', and the C++ hex 0x10 becomes $10.
    struct Case {
        const char* language;
        const char* text;
        const char* tree;
    } cases[] = {
        {"PascalScript", "var a, b: Integer;\nbegin\nend.", "program(var(ident:a,ident:b,type:Integer),compoundstmt)"},
        {"PascalScript", "begin case x of 1: a; 2: end; end.",
         "program(compoundstmt(casestmt(expr(dsgn(node:x)),caseselector(set(expr(number:1)),"
         "callstmt(dsgn(node:a))),caseselector(set(expr(number:2))))))"},
        {"PascalScript", "begin x := -a[1] * (2) <> 'q'#39; end.",
         "program(compoundstmt(assignstmt(dsgn(node:x),expr(op:unminus,dsgn(node:a,node:[,expr(number:1)),"
         "op:*,op:(,expr(number:2),op:),op:<>,string:'q''))))"},
        {"PascalScript", "begin f(1, 2).x; end.",
         "program(compoundstmt(callstmt(dsgn(node:f,expr(number:1),expr(number:2),node:x))))"},
        // The failed range alternative leaves its expression behind: a single bound appears twice.
        {"PascalScript", "var a: array [1..2, 3] of Integer; begin end.",
         "program(var(ident:a,array(dim(expr(number:1),expr(number:2)),dim(expr(number:3),expr(number:3))),"
         "type:Integer),compoundstmt)"},
        {"PascalScript", "begin x := <a.b>; end.",
         "program(compoundstmt(assignstmt(dsgn(node:x),expr(dsgn(node:Get,expr(string:'a.b'))))))"},
        {"C++Script", "{ x++; x += 2; }",
         "program(compoundstmt(callstmt(dsgn(node:x),modificator:+),"
         "assignstmt(dsgn(node:x),modificator:+,expr(number:2))))"},
        {"C++Script", "#define N 0x10\nint a = 1, b[3][2];\n{}",
         "program(const(ident:N,expr(number:$10)),var(type:int,ident:a,init(expr(number:1)),ident:b,"
         "array(dim(expr(number:3)),dim(expr(number:2)))),compoundstmt)"},
        {"C++Script", "void f(int a, int &b = 2) { return; }\n{}",
         "program(function(type:void,name:f,parameters(var(type:int,ident:a),var(type:int,varparam:&,ident:b,"
         "init(expr(number:2)))),compoundstmt(return)),compoundstmt)"},
        {"C++Script", "{ do x = 1; while (a); }",
         "program(compoundstmt(repeatstmt(assignstmt(dsgn(node:x),expr(number:1)),expr(dsgn(node:a)),"
         "inverse:)))"},
        {"JScript", "a = 1\nb = \"s\\n\"",
         "program(compoundstmt(assignstmt(dsgn(node:a),expr(number:1)),assignstmt(dsgn(node:b),"
         "expr(string:'s\n'))))"},
        {"JScript", "IF (a) Break", "program(compoundstmt(ifstmt(expr(dsgn(node:a)),thenstmt(break))))"},
        {"BasicScript", "If a Then b = 1 : c = 2\n",
         "program(compoundstmt(ifstmt(expr(dsgn(node:a)),thenstmt(assignstmt(dsgn(node:b),expr(number:1)),"
         "assignstmt(dsgn(node:c),expr(number:2))))))"},
        {"BasicScript", "x = 1 _\n + 2 ' note\nrem whole line\n",
         "program(compoundstmt(assignstmt(dsgn(node:x),expr(number:1,op:+,number:2))))"},
        {"BasicScript", "Dim d As Decimal\n", "program(compoundstmt(var(ident:d,type:Decimal)))"},
        {"BasicScript", "Sub S(ByRef a)\nEnd Sub\n",
         "program(compoundstmt(procedure(name:S,parameters(varparams,var(ident:a)),exit)))"},
    };
    for (const Case& c : cases) {
        const Parsed r = parse(c.language, QString::fromUtf8(c.text));
        // EXPECT keeps every case running; the error text shows where a parse stopped.
        EXPECT_TRUE(r.ok) << c.text << " -> " << r.error.toStdString();
        EXPECT_EQ(r.tree.toStdString(), c.tree) << c.text;
    }
}

TEST(Parser, SyntaxErrors)
{
    // Errors read "line:column message", with the column of the place where the grammar gave up:
    // in "begin a := 1 b := 2 end." the b at column 14 is where ';' was expected, and "begin end"
    // of 9 characters fails at 1:10, one past its end.
    struct Case {
        const char* language;
        const char* text;
        const char* error;
    } cases[] = {
        {"PascalScript", "begin a := 1 b := 2 end.", "1:14 ';' expected"},
        {"PascalScript", "var a: Integer\nbegin end.", "2:1 ';' expected"},
        {"PascalScript", "begin x := ; end.", "1:12 Expression expected"},
        {"PascalScript", "begin end", "1:10 '.' expected"},
        {"PascalScript", "begin if x y := 1; end.", "1:12 'THEN' expected"},
        {"PascalScript", "begin s := 'abc; end.", "1:12 Expression expected"},
        {"PascalScript", "begin { never closed end.", "1:26 ';' expected"},
        {"PascalScript", "begin\n  for i := 1 do x; end.", "2:14 'TO' or 'DOWNTO' expected"},
        {"C++Script", "{ If (a) b = 1; }", "1:10 ';' expected"},
        {"C++Script", "{ x = 1; ", "1:10 '}' expected"},
        {"JScript", "x = ;", "1:5 Expression expected"},
        {"JScript", "while (a { }", "1:10 ')' expected"},
        {"BasicScript", "x = 1 y\n", "1:7 End of line expected"},
        {"BasicScript", "If a Then\nb = 1\n", "3:1 'END' expected"},
        {"BasicScript", "For i = 1 To 3\nNext i\n", "2:6 End of line expected"},
    };
    for (const Case& c : cases) {
        const Parsed r = parse(c.language, QString::fromUtf8(c.text));
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error.toStdString(), c.error) << c.text;
    }
}

// Realistic scripts with every statement kind of each grammar, their units beside them.
TEST(Parser, FullScripts)
{
    // nodes lists, split by spaces, element names that must each appear somewhere in the file's
    // tree.
    struct Case {
        const char* file;
        const char* nodes;
    } cases[] = {
        {"full.pas", "uses const var array dim init expr set dsgn assignstmt callstmt compoundstmt ifstmt thenstmt "
                     "elsestmt casestmt caseselector repeatstmt whilestmt forstmt trystmt finallystmt exceptstmt "
                     "function procedure parameters varparams with break continue exit range downto addr"},
        {"full.cpp", "uses const var array dim init expr new dsgn empty break continue exit delete assignstmt "
                     "callstmt return compoundstmt ifstmt thenstmt elsestmt casestmt caseselector repeatstmt "
                     "whilestmt cppforstmt trystmt finallystmt exceptstmt function parameters modificator "
                     "inverse varparam"},
        {"full.js", "uses var array dim init expr new dsgn break delete assignstmt callstmt return compoundstmt "
                    "ifstmt thenstmt elsestmt casestmt caseselector repeatstmt whilestmt cppforstmt trystmt "
                    "finallystmt exceptstmt function parameters with varparam"},
        {"full.vb", "uses var array init expr new dsgn assignstmt callstmt return compoundstmt ifstmt thenstmt "
                    "elsestmt casestmt caseselector repeatstmt whilestmt vbforstmt trystmt exceptstmt function "
                    "procedure parameters varparams with exit inverse"},
    };
    for (const Case& c : cases) {
        TfsILParser p;
        // The fixture scripts name their units, which are searched for in this directory.
        p.IncludePath = QStringList{kFixtures};
        p.SelectLanguage("PascalScript"); // each file names its language on its first line
        const bool ok = p.ParseSource(readFile(kFixtures + QString::fromUtf8(c.file)));
        // Without a tree the name checks would mean nothing, so a failed parse stops the test.
        ASSERT_TRUE(ok) << c.file << ": " << p.ErrorPos.toStdString() << " " << p.ErrorMsg.toStdString();
        QSet<QString> names;
        collectNames(p.SyntaxTree().Root(), names);
        for (const QString& n : QString::fromUtf8(c.nodes).split(u' '))
            EXPECT_TRUE(names.contains(n)) << c.file << " lacks " << n.toStdString();
    }
}

TEST(Parser, LanguageLine)
{
    TfsILParser p;
    p.SelectLanguage("PascalScript");
    // The directive switches the language for the rest of the text; spaces around the name and a
    // CRLF ending are accepted.
    ASSERT_TRUE(p.ParseSource("#language  BasicScript \r\nx = 1\n"));
    EXPECT_EQ(p.Language(), u"BasicScript");
    EXPECT_EQ(dump(p.SyntaxTree().Root()), u"program(compoundstmt(assignstmt(dsgn(node:x),expr(number:1))))");
    EXPECT_EQ(p.SyntaxTree().Root()->Items(0)->Prop("pos"), u"2:1");
    // An unknown language is thrown as a ScriptError rather than reported through the return
    // value.
    try {
        p.ParseSource("#language Cobol\n");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), u"Language 'Cobol' not found");
    }
}

TEST(Parser, Units)
{
    QStringList asked;
    TfsILParser p;
    // The callback gets each unit's name and fills text; a name it does not know leaves text as
    // given.
    p.OnGetUnit = [&](const QString& name, QString& text) {
        asked << name;
        if (name == u"a.pas")
            text = "uses 'b.pas', 'A.PAS'; var a: Integer; begin end.";
        else if (name == u"b.pas")
            text = "var b: Integer; begin end.";
        else if (name == u"bad.pas")
            text = "\nbegin x := end.";
    };
    p.SelectLanguage("PascalScript");
    ASSERT_TRUE(p.ParseSource("uses 'a.pas', 'b.pas'; begin end."));
    EXPECT_EQ(asked, QStringList({"b.pas", "a.pas"})); // last first; each unit once
    // Each unit becomes a uses element that wraps the unit's own program tree, in the order the
    // units were loaded.
    EXPECT_EQ(dump(p.SyntaxTree().Root()),
              u"program(uses(program(var(ident:b,type:Integer),compoundstmt)),uses(program(var(ident:a,"
              u"type:Integer),compoundstmt)),compoundstmt)");
    EXPECT_EQ(p.SyntaxTree().Root()->Items(0)->Prop("unit"), u"b.pas");

    // An error inside a unit is reported with the unit's own line and column and the unit's name.
    EXPECT_FALSE(p.ParseSource("uses 'bad.pas'; begin end."));
    EXPECT_EQ(p.ErrorMsg, u"Expression expected");
    EXPECT_EQ(p.ErrorPos, u"2:12");
    EXPECT_EQ(p.ErrorUnit, u"bad.pas");

    TfsILParser files;
    // Directories are tried in order; the missing first one is passed over and the unit is found
    // in the second.
    files.IncludePath = QStringList{"/nonexistent", kFixtures};
    files.SelectLanguage("PascalScript");
    ASSERT_TRUE(files.ParseSource("uses 'unit1.pas'; begin FromUnit1; end."));
    // The unit's procedure is reached through uses, then its program, then that program's first
    // part.
    EXPECT_EQ(files.SyntaxTree().Root()->Items(0)->Items(0)->Items(0)->Name, u"procedure");
    try {
        files.ParseSource("uses 'missing.pas'; begin end.");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        // A unit found in no directory throws, and the message names the path under the last
        // directory of the search.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Cannot open file \"") + kFixtures + QStringLiteral("missing.pas\"")))
            << e.message().toStdString();
    }
}

TEST(Parser, SyntaxTreeText)
{
    // SyntaxTreeText returns whether parsing succeeded and writes either the XML tree or "Error in
    // position -> message".
    struct Case {
        const char* language;
        const char* text;
        bool ok;
        const char* output;
    } cases[] = {
        {"PascalScript", "begin a := 1 b := 2 end.", false, "Error in 1:14 -> ';' expected"},
        {"BasicScript", "", true, "<?xml version=\"1.0\"?>\r\n<program/>\r\n"},
        {"JScript", "#language Nope\nx = 1", false, "Error in  -> Language 'Nope' not found"},
        {"JScript", "x = 'a'", false, "Error in 1:5 -> Expression expected"},
        {"JScript", "x = \"<a>\"", true,
         "<?xml version=\"1.0\"?>\r\n<program>\r\n  <compoundstmt pos=\"1:1\">\r\n    <assignstmt pos=\"1:1\">\r\n"
         "      <dsgn pos=\"1:1\">\r\n        <node text=\"x\" pos=\"1:2\"/>\r\n      </dsgn>\r\n"
         "      <expr pos=\"1:5\" pos1=\"1:10\">\r\n        <string text=\"'&#60;a&#62;'\" pos=\"1:10\"/>\r\n"
         "      </expr>\r\n    </assignstmt>\r\n  </compoundstmt>\r\n  <types/>\r\n</program>\r\n"},
    };
    for (const Case& c : cases) {
        QString output;
        EXPECT_EQ(SyntaxTreeText(QString::fromUtf8(c.text), QString::fromLatin1(c.language), output), c.ok) << c.text;
        EXPECT_EQ(output.toStdString(), c.output) << c.text;
    }
}

TEST(Parser, GrammarErrorsAndRegistry)
{
    // The four built-in grammars are registered without any call from the test.
    for (const char* name : {"PascalScript", "C++Script", "JScript", "BasicScript"})
        EXPECT_TRUE(LanguageRegistered(QString::fromLatin1(name))) << name;
    // This grammar names a rule it never defines.
    RegisterLanguage("Broken", "<?xml version=\"1.0\"?><language text=\"Broken\"><program><nosuchrule/></program>"
                               "</language>");
    TfsILParser p;
    // Language names match regardless of case.
    p.SelectLanguage("broken");
    try {
        // The grammar fault surfaces when parsing, not when selecting the language.
        p.ParseSource("x");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), u"Invalid language definition");
    }
    // Registering a name again replaces its grammar.
    RegisterLanguage("BROKEN", "<?xml version=\"1.0\"?><language><program><ident add=\"n\"/></program></language>");
    p.SelectLanguage("Broken");
    ASSERT_TRUE(p.ParseSource("x"));
    EXPECT_EQ(dump(p.SyntaxTree().Root()), u"program(n:x)");
}

// The built-in grammars come from tables made at build time by a reader of their own; compiled, they must
// equal what the engine makes of the XML texts, which stay readable as documents.
TEST(Parser, BuiltinGrammarTablesMatchTheirTexts)
{
    for (const char* name : {"PascalScript", "C++Script", "JScript", "BasicScript"}) {
        // An empty difference means the compiled tables equal what the XML text yields.
        EXPECT_EQ(BuiltinGrammarDifference(QString::fromLatin1(name)).toStdString(), "") << name;
        TfsILParser p;
        p.SelectLanguage(QString::fromLatin1(name));
        const TfsXMLItem* root = p.GrammarRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Name, u"language");
        EXPECT_EQ(root->Prop("text"), QString::fromLatin1(name));
        // Find returns a child's index, or a negative value when there is none.
        EXPECT_GE(root->Find("parser"), 0) << name;
    }
}

TEST(Parser, HostileInputFailsCleanly)
{
    struct Case {
        const char* language;
        // Each text fails in its own way: deep parentheses, deep blocks, a long run of
        // continuations, an escape at the end of the text, and unclosed brackets of several kinds.
        QString text;
    } cases[] = {
        {"PascalScript", "begin x := " + QString(100000, u'(') + "1; end."},
        {"C++Script", "{" + QString(100000, u'{')},
        {"BasicScript", QString(50000, u'_') + "x"},
        {"JScript", QString("x = \"abc\\")},
        {"PascalScript", QString("begin x := <<<< [ \"")},
    };
    for (const Case& c : cases) {
        const Parsed r = parse(c.language, c.text);
        // Only failure is required here; where each case stops is checked separately.
        EXPECT_FALSE(r.ok) << c.language;
    }
    EXPECT_TRUE(
        parse("PascalScript", "begin x := " + QString(100000, u'(') + "1; end.").error.endsWith(u"Nesting too deep"));
}

// Where a parse gives up on nesting follows from the interpreter's count of grammar frames, plain rule
// references included: deep parentheses, blocks, brackets and nested statements stop where they always did.
TEST(Parser, NestingLimitStopsAtTheSamePlace)
{
    const struct {
        const char* language;
        QString text;
        const char* error;
    } cases[] = {
        {"PascalScript", "begin x := " + QString(100000, u'(') + "1; end.\n", "1:10010 Nesting too deep"},
        {"PascalScript", "begin\n" + QString("if a then ").repeated(40000) + "x := 1; end.\n", "2:90885 Nesting too deep"},
        {"PascalScript", "#language C++Script\n{" + QString(100000, u'{') + "\n", "2:8334 Nesting too deep"},
        {"PascalScript", "#language JScript\nx = " + QString(100000, u'[') + "1;\n", "2:6671 Nesting too deep"},
    };
    for (const auto& c : cases) {
        const Parsed r = parse(c.language, c.text);
        EXPECT_FALSE(r.ok);
        // Only the start of each huge text goes into the message.
        EXPECT_EQ(r.error.toStdString(), c.error) << c.text.left(30).toStdString();
    }
}

// Trees live in shared blocks: freeing one tree part by part, on another thread, while a copy of one of
// its parts and a new tree are in use, leaves the copy and the new tree whole.
TEST(Parser, TreesFreedPartByPartLeaveOtherTreesWhole)
{
    // Builds a program of numbered procedures, each with a parameter, a local variable and an if
    // statement, so names such as P1500 mark each part.
    const auto program = [](const QString& name, int procedures) {
        QString text;
        for (int i = 0; i < procedures; ++i)
            text += QStringLiteral("procedure %1%2(a: Integer);\nvar x: Integer;\nbegin\n  x := a * 2 + %2;\n"
                                   "  if x > 10 then x := x - 3 else x := x + 3;\nend;\n")
                        .arg(name)
                        .arg(i);
        return text + QStringLiteral("begin\nend.\n");
    };
    // Converts a node to XML first, so nodes and parser trees compare in the same dump format.
    const auto xmlOf = [](const SyntaxNode& n) {
        TfsXMLItem item;
        SyntaxNodeToXml(n, item);
        return dump(&item);
    };
    TfsILParser first;
    first.SelectLanguage("PascalScript");
    ASSERT_TRUE(first.ParseSource(program("P", 3000)));
    // TakeTree moves the tree out of the parser, so the test owns and frees it.
    SyntaxNodePtr tree = first.TakeTree();
    ASSERT_GT(tree->count(), 2000);
    // The procedure at index 1500 lies in the half that stays whole until the tree is destroyed on
    // the other thread.
    const SyntaxNode* kept = tree->child(1500);
    const QString keptXml = xmlOf(*kept);
    ASSERT_TRUE(keptXml.contains(u"P1500"));
    // The clone has to stay whole after the tree it came from is gone.
    SyntaxNodePtr copy = kept->clone();
    // The first half freed one part at a time, as a builder does.
    for (int i = 0; i < 1500; ++i) {
        // Children are raw pointers in the vector; each freed one is set to null before the tree
        // itself is destroyed.
        delete tree->children[std::size_t(i)];
        tree->children[std::size_t(i)] = nullptr;
    }
    // The rest of the first tree is destroyed on another thread while the second parse runs.
    std::thread other([t = std::move(tree)]() mutable { t.reset(); });
    TfsILParser second;
    second.SelectLanguage("PascalScript");
    ASSERT_TRUE(second.ParseSource(program("Q", 3000)));
    // Joined before the checks, so both trees are fully freed or built when compared.
    other.join();
    EXPECT_EQ(xmlOf(*copy), keptXml);
    const QString secondXml = dump(second.SyntaxTree().Root());
    EXPECT_TRUE(secondXml.contains(u"Q2999")) << "the second tree lost its last procedure";
    // The second program's names all start with Q, so any "P1" text could only come from the first
    // tree.
    EXPECT_FALSE(secondXml.contains(u"P1")) << "the second tree holds parts of the first";
}

// A parse that packs its finished top-level parts gives, part by part unpacked, the tree of a plain parse:
// every name, text, position and element in place, in all four grammars, with units, and nested deeper
// than native recursion could go. A procedure's header alone unpacks to the same elements of it.
TEST(Parser, PackedPartsUnpackToTheTreeAsParsed)
{
    // Every element's name and attributes in document order (walked without recursion).
    const auto xmlOf = [](const SyntaxNode& n) {
        TfsXMLItem item;
        SyntaxNodeToXml(n, item);
        QString s;
        // Children are pushed in reverse, so they come off the stack in document order; each line
        // holds depth, name and attribute text.
        std::vector<std::pair<const TfsXMLItem*, int>> open{{&item, 0}};
        while (!open.empty()) {
            const auto [x, depth] = open.back();
            open.pop_back();
            s += QString::number(depth) + u' ' + x->Name + u' ' + x->Text + u'\n';
            for (int i = x->Count() - 1; i >= 0; --i)
                open.push_back({x->Items(i), depth + 1});
        }
        return s.toStdString();
    };
    // 5000 parentheses go deeper than native recursion could, and the function adds const and var
    // parameters and a default value to its header.
    const QString deep = "procedure Deep;\nbegin\n  x := " + QString(5000, u'(') + "1" + QString(5000, u')')
                         + ";\nend;\nfunction F(const a: Integer; var b: String = 'q'): Integer;\nvar y: Integer;\n"
                           "begin\n  Result := a;\nend;\nbegin\n  Deep;\nend.\n";
    const QString texts[] = {readFile(kFixtures + "full.pas"), readFile(kFixtures + "full.cpp"),
                             readFile(kFixtures + "full.js"), readFile(kFixtures + "full.vb"), deep};
    for (const QString& text : texts) {
        // Both parsers get the same settings; only packing differs.
        TfsILParser plain, packing;
        for (TfsILParser* p : {&plain, &packing}) {
            p->IncludePath = QStringList{kFixtures};
            p->SelectLanguage("PascalScript");
        }
        packing.PackParts = true;
        ASSERT_TRUE(plain.ParseSource(text)) << plain.ErrorPos.toStdString() << " " << plain.ErrorMsg.toStdString();
        ASSERT_TRUE(packing.ParseSource(text));
        SyntaxNodePtr expected = plain.TakeTree(), tree = packing.TakeTree();
        // Packing keeps each top-level part in place, so the counts and indexes line up.
        ASSERT_EQ(tree->count(), expected->count());
        bool packed = false;
        for (std::size_t i = 0; i < tree->children.size(); ++i) {
            SyntaxNode*& part = tree->children[i];
            // Parts left unpacked are covered by the final comparison.
            if (part->form != SyntaxNode::Form::Packed)
                continue;
            packed = true;
            const SyntaxNode& full = *expected->children[i];
            // Kind and position can be read from a packed part without unpacking it.
            EXPECT_EQ(part->kind, full.kind);
            EXPECT_EQ(part->posText(), full.posText());
            const auto header = [](SyntaxKind k) {
                return k == SyntaxKind::Name || k == SyntaxKind::Type || k == SyntaxKind::Parameters;
            };
            // Unpacking with a filter yields only the children of the kinds it accepts, in order,
            // which must equal the matching children of the plain part.
            SyntaxNodePtr head = SyntaxUnpack(*part, header);
            std::vector<const SyntaxNode*> kept;
            for (const SyntaxNode* c : full.children)
                if (header(c->kind))
                    kept.push_back(c);
            ASSERT_EQ(head->children.size(), kept.size());
            for (std::size_t k = 0; k < kept.size(); ++k)
                EXPECT_EQ(xmlOf(*head->children[k]), xmlOf(*kept[k]));
            // The full unpack replaces the packed part, so the final comparison covers the whole
            // tree.
            SyntaxNode* whole = SyntaxUnpack(*part).release();
            delete part;
            part = whole;
        }
        // Each text must have at least one packed part, or the test would prove nothing about
        // packing.
        EXPECT_TRUE(packed) << text.left(40).toStdString();
        EXPECT_EQ(xmlOf(*tree), xmlOf(*expected)) << text.left(40).toStdString();
    }
}
