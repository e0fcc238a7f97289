// The scanner of the script engine: white space and comments, words, identifiers, punctuation, strings,
// numbers, bracketed raw texts and line:column positions.
#include "engine/lexer.h"
#include "engine/syntax_tree.h"

#include <algorithm>

namespace ormivex {

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// Expects a hex digit. OR-ing with 0x20 folds 'A'..'F' onto 'a'..'f', so 'C' (0x43) becomes 'c'
// (0x63) and gives 12; digits are handled first because OR-ing them with 0x20 would not change
// them.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= u'9')
        return u - u'0';
    return (u | 0x20) - u'a' + 10;
}

bool isLineEnd(QChar c)
{
    return c.unicode() == 13 || c.unicode() == 10;
}

// Code points up to 0xFFFF take one UTF-16 unit, and up to 0x10FFFF a surrogate pair through
// fromUcs4. Anything larger becomes U+FFFD: callers clamp running values to 0x110000, so an
// overlong escape lands here as that replacement character instead of overflowing.
void appendCode(QString& s, quint64 code)
{
    if (code <= 0xFFFF)
        s += QChar(char16_t(code));
    else if (code <= 0x10FFFF) {
        const char32_t c = char32_t(code);
        s += QString::fromUcs4(&c, 1);
    } else
        s += QChar(0xFFFD);
}

// "{,}" gives open "{" and close "}". The split is at the first comma, so "(*,*)" gives "(*" and
// "*)". A setting without a comma gives an empty close marker, which skipSpacesFrom treats as an
// opening marker skipped on its own.
void splitMarkers(const QString& setting, QString& open, QString& close)
{
    const qsizetype comma = setting.indexOf(u',');
    open = comma < 0 ? setting : setting.left(comma);
    close = comma < 0 ? QString() : setting.mid(comma + 1);
}

} // namespace

// SetText of an empty string leaves data_ pointing at a terminator and lines_ holding one entry,
// so every reader and LineColumn work before any text is given.
TfsParser::TfsParser()
{
    Reset();
    SetText(QString());
}

// Restores the Pascal-style defaults. Bumping keywordsChanged_ makes the keyword flags cached in
// seenWords_ stale, and forgetSkips drops cached skip results that the old comment markers
// produced.
void TfsParser::Reset()
{
    CommentLine1 = QStringLiteral("//");
    CommentLine2.clear();
    SetCommentBlock1(QStringLiteral("{,}"));
    SetCommentBlock2(QStringLiteral("(*,*)"));
    StringQuotes = u'\'';
    HexSequence = QStringLiteral("$");
    SpecStrChar = false;
    CaseSensitive = false;
    SkipEOL = true;
    SkipChar = QChar();
    SetIdentChars(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"));
    keywords_.clear();
    lowerKeywords_.clear();
    asciiKeywords_.clear();
    keywordsAscii_ = true;
    forgetSkips();
    wordFrom_ = -1;
    ++keywordsChanged_;
}

void TfsParser::SetCommentBlock1(const QString& openCommaClose)
{
    splitMarkers(openCommaClose, block1Open_, block1Close_);
    forgetSkips();
}

void TfsParser::SetCommentBlock2(const QString& openCommaClose)
{
    splitMarkers(openCommaClose, block2Open_, block2Close_);
    forgetSkips();
}

// Only characters below 128 can be identifier characters; others in the list are ignored. The
// cached word is dropped because its extent may now differ.
void TfsParser::SetIdentChars(const QString& chars)
{
    identChars_.reset();
    for (QChar c : chars) {
        if (c.unicode() < 128)
            identChars_.set(c.unicode());
    }
    forgetSkips();
    wordFrom_ = -1;
}

// Keeps three stores. keywords_ is sorted and may hold duplicates, for case-sensitive search.
// lowerKeywords_ is sorted and unique without regard to case. asciiKeywords_ holds lower-case
// forms for the allocation-free lookup. A single non-ASCII keyword turns the ASCII fast path off
// for good, until Reset.
void TfsParser::AddKeyword(const QString& word)
{
    keywords_.insert(std::lower_bound(keywords_.begin(), keywords_.end(), word), word);
    const QString lower = word.toLower();
    auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    auto at = std::lower_bound(lowerKeywords_.begin(), lowerKeywords_.end(), lower, less);
    if (at == lowerKeywords_.end() || at->compare(lower, Qt::CaseInsensitive) != 0)
        lowerKeywords_.insert(at, lower);
    for (QChar c : word)
        keywordsAscii_ = keywordsAscii_ && c.unicode() < 128;
    asciiKeywords_.insert(lower);
    wordFrom_ = -1;
    ++keywordsChanged_;
}

// With no keywords every word is an identifier. The ASCII loop stops at the first character of 128
// or more and falls through to the binary search; the partly filled buffer is then unused. Words
// longer than the 64-unit buffer also take the search.
bool TfsParser::IsKeyword(const QString& word) const
{
    if (keywords_.empty()) // the scanner of host declarations
        return false;
    if (CaseSensitive)
        return std::binary_search(keywords_.begin(), keywords_.end(), word);
    if (keywordsAscii_ && word.size() <= 64) {
        // Lower-cased into a buffer; other characters may fold to ASCII letters, so they take the search.
        char16_t buf[64];
        const qsizetype n = word.size();
        const QChar* d = word.constData();
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t u = d[i].unicode();
            ascii = u < 128;
            buf[i] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        }
        if (ascii)
            return asciiKeywords_.contains(QString::fromRawData(reinterpret_cast<const QChar*>(buf), n));
    }
    // Binary search over the lower-cased list, comparing without regard to case (no allocation).
    auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    return std::binary_search(lowerKeywords_.begin(), lowerKeywords_.end(), word, less);
}

