// Cyrillic-to-Latin transliteration and form-style URL coding (blank as "+", other bytes as %XX) of text.
#pragma once

#include <QString>

namespace ormivex {

class FunctionTable;

void registerTranslitFunctions(FunctionTable& table);

// Replaces every Cyrillic letter and the numero sign by its fixed Latin form; other characters pass.
QString cyrToLat(const QString& text);

// Encodes the UTF-8 bytes of the text: letters, digits, "." and "_" stay, the blank becomes "+",
// every other byte becomes "%" and two capital hexadecimal digits.
QString urlEncode(const QString& text);

// Decodes "+" and %XX escapes (a non-hexadecimal pair gives the byte 0). The bytes become text as UTF-8
// when they are valid UTF-8, otherwise as Windows-1251.
QString urlDecode(const QString& text);

} // namespace ormivex
