// The script text view of the main window's preview and of the editor: QScintilla in a monospace font,
// comments teal italic, keywords bold, strings blue, line numbers in the margin, highlighting by language.
#pragma once

#include "host/languages.h"

#include <Qsci/qsciscintilla.h>

#include <QStringList>

namespace ormivex {

class ScriptView : public QsciScintilla {
    Q_OBJECT
public:
    explicit ScriptView(QWidget* parent = nullptr);

    void setHighlighting(SyntaxHighlighting mode);
    SyntaxHighlighting highlighting() const { return mode_; }

    void setLines(const QStringList& lines);
    QStringList lines() const;
    // Caret at a 1-based line and column, each clamped to at least 1 and to the text's extent.
    void placeCaret(int line, int column);
    // The caret's 1-based line and column.
    int caretLine() const;
    int caretColumn() const;
    // The line of an error, shown with a light red background until clearErrorLine (1-based; 0: none).
    void markErrorLine(int line);
    void clearErrorLine();
    int errorLine() const;

private:
    void applyStyle();

    SyntaxHighlighting mode_ = stPascal;
    QsciLexer* lexer_ = nullptr;
};

} // namespace ormivex
