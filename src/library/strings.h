// String and number functions of the host library: conditional text, character replacement, padding,
// rounding and tolerant comparison of floating-point values, number conversions with defaults.
#pragma once

#include <QString>

namespace ormivex {

class FunctionTable;
class TStrings;

// Adds the rows of the text families (strings, string lists and sectioned text, transliteration and URL
// coding, the stemmer) to the host's function table.
void registerTextFunctions(FunctionTable& table);
// The rows of the string and number functions alone.
void registerStringFunctions(FunctionTable& table);

// sTrue when b, else sFalse; both are trimmed and an empty one reads "true" / "false".
QString ifThenText(bool b, const QString& sTrue, const QString& sFalse);

// Replaces every character of sx that occurs in charsForReplace by the whole text charReplace;
// any of the three texts empty gives the empty text.
QString replaceChars(const QString& sx, const QString& charsForReplace, const QString& charReplace);

// Pads sx with strExt (at the end when nr > 0, in front otherwise) up to countChar characters, then cuts
// the result to its first countChar characters.
QString extendText(const QString& sx, int countChar, const QString& strExt, int nr);

// Rounds to iRoundTo decimals (ties to even); iRoundTo <= 0 rounds to an integer, iRoundTo >= 19 keeps v.
double roundTo(double v, int iRoundTo);

// 1, -1 or 0 when v1 - v2 exceeds delta, falls below -delta, or lies within.
int extendedCompare(double v1, double v2, double delta);

// The value of the trimmed text in the user's decimal format (optional sign and exponent), else def.
double textToFloatDef(const QString& text, double def);

// Fills listRes with the words of sx (split at the characters of unChars; the whole sx when unChars is
// empty), trimmed when yesAllTrim, empty ones skipped, repeats skipped unless yesDouble. Returns the
// number of lines, or -1 for a missing list.
int parseWords(const QString& sx, TStrings* listRes, const QString& unChars, bool yesDouble, bool yesAllTrim);

} // namespace ormivex