// lines_[k] is the 0-based offset where line k+1 starts, which is also the 1-based position of the
// line feed ending line k. For "ab\ncd" it is {0,3}. Positions throughout are 1-based, so the
// character at position p is data_[p-1].
void TfsParser::SetText(const QString& text)
{
    text_ = text;
    len_ = int(text_.size());
    data_ = text_.constData(); // QString keeps a 0 behind its data: the terminator
    lines_.clear();
    lines_.push_back(0);
    lineHint_ = 0;
    for (int i = 0; i < len_; ++i) {
        if (data_[i].unicode() == 10)
            lines_.push_back(i + 1);
    }
    pos_ = tokenStart_ = 1;
    forgetSkips();
    wordFrom_ = -1;
}

// A backtracking parser skips from the same place many times. Each position hashes to one slot of
// skips_, which remembers where the last skip from it ended. A later call from the same position
// jumps there; a colliding position simply overwrites the slot.
void TfsParser::SkipSpaces()
{
    Skip& last = skips_[std::size_t(pos_) % kSkips];
    if (pos_ == last.from) {
        pos_ = tokenStart_ = last.to;
        return;
    }
    last.from = pos_;
    skipSpacesFrom();
    last.to = pos_;
}

void TfsParser::forgetSkips()
{
    skips_.fill(Skip{});
}

