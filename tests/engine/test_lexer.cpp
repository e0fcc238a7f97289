// The scanner: strings, numbers, words, comments, line ends and positions, in the settings of the
// script languages.
#include "engine/lexer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ormivex;

namespace {

enum class Mode { Pascal, CLike, Basic };

// Reset runs before any setting, so a parser reused in another mode starts from its defaults; the
// Pascal branch sets only keywords and relies on this, as the LineEnds test does when it switches
// from Basic to Pascal.
void configure(TfsParser& p, Mode mode)
{
    p.Reset();
    if (mode == Mode::CLike) {
        // Each block setting holds its opening and closing marks in one string, split by the
        // comma.
        p.SetCommentBlock1("/*,*/");
        p.SetCommentBlock2("/*,*/");
        p.StringQuotes = u'"';
        p.HexSequence = "0x";
        p.SpecStrChar = true;
        // With case sensitivity on, the keyword "if" is refused by ReadIdent while "If" reads as
        // an identifier.
        p.CaseSensitive = true;
        p.AddKeyword("if");
    } else if (mode == Mode::Basic) {
        p.CommentLine1 = "'";
        p.CommentLine2 = "rem";
        p.StringQuotes = u'"';
        // Line ends stop being white space here, so SkipEndOfLine can report them to the grammar.
        p.SkipEOL = false;
        // The underscore becomes a continuation mark: it and the line break after it are passed
        // over like white space.
        p.SkipChar = u'_';
        p.AddKeyword("end");
    } else {
        p.AddKeyword("begin");
        p.AddKeyword("if");
    }
}

// Selects which read method a table case calls.
enum class Op { String, Number, Word, Ident, Char };

QString read(TfsParser& p, Op op)
{
    switch (op) {
    case Op::String: return p.ReadString();
    case Op::Number: return p.ReadNumber();
    case Op::Word: return p.ReadWord();
    case Op::Ident: return p.ReadIdent();
    case Op::Char: return p.ReadChar();
    }
    // Reached only for a value outside the enum.
    return QString();
}

} // namespace

