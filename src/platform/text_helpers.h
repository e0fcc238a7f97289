// Text rules shared by every function family and by the host's own files: the Trim rule, splitting a text
// into words at a set of delimiter characters, integer and number tests and conversions, and booleans as
// text. Plain functions over text, no state.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

// Trim removes every character with a code up to 32 (the blank and the control characters) at both ends;
// TrimLeft and TrimRight do it at one end.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Words are the maximal runs of characters that do not occur in delimiters; runs of delimiters separate
// like one, and no word is empty. An empty delimiter set makes a non-empty text one word. trimFirst
// trims the text before splitting.
int Text_WordCount(const QString& text, const QString& delimiters, bool trimFirst);
// The n-th word (from 1) as it stands, or the empty text when n < 1 or there are fewer words.
QString Text_Word(const QString& text, int n, const QString& delimiters, bool trimFirst);
// All the words in one pass: element i is Text_Word(text, i + 1, ...), the size is Text_WordCount.
QStringList Text_Words(const QString& text, const QString& delimiters, bool trimFirst);

// Trimmed text without "." or "," that reads completely as an integer: optional sign, then decimal digits
// within the signed 32-bit range, or hexadecimal digits after "$", "0x", "0X", "x" or "X" (up to 32 bits,
// taken as a signed 32-bit value).
bool Text_IsInteger(const QString& text);
// Trimmed text that reads completely as sign, digits, optional "." and digits, optional exponent; the
// decimal point is always ".".
bool Text_IsNumber(const QString& text);
// The integer reading of Text_IsInteger (without its "." and "," test), or def.
int Text_ToIntDef(const QString& text, int def);
// Empty (after trimming): def; Y, YES, YE, Д, ДА, TRUE, ИСТИНА (any case): true; else Text_ToIntDef > 0.
bool Text_ToBool(const QString& text, bool def);
// Style 0: 1/0, 1: TRUE/FALSE, 2: YES/NOT, 3: YES/NO, any other: ДА/НЕТ.
QString Bool_ToText(bool value, int style);

// Remove leading (trailing, both) characters while they occur in chars; left first, then right.
QString Text_TrimCharsLeft(const QString& chars, const QString& text);
QString Text_TrimCharsRight(const QString& chars, const QString& text);
QString Text_TrimChars(const QString& chars, const QString& text);

// Upper-cases ASCII letters only (encoding names, section and parameter names).
QString UpperCaseAscii(const QString& s);
// The same text as s.toUpper(), without its per-character table lookups when the text is ASCII (the keys of
// the engine's and the host's name tables); a text with nothing to change is shared, not copied.
QString UpperCaseName(const QString& s);

} // namespace ormivex
