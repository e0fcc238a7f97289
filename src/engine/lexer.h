// TfsParser: the character-level scanner of the script engine. It does not cut the text into tokens in
// advance; the grammar-driven parser asks it for one kind of item at the current position (a punctuation
// character, a word, an identifier, a number, a string, a line end, a bracketed raw text) and moves the
// position back itself when a rule fails. The settings come from the `parser` block of a grammar; the
// defaults serve the parsing of host declaration strings.
//
// Positions are 1-based character (UTF-16 unit) indexes into the text; PositionText gives "line:column".
// The scanner raises no errors: an item that is not there reads as the empty string.
// Settings are made before SetText: the scanner remembers its last skip of white space per text.
#pragma once

#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <bitset>
#include <vector>

namespace ormivex {

class TfsParser {
public:
    TfsParser();
    TfsParser(const TfsParser&) = delete; // its slot of the last word points into itself
    TfsParser& operator=(const TfsParser&) = delete;

    // Restores the default settings and empties the keyword list.
    void Reset();

    // Settings, named after the grammar elements that set them.
    QString CommentLine1;                                 // "//"
    QString CommentLine2;                                 // empty
    void SetCommentBlock1(const QString& openCommaClose); // "{,}"
    void SetCommentBlock2(const QString& openCommaClose); // "(*,*)"
    QChar StringQuotes;                                   // '\''
    QString HexSequence;                                  // "$"
    bool SpecStrChar = false;
    bool CaseSensitive = false;
    bool SkipEOL = true;
    QChar SkipChar;                           // null: no line continuation
    void SetIdentChars(const QString& chars); // replaces the whole set (codes below 127 matter)

    void AddKeyword(const QString& word);
    bool IsKeyword(const QString& word) const;

    void SetText(const QString& text);
    const QString& Text() const { return text_; } // without the terminator
    int Length() const { return len_; }
    int Position() const { return pos_; }
    void SetPosition(int pos) { pos_ = tokenStart_ = pos; }

    void SkipSpaces();
    bool SkipEndOfLine();
    QString ReadWord();
    QString ReadIdent();
    QString ReadChar();
    // As ReadChar, giving the character (null when none).
    QChar ReadCharCode()
    {
        if (pos_ < 1 || pos_ > len_ || !isPunctuation(data_[pos_ - 1]))
            return QChar();
        return data_[pos_++ - 1];
    }
    QString ReadString();      // the value wrapped in single quotes, whatever the quote character
    QString ReadNumber();      // a hexadecimal prefix other than "$" is turned into "$"
    QString ReadBracketText(); // after a consumed '<': the raw text up to the matching '>'

    QString PositionText() const { return PositionText(pos_); }
    QString PositionText(int pos) const;
    // Appends "line:column" of `pos` to `out` (the hot path of the syntax tree's positions).
    void AppendPositionText(int pos, QString& out) const;
    // Writes "line:column" of `pos` to `out` (room for kPositionChars characters); gives its length.
    static constexpr int kPositionChars = 24;
    int PositionChars(int pos, char16_t* out) const;
    void LineColumn(int pos, int& line, int& column) const;
    // The position of `column` on `line` (both 1-based); -1 when the line is outside the text.
    int GetPosition(int line, int column) const;

private:
    QChar ch(int p) const { return (p >= 1 && p <= len_ + 1) ? data_[p - 1] : QChar(); }
    bool isSpace(QChar c) const { return c.unicode() <= 32 && (SkipEOL || c.unicode() != 10); }
    static bool isPunctuation(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
    }
    bool isIdentChar(QChar c) const { return c.unicode() >= 127 || identChars_[c.unicode()]; }
    bool startsWith(int p, const QString& marker) const
    {
        const int n = int(marker.size());
        if (n == 0 || p < 1 || p - 1 + n > len_)
            return false;
        // Most places start with no marker: their first character decides.
        const QChar* m = marker.constData();
        return data_[p - 1] == m[0] && std::equal(m + 1, m + n, data_ + p);
    }
    void skipSpacesFrom();
    int readStringPiece(QString& value); // new position after a piece, or 0 when none

    QString text_; // the source followed by one character of code 0
    const QChar* data_ = nullptr;
    int len_ = 0;
    int pos_ = 1;
    int tokenStart_ = 1;
    std::vector<int> lines_;           // 0, then for each line feed the 0-based index after it
    mutable std::size_t lineHint_ = 0; // the line of the last lookup: positions mostly move forward
    QString block1Open_, block1Close_, block2Open_, block2Close_;
    std::bitset<128> identChars_;
    std::vector<QString> keywords_; // sorted: exact forms, and lower-cased forms for case-blind lookup
    std::vector<QString> lowerKeywords_;
    // While every keyword is ASCII, a word of ASCII letters is looked up lower-cased in this set.
    QSet<QString> asciiKeywords_;
    bool keywordsAscii_ = true;
    // Skips of white space made before, each in a place given by where it started: a failing alternative
    // goes back to its start and the next one skips the same blanks again, and a rule's node takes its
    // position from the skip at its start (the text does not change during a parse).
    struct Skip {
        int from = -1, to = -1;
    };
    static constexpr std::size_t kSkips = 64;
    std::array<Skip, kSkips> skips_;
    void forgetSkips();
    // The last word read: grammar alternatives often read the same word at the same place.
    int wordFrom_ = -1, wordTo_ = -1, wordKeyword_ = -1;
    bool wordKeywordCase_ = false;
    QString word_;
    // Words read before, each in a place given by its characters: a text names the same few words over
    // and over, which then share one copy and the answer whether they are keywords.
    struct SeenWord {
        QString word;
        std::int8_t keyword = -1; // unknown
        bool keywordCase = false;
        unsigned keywordsChanged = 0;
    };
    static constexpr std::size_t kSeenWords = 256;
    std::array<SeenWord, kSeenWords> seenWords_;
    SeenWord* wordSeen_ = nullptr; // the slot of the last word read
    unsigned keywordsChanged_ = 0; // counts changes of the keyword list
};

} // namespace ormivex
