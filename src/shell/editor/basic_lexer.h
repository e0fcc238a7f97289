// Highlighting for BasicScript, which QScintilla has no lexer for: comments from "'", "rem" or "//" to the
// end of the line, the grammar's 40 keywords (any letter case), strings in double quotes, numbers.
#pragma once

#include <Qsci/qscilexercustom.h>

namespace ormivex {

class BasicScriptLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { Default = 0, Comment = 1, Keyword = 2, String = 3, Number = 4 };

    explicit BasicScriptLexer(QObject* parent = nullptr);
    const char* language() const override { return "BasicScript"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;
};

} // namespace ormivex