// White space, line continuations and comments. A continuation character is followed by a skip of white
// space and then of one run of line ends; those nested skips are counted in `pending` instead of recursing,
// so a long run of continuation characters cannot exhaust the stack.
void TfsParser::skipSpacesFrom()
{
    int p = pos_;
    int pending = 0;
    for (;;) {
        while (p <= len_ && isSpace(data_[p - 1]))
            ++p;
        if (!SkipChar.isNull() && p <= len_ && data_[p - 1] == SkipChar) {
            ++p;
            ++pending;
            continue;
        }
        // Comment markers are looked for only while at least two characters remain.
        if (p < len_) {
            if (startsWith(p, CommentLine1) || startsWith(p, CommentLine2)) {
                // With SkipEOL off, a line comment that does not begin its line also stops at a
                // carriage return, leaving the line end for SkipEndOfLine. The line feed itself is
                // never consumed here; the next round of the loop deals with it.
                const bool stopAtCR = !SkipEOL && p > 1 && data_[p - 2].unicode() != 10;
                while (p <= len_ && data_[p - 1].unicode() != 10 && !(stopAtCR && data_[p - 1].unicode() == 13))
                    ++p;
                continue;
            }
            const QString* close = nullptr;
            if (startsWith(p, block1Open_)) {
                p += int(block1Open_.size());
                close = &block1Close_;
            } else if (startsWith(p, block2Open_)) {
                p += int(block2Open_.size());
                close = &block2Close_;
            }
            if (close) {
                if (close->isEmpty())
                    continue;
                while (p <= len_ && !startsWith(p, *close))
                    ++p;
                // An unclosed block comment runs to the end of the text.
                if (p <= len_)
                    p += int(close->size());
                continue;
            }
        }
        // Each continuation character consumes one run of line ends once the white space and
        // comments after it are skipped. With SkipChar '_' and "_ \r\n x", the '_' sets pending to
        // 1, the space is skipped, "\r\n" is consumed here, and the next round skips to x.
        if (pending > 0) {
            --pending;
            while (p <= len_ && isLineEnd(data_[p - 1]))
                ++p;
            continue;
        }
        break;
    }
    pos_ = tokenStart_ = p;
}

// Fails when the next non-space character is not a line end. pos_ is then left after the spaces.
// On success a whole adjacent run of CR/LF is consumed, including empty lines with nothing between
// them.
bool TfsParser::SkipEndOfLine()
{
    SkipSpaces();
    if (pos_ > len_ || !isLineEnd(data_[pos_ - 1]))
        return false;
    while (pos_ <= len_ && isLineEnd(data_[pos_ - 1]))
        ++pos_;
    return true;
}

// A word starts with an identifier character that is not a digit; with none, the result is empty
// and pos_ rests after the spaces. A repeated call from the same start reuses the last result.
// seenWords_ otherwise interns the word by a hash (length, then ×31 per character), so repeated
// identifiers share one QString and its remembered keyword status.
QString TfsParser::ReadWord()
{
    SkipSpaces();
    if (pos_ > len_)
        return QString();
    const QChar c = data_[pos_ - 1];
    if (!isIdentChar(c) || isDigit(c))
        return QString();
    const int start = pos_;
    if (start == wordFrom_) {
        pos_ = wordTo_;
        return word_;
    }
    while (pos_ <= len_ && isIdentChar(data_[pos_ - 1]))
        ++pos_;
    const QChar* w = data_ + start - 1;
    const int n = pos_ - start;
    std::size_t h = std::size_t(n);
    for (int i = 0; i < n; ++i)
        h = h * 31 + w[i].unicode();
    SeenWord& seen = seenWords_[(h ^ h >> 8) % kSeenWords];
    if (seen.word.size() != n || !std::equal(w, w + n, seen.word.constData())) {
        seen.word = QString(w, n);
        seen.keyword = -1;
    }
    word_ = seen.word;
    wordFrom_ = start;
    wordTo_ = pos_;
    wordSeen_ = &seen;
    // A cached keyword flag counts only if it was computed under the current keyword list, as
    // tracked by keywordsChanged_.
    const bool known = seen.keyword >= 0 && seen.keywordsChanged == keywordsChanged_;
    wordKeyword_ = known ? seen.keyword : -1;
    wordKeywordCase_ = seen.keywordCase;
    return word_;
}

// A keyword gives an empty result, but pos_ has already moved past it, so a caller that backtracks
// must restore the position itself.
QString TfsParser::ReadIdent()
{
    QString word = ReadWord();
    if (word.isEmpty())
        return word;
    if (wordKeyword_ < 0 || CaseSensitive != wordKeywordCase_) {
        wordKeyword_ = IsKeyword(word) ? 1 : 0;
        wordKeywordCase_ = CaseSensitive;
        // After the cached-return path of ReadWord, the slot may have been reused by another word.
        // Comparing data pointers keeps this from overwriting that word's entry.
        if (wordSeen_->word.constData() == word.constData()) // the slot still holds this word
            *wordSeen_ = SeenWord{word, std::int8_t(wordKeyword_), wordKeywordCase_, keywordsChanged_};
    }
    return wordKeyword_ ? QString() : word;
}

