// BasicScript highlighting (see basic_lexer.h).
#include "shell/editor/basic_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <QSet>

namespace ormivex {

namespace {

const QSet<QByteArray>& basicKeywords()
{
    // The words are stored in lower case. styleText lower-cases each word before the lookup, which
    // is how any letter case matches.
    static const QSet<QByteArray> words = {
        "addressof", "and",    "as",  "byref", "byval", "case",    "catch", "delete",   "dim",    "do",
        "else",      "elseif", "end", "endif", "exit",  "finally", "for",   "function", "if",     "imports",
        "is",        "loop",   "mod", "new",   "next",  "not",     "or",    "rem",      "return", "select",
        "set",       "step",   "sub", "then",  "to",    "try",     "wend",  "while",    "with",   "xor"};
    return words;
}

bool identChar(char c)
{
    // Bytes 0x80 and above count as identifier characters, so every byte of a UTF-8 encoded
    // non-ASCII letter stays inside its word.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

BasicScriptLexer::BasicScriptLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString BasicScriptLexer::description(int style) const
{
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Comment: return QStringLiteral("Comment");
    case Keyword: return QStringLiteral("Keyword");
    case String: return QStringLiteral("String");
    case Number: return QStringLiteral("Number");
    default: return QString();
    }
}

// Restyles whole lines: no construct spans a line end, so each line is styled on its own.
void BasicScriptLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || start >= end)
        return;
    // start may fall mid-line, so it is moved back to its line's first position and each token is
    // lexed from its beginning.
    const int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    start = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine));
    const QByteArray text = ed->bytes(start, end);
    startStyling(start);
    // A terminating zero byte at the end of the fetched range is left unstyled.
    const int n = int(text.size()) - (text.endsWith('\0') ? 1 : 0);
    int i = 0;
    auto lineEnd = [&](int from) {
        while (from < n && text[from] != '\n' && text[from] != '\r')
            ++from;
        return from;
    };
    while (i < n) {
        const char c = text[i];
        int j = i + 1;
        int style = Default;
        // A comment stops before the line end; the CR or LF that follows is then styled Default
        // one byte at a time.
        if (c == '\'' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
            j = lineEnd(i);
            style = Comment;
        } else if (c == '"') {
            // A string runs to its closing quote, which is included. Without a closing quote it
            // runs to the line end.
            while (j < n && text[j] != '"' && text[j] != '\n' && text[j] != '\r')
                ++j;
            if (j < n && text[j] == '"')
                ++j;
            style = String;
        } else if (c >= '0' && c <= '9') {
            // A number takes letters, digits, "_" and ".", so "1.5e3", "0x1F" and "12abc" each
            // become one Number token.
            while (j < n && (identChar(text[j]) || text[j] == '.'))
                ++j;
            style = Number;
        } else if (identChar(c)) {
            while (j < n && identChar(text[j]))
                ++j;
            const QByteArray word = text.mid(i, j - i).toLower();
            // "rem" is checked as a whole word, so "remark" stays an identifier while "REM x"
            // turns the rest of the line into a comment.
            if (word == "rem") {
                j = lineEnd(i);
                style = Comment;
            } else if (basicKeywords().contains(word)) {
                style = Keyword;
            }
        }
        // Tokens are styled one after another, so their lengths add up to the whole range.
        setStyling(j - i, style);
        i = j;
    }
}

} // namespace ormivex
