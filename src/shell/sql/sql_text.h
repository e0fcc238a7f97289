// Which part of the SQL window's text a run sends: the selection when there is one; otherwise, when the
// text holds several statements separated by ";", the one under the caret; otherwise the whole text.
// Semicolons inside quoted texts, quoted names and comments do not separate statements.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

struct SqlPiece {
    int start = 0;  // position of the statement in the text
    int length = 0; // without its ";"
};

// The statements of a text, in order, each without its ";" (pieces with nothing but blanks and comments
// left out).
QList<SqlPiece> sqlStatements(const QString& text);

// The text a run sends. selStart/selEnd: the selection (equal when there is none); caret: the cursor.
QString sqlTextToRun(const QString& text, int selStart, int selEnd, int caret);

} // namespace ormivex