// Unlike the other readers this skips no white space. It reads one punctuation character exactly
// at pos_.
QString TfsParser::ReadChar()
{
    if (pos_ < 1 || pos_ > len_ || !isPunctuation(data_[pos_ - 1]))
        return QString();
    return QString(data_[pos_++ - 1]);
}

// One quoted or character-code piece of a string starting at the current position. Returns the position
// behind it, or 0 when there is no piece here.
int TfsParser::readStringPiece(QString& value)
{
    int p = pos_;
    if (p > len_)
        return 0;
    const QChar c = data_[p - 1];
    if (c == StringQuotes) {
        QString piece;
        for (++p;;) {
            if (p > len_)
                return 0;
            const QChar d = data_[p - 1];
            if (SpecStrChar && d == u'\\') {
                if (p + 1 > len_)
                    return 0;
                const QChar e = data_[p];
                if (e.unicode() < 32 && e.unicode() != 9)
                    return 0;
                p += 2;
                switch (e.unicode()) {
                case u'n':
                case u'N': piece += QChar(10); break;
                case u'r':
                case u'R': piece += QChar(13); break;
                case u'x':
                case u'X': {
                    quint64 code = 0;
                    int digits = 0;
                    while (p <= len_ && isHexDigit(data_[p - 1])) {
                        code = std::min<quint64>(code * 16 + hexValue(data_[p - 1]), 0x110000);
                        ++p;
                        ++digits;
                    }
                    if (digits)
                        appendCode(piece, code);
                    break;
                }
                default: piece += e;
                }
                continue;
            }
            if (d == StringQuotes) {
                // Without escapes a doubled quote stands for one, so 'it''s' reads as it's.
                if (!SpecStrChar && p + 1 <= len_ && data_[p] == StringQuotes) {
                    piece += d;
                    p += 2;
                    continue;
                }
                // The piece is added to value only once its closing quote is found, so a failed
                // piece leaves earlier pieces untouched.
                value += piece;
                return p + 1;
            }
            if (d.unicode() < 32 && d.unicode() != 9)
                return 0;
            piece += d;
            ++p;
        }
    }
    if (c == u'#') {
        ++p;
        quint64 code = 0;
        int digits = 0;
        const int hexLen = int(HexSequence.size());
        // "#65" and, with HexSequence "$", "#$41" both give 'A'. A hex prefix without a hex digit
        // after it falls back to decimal, and a bare "#" has no digits and fails.
        if (startsWith(p, HexSequence) && p + hexLen <= len_ && isHexDigit(data_[p + hexLen - 1])) {
            p += hexLen;
            while (p <= len_ && isHexDigit(data_[p - 1])) {
                code = std::min<quint64>(code * 16 + hexValue(data_[p - 1]), 0x110000);
                ++p;
                ++digits;
            }
        } else {
            while (p <= len_ && isDigit(data_[p - 1])) {
                code = std::min<quint64>(code * 10 + (data_[p - 1].unicode() - u'0'), 0x110000);
                ++p;
                ++digits;
            }
        }
        if (!digits)
            return 0;
        appendCode(value, code);
        return p;
    }
    return 0;
}

// Adjacent pieces with nothing between them join, as in 'a'#13#10'b'. The result is always wrapped
// in single quotes whatever StringQuotes is, and inner quotes are not doubled. When no piece is
// found, the position goes back to before the skipped spaces.
QString TfsParser::ReadString()
{
    const int before = pos_;
    SkipSpaces();
    QString value;
    bool any = false;
    while (const int next = readStringPiece(value)) {
        pos_ = next;
        any = true;
    }
    if (!any) {
        SetPosition(before);
        return QString();
    }
    return u'\'' + value + u'\'';
}

