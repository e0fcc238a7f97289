// The script text view (see script_view.h).
#include "shell/editor/script_view.h"

#include "shell/editor/basic_lexer.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>

#include <QFontDatabase>

namespace ormivex {

namespace {

// Marker number for the error line; errorLine searches with the mask 1u << kErrorMarker, so both
// must use this same value.
constexpr int kErrorMarker = 1;

// One font for text and margin; the TypeWriter hint and fixed pitch steer font matching toward a
// fixed-width face whatever "monospace" resolves to.
QFont scriptFont()
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(13);
    return font;
}

} // namespace

ScriptView::ScriptView(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(EolUnix);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(scriptFont());
    setMarginWidth(0, QStringLiteral("0000"));
    setMarginsBackgroundColor(QColor(0xf0, 0xf0, 0xf0));
    setMarginsForegroundColor(QColor(0x80, 0x80, 0x80));
    setFolding(NoFoldStyle);
    setIndentationsUseTabs(false);
    setTabWidth(4);
    setAutoIndent(true);
    setBraceMatching(SloppyBraceMatch);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(0xf4, 0xf8, 0xff));
    setWrapMode(WrapNone);
    // Error lines get a pale red background rather than a margin symbol, so the marker shows even
    // though folding is off.
    markerDefine(Background, kErrorMarker);
    setMarkerBackgroundColor(QColor(0xff, 0xd8, 0xd8), kErrorMarker);
    setHighlighting(stPascal);
}

void ScriptView::markErrorLine(int line)
{
    // Only one error line is marked at a time, and lines are 1-based while Scintilla's are
    // 0-based; a line outside 1..lines(), such as 0, just clears the mark.
    clearErrorLine();
    if (line >= 1 && line <= QsciScintilla::lines())
        markerAdd(line - 1, kErrorMarker);
}

void ScriptView::clearErrorLine()
{
    markerDeleteAll(kErrorMarker);
}

int ScriptView::errorLine() const
{
    // markerFindNext is not const, hence the cast; it finds the first marked line from the top,
    // giving 0 when none is marked, else the 1-based line.
    const int found = const_cast<ScriptView*>(this)->markerFindNext(0, 1u << kErrorMarker);
    return found < 0 ? 0 : found + 1;
}

void ScriptView::setHighlighting(SyntaxHighlighting mode)
{
    mode_ = mode;
    // The old lexer is deleted only after setLexer has installed the new one, so the view never
    // holds a freed lexer; unknown modes get Pascal.
    QsciLexer* old = lexer_;
    switch (mode) {
    case stCpp: lexer_ = new QsciLexerCPP(this); break;
    case stJs: lexer_ = new QsciLexerJavaScript(this); break;
    case stVB: lexer_ = new BasicScriptLexer(this); break;
    case stPascal:
    default: lexer_ = new QsciLexerPascal(this); break;
    }
    // Fonts and colours are set before setLexer so that attaching the lexer applies them.
    applyStyle();
    setLexer(lexer_);
    delete old;
    // The margin font is reset by a new lexer.
    setMarginsFont(scriptFont());
}

// The look of every language: one monospace font; comments teal italic, keywords bold, strings blue.
void ScriptView::applyStyle()
{
    const QFont base = scriptFont();
    lexer_->setDefaultFont(base);
    lexer_->setDefaultPaper(Qt::white);
    // Each style is classed by its description, comment first, so a description holding both
    // "comment" and "keyword" comes out teal italic; styles with no description are skipped.
    for (int style = 0; style < 128; ++style) {
        const QString d = lexer_->description(style).toLower();
        if (d.isEmpty())
            continue;
        QFont font = base;
        QColor color = Qt::black;
        if (d.contains(u"comment")) {
            font.setItalic(true);
            color = QColor(0x00, 0x80, 0x80);
        } else if (d.contains(u"keyword")) {
            font.setBold(true);
        } else if (d.contains(u"string") || d.contains(u"character") || d.contains(u"regex")) {
            color = QColor(0x00, 0x00, 0xff);
        }
        lexer_->setFont(font, style);
        lexer_->setColor(color, style);
        lexer_->setPaper(Qt::white, style);
    }
}

void ScriptView::setLines(const QStringList& lines)
{
    // Lines are joined with '\n' to match EolUnix and get no final line end, so lines() returns
    // the same list, e.g. {"a","b"} gives "a\nb"; an empty list reads back as one empty line.
    setText(lines.join(u'\n'));
}

QStringList ScriptView::lines() const
{
    QString t = text();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList result = t.split(u'\n');
    // A final line end does not start another line, as in a text file.
    if (result.size() > 1 && result.last().isEmpty())
        result.removeLast();
    return result;
}

void ScriptView::placeCaret(int line, int column)
{
    // An empty text still counts as one line; the column may go one past the last character, with
    // the line end stripped first, e.g. column 99 on "abc" lands at 4.
    const int count = std::max(1, QsciScintilla::lines());
    line = std::clamp(line, 1, count);
    QString lineText = text(line - 1);
    while (lineText.endsWith(u'\n') || lineText.endsWith(u'\r'))
        lineText.chop(1);
    column = std::clamp(column, 1, int(lineText.size()) + 1);
    setCursorPosition(line - 1, column - 1);
    ensureCursorVisible();
}

int ScriptView::caretLine() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int ScriptView::caretColumn() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

} // namespace ormivex
