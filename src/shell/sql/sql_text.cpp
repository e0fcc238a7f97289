// Picking the statement to run from the SQL window's text (see sql_text.h).
#include "shell/sql/sql_text.h"

#include "platform/text_helpers.h"

namespace ormivex {

namespace {

// True when the piece holds something besides blanks and comments.
bool hasCode(const QString& text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c == u'-' && i + 1 < to && text[i + 1] == u'-') {
            while (i < to && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < to && text[i + 1] == u'*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 || end >= to ? to : end + 1;
            continue;
        }
        if (c.unicode() > 32)
            return true;
    }
    return false;
}

} // namespace

QList<SqlPiece> sqlStatements(const QString& text)
{
    QList<SqlPiece> pieces;
    int start = 0;
    const int n = int(text.size());
    auto add = [&](int end) {
        if (hasCode(text, start, end))
            pieces.append({start, end - start});
        start = end + 1;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            // A quoted text or name; a doubled quote stays inside it.
            for (++i; i < n; ++i) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u';') {
            add(i);
        }
    }
    add(n);
    return pieces;
}

QString sqlTextToRun(const QString& text, int selStart, int selEnd, int caret)
{
    if (selEnd < selStart)
        std::swap(selStart, selEnd);
    if (selEnd > selStart && !Trim(text.mid(selStart, selEnd - selStart)).isEmpty())
        return text.mid(selStart, selEnd - selStart);
    const QList<SqlPiece> pieces = sqlStatements(text);
    if (pieces.size() <= 1)
        return pieces.isEmpty() ? text : text.mid(pieces[0].start, pieces[0].length);
    // The statement under the caret; a caret just after a ";" on the same line belongs to the statement
    // it ends.
    int chosen = 0;
    for (int k = 0; k < pieces.size(); ++k) {
        if (caret >= pieces[k].start)
            chosen = k;
    }
    if (chosen > 0) {
        const SqlPiece& p = pieces[chosen];
        const QString before = text.mid(p.start, caret - p.start);
        if (Trim(before).isEmpty() && !before.contains(u'\n'))
            --chosen;
    }
    return text.mid(pieces[chosen].start, pieces[chosen].length);
}

} // namespace ormivex