// A fraction needs a digit after the dot, so "1..5" reads "1" and leaves "..". An exponent is
// taken only when digits follow, so "2e" reads "2". "1." drops back to the integer end and skips
// the exponent test. The hex prefix is rewritten to "$", giving later stages one hex form.
QString TfsParser::ReadNumber()
{
    SkipSpaces();
    const int start = pos_;
    int q = start;
    const int hexLen = int(HexSequence.size());
    if (startsWith(q, HexSequence) && q + hexLen <= len_ && isHexDigit(data_[q + hexLen - 1])) {
        q += hexLen;
        while (q <= len_ && isHexDigit(data_[q - 1]))
            ++q;
    } else {
        while (q <= len_ && isDigit(data_[q - 1]))
            ++q;
    }
    if (q == start)
        return QString();
    const int intEnd = q;
    bool ok = true;
    if (q <= len_ && data_[q - 1] == u'.') {
        if (q + 1 <= len_ && isDigit(data_[q])) {
            q += 2;
            while (q <= len_ && isDigit(data_[q - 1]))
                ++q;
        } else {
            ok = false;
        }
    }
    if (ok && q <= len_ && (data_[q - 1] == u'e' || data_[q - 1] == u'E')) {
        int r = q + 1;
        if (r <= len_ && (data_[r - 1] == u'+' || data_[r - 1] == u'-'))
            ++r;
        if (r <= len_ && isDigit(data_[r - 1])) {
            while (r <= len_ && isDigit(data_[r - 1]))
                ++r;
            q = r;
        }
    }
    if (!ok)
        q = intEnd;
    pos_ = q;
    QString result = text_.mid(tokenStart_ - 1, pos_ - tokenStart_);
    if (hexLen && HexSequence != u"$")
        result.replace(HexSequence, QStringLiteral("$"));
    return result;
}

// The opening bracket has already been read (depth starts at 1). Brackets inside quotes do not
// count. The text stops before the matching '>' or ']' and pos_ is left on it: from "a<b>]c" this
// returns "a<b>". Without a match it runs to the end of the text.
QString TfsParser::ReadBracketText()
{
    const int start = pos_;
    int p = pos_;
    int depth = 1;
    bool dq = false, sq = false;
    while (p >= 1 && p <= len_) {
        const char16_t c = data_[p - 1].unicode();
        if (!dq && !sq) {
            if (c == u'<' || c == u'[')
                ++depth;
            else if (c == u'>' || c == u']') {
                if (--depth == 0)
                    break;
            }
        }
        if (c == u'"' && !sq)
            dq = !dq;
        else if (c == u'\'' && !dq)
            sq = !sq;
        ++p;
    }
    pos_ = p;
    return text_.mid(start - 1, p - start);
}

void TfsParser::LineColumn(int pos, int& line, int& column) const
{
    // Line k (0-based) holds the positions above lines_[k] up to lines_[k + 1].
    const std::size_t h = lineHint_;
    if (h < lines_.size() && lines_[h] < pos && (h + 1 == lines_.size() || pos <= lines_[h + 1])) {
        line = int(h) + 1;
        column = pos - lines_[h];
        return;
    }
    // The greatest entry below the position: an entry equal to it is the line feed of the line before.
    auto it = std::lower_bound(lines_.begin(), lines_.end(), pos);
    const int k = int(it - lines_.begin()) - 1;
    const int entry = k >= 0 ? lines_[std::size_t(k)] : 0;
    if (k >= 0)
        lineHint_ = std::size_t(k);
    line = std::max(k, 0) + 1;
    column = pos - entry;
}

// Writes into the caller's buffer without allocating; the buffer must hold kPositionChars
// characters.
int TfsParser::PositionChars(int pos, char16_t* out) const
{
    static_assert(kPositionChars >= kSyntaxPosChars);
    int line, column;
    LineColumn(pos, line, column);
    return SyntaxPosChars(line, column, out);
}

void TfsParser::AppendPositionText(int pos, QString& out) const
{
    char16_t buf[kPositionChars];
    const int n = PositionChars(pos, buf);
    out.append(QStringView(buf, n));
}

QString TfsParser::PositionText(int pos) const
{
    QString s;
    AppendPositionText(pos, s);
    return s;
}

int TfsParser::GetPosition(int line, int column) const
{
    if (line < 1 || line > int(lines_.size()))
        return -1;
    return column + lines_[std::size_t(line - 1)];
}

} // namespace ormivex