TEST(Lexer, ReadsItems)
{
    // Positions are 1-based and give the next unread character: "'it''s' x" consumes seven
    // characters and leaves 8. A failed read usually leaves the start, such as 1 for "'abc", but
    // not always: "BEGIN x" as Ident consumes the keyword and stops at 6, and an unclosed "{"
    // comment of 14 characters ends at 15.
    struct Case {
        Mode mode;
        Op op;
        QString text;
        QString result;
        int posAfter;
    } cases[] = {
        // strings
        {Mode::Pascal, Op::String, "'it''s' x", "'it's'", 8},
        {Mode::Pascal, Op::String, "  'abc'#13#10'def'", QString("'abc\r\ndef'"), 19},
        {Mode::Pascal, Op::String, "#$41#66", "'AB'", 8},
        {Mode::Pascal, Op::String, "'ab' 'cd'", "'ab'", 5},
        {Mode::Pascal, Op::String, "'abc\n'", "", 1},
        {Mode::Pascal, Op::String, "'abc", "", 1},
        {Mode::Pascal, Op::String, "#", "", 1},
        {Mode::Pascal, Op::String, "'a'#", "'a'", 4},
        {Mode::CLike, Op::String, "\"a\"\"b\"", "'ab'", 7},
        {Mode::CLike, Op::String, "\"\\t\\n\\R\\x41\\x\\\"\\\\\"", QString("'t\n\rA\"\\'"), 19},
        {Mode::CLike, Op::String, "\"tab\there\"", "'tab\there'", 11},
        {Mode::CLike, Op::String, "#0x41", "'A'", 6},
        // numbers
        {Mode::Pascal, Op::Number, "1.5e3;", "1.5e3", 6},
        {Mode::Pascal, Op::Number, "1.5E+3", "1.5E+3", 7},
        {Mode::Pascal, Op::Number, "$FF", "$FF", 4},
        {Mode::Pascal, Op::Number, "1.x", "1", 2},
        {Mode::Pascal, Op::Number, "1e", "1", 2},
        {Mode::Pascal, Op::Number, "1..5", "1", 2},
        {Mode::Pascal, Op::Number, "-1", "", 1},
        {Mode::CLike, Op::Number, " 0x1F+", "$1F", 6},
        {Mode::CLike, Op::Number, "0.25", "0.25", 5},
        // words and identifiers
        {Mode::Pascal, Op::Word, "  Привет_1 x", "Привет_1", 11},
        {Mode::Pascal, Op::Word, "1abc", "", 1},
        {Mode::Pascal, Op::Ident, "BEGIN x", "", 6},
        {Mode::Pascal, Op::Word, "BEGIN x", "BEGIN", 6},
        {Mode::CLike, Op::Ident, "If", "If", 3},
        {Mode::CLike, Op::Ident, "if", "", 3},
        {Mode::Pascal, Op::Ident, "{ c } (* d *) // e\n  name", "name", 26},
        {Mode::Pascal, Op::Word, "{ never closed", "", 15},
        {Mode::CLike, Op::Word, "/* a */ b", "b", 10},
        // punctuation: no white space is skipped, the underscore counts
        {Mode::Pascal, Op::Char, ":=", ":", 2},
        {Mode::Pascal, Op::Char, " :", "", 1},
        {Mode::Pascal, Op::Char, "_", "_", 2},
        {Mode::Pascal, Op::Char, "a", "", 1},
        // BasicScript: "rem" is matched with regard to case; a continuation joins lines
        {Mode::Basic, Op::Word, "REM x", "REM", 4},
        {Mode::Basic, Op::Word, "remark x\ny", "", 9},
        {Mode::Basic, Op::Word, " _\r\n  y", "y", 8},
    };
    // Each case gets a fresh parser, so no setting or remembered state carries over between cases.
    for (const Case& c : cases) {
        TfsParser p;
        configure(p, c.mode);
        p.SetText(c.text);
        EXPECT_EQ(read(p, c.op), c.result) << c.text.toStdString();
        // The position is checked even when the read fails, because failure and consumption are
        // separate rules.
        EXPECT_EQ(p.Position(), c.posAfter) << c.text.toStdString();
    }
}

TEST(Lexer, LineEnds)
{
    TfsParser p;
    configure(p, Mode::Basic);
    p.SetText("x ' comment\r\n\r\ny = 1 _ ' note\r\n  + 2\n");
    EXPECT_EQ(p.ReadWord(), u"x");
    EXPECT_TRUE(p.SkipEndOfLine());      // the comment leaves the line end for the grammar
    EXPECT_EQ(p.PositionText(), u"3:1"); // and a run of line ends is one
    EXPECT_FALSE(p.SkipEndOfLine());
    EXPECT_EQ(p.ReadWord(), u"y");
    // ReadChar skips no white space, so the space before "=" must be skipped here.
    p.SkipSpaces();
    EXPECT_EQ(p.ReadChar(), u"=");
    EXPECT_EQ(p.ReadNumber(), u"1");
    EXPECT_FALSE(p.SkipEndOfLine()); // ' note after the continuation is still a comment, then the break
    p.SkipSpaces();
    EXPECT_EQ(p.ReadChar(), u"+");
    EXPECT_EQ(p.ReadNumber(), u"2");
    EXPECT_TRUE(p.SkipEndOfLine());

    // The same parser is reused; configure's Reset clears the Basic settings before the Pascal
    // ones apply.
    configure(p, Mode::Pascal); // line feeds are white space
    p.SetText("a\r\n\r\nb");
    EXPECT_EQ(p.ReadWord(), u"a");
    // In Pascal the line ends are white space, so no line end is reported and the next word is
    // still found.
    EXPECT_FALSE(p.SkipEndOfLine());
    EXPECT_EQ(p.ReadWord(), u"b");
}

TEST(Lexer, Positions)
{
    TfsParser p;
    // Position 8 is the last character and 9 is one past the end, which is still a valid place.
    p.SetText("ab\ncd\n\nЯ");
    struct Case {
        int pos;
        const char* text;
    } cases[] = {
        {1, "1:1"}, {3, "1:3"}, {4, "2:1"}, {6, "2:3"}, {7, "3:1"}, {8, "4:1"}, {9, "4:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.PositionText(c.pos), QString::fromUtf8(c.text)) << c.pos;
    EXPECT_EQ(p.GetPosition(2, 1), 4);
    EXPECT_EQ(p.GetPosition(4, 1), 8);
    // A line beyond the text gives -1.
    EXPECT_EQ(p.GetPosition(5, 1), -1);
}

TEST(Lexer, BracketText)
{
    TfsParser p;
    // Brackets nest, and quoted text is taken whole, so the "x>" and 'y]' inside quotes do not
    // close anything; only the final unmatched '>' ends the read.
    p.SetText("a<b>[c]\"x>\"'y]'d> tail");
    EXPECT_EQ(p.ReadBracketText(), u"a<b>[c]\"x>\"'y]'d");
    // The closing '>' is left unread for the caller.
    EXPECT_EQ(p.ReadChar(), u">");
    p.SetText("never closed");
    // Without a closing bracket the rest of the text is returned, and the position ends one past
    // its 12 characters.
    EXPECT_EQ(p.ReadBracketText(), u"never closed");
    EXPECT_EQ(p.Position(), 13);
}

TEST(Lexer, IdentCharsAndKeywordCase)
{
    TfsParser p;
    // Only a, b and c count as word characters, so the d ends the word.
    p.SetIdentChars("abc");
    p.SetText("abcd");
    EXPECT_EQ(p.ReadWord(), u"abc");
    p.Reset();
    p.AddKeyword("Begin");
    p.SetText("BEGIN");
    // By default keywords match regardless of case, so "BEGIN" is refused as an identifier.
    EXPECT_EQ(p.ReadIdent(), u"");
    // Switching case sensitivity after the keyword was added makes IsKeyword compare exactly.
    p.CaseSensitive = true;
    EXPECT_TRUE(p.IsKeyword("Begin"));
    EXPECT_FALSE(p.IsKeyword("begin"));
}

TEST(Lexer, LongRunsDoNotExhaustTheStack)
{
    TfsParser p;
    configure(p, Mode::Basic);
    // Each underscore is a continuation mark for the skip to pass over; the count is large enough
    // that a nested call per mark would exhaust the stack.
    p.SetText(QString(200000, u'_') + QStringLiteral("x"));
    EXPECT_EQ(p.ReadWord(), u"x");
}

// Skips of white space are remembered per starting place: a skip from any place, in any order and after
// another text was set, ends where a fresh scanner's skip from there ends.
TEST(Lexer, RememberedSkipsMatchFreshOnes)
{
    // The texts mix comment styles, line ends and long runs of spaces and tabs, so skips from many
    // places end at the same far point.
    const QString texts[] = {
        QStringLiteral("a  { c } (* d *)  b // e\n   c\n") + QString(100, u' ') + QStringLiteral("{ long }  z"),
        QStringLiteral("x\n\n  { other }\ty   (* more *)    w") + QString(70, u'\t') + QStringLiteral("v"),
    };
    TfsParser p;
    // A second round repeats both texts after memory from the first round and from the other text
    // already exists, which checks that SetText discards what no longer applies.
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            p.SetText(text);
            // The count includes the place one past the end.
            const int n = int(text.size()) + 1;
            // Forward, backward and strided (places a table's width apart share a slot).
            std::vector<int> order;
            for (int i = 1; i <= n; ++i)
                order.push_back(i);
            for (int i = n; i >= 1; --i)
                order.push_back(i);
            // With a stride of 64 the starts are 1, 65, 129 and so on.
            for (int stride : {64, 128})
                for (int i = 1; i <= n; i += stride)
                    order.push_back(i);
            // A fresh parser for each start gives the reference result, free of any remembered
            // skip.
            for (int from : order) {
                TfsParser fresh;
                fresh.SetText(text);
                fresh.SetPosition(from);
                fresh.SkipSpaces();
                p.SetPosition(from);
                p.SkipSpaces();
                // The pointer difference gives the index of the text in the array.
                ASSERT_EQ(p.Position(), fresh.Position()) << "from " << from << " in text " << (&text - texts);
            }
        }
    }
}
