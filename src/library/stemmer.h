// Russian stemmer of the Porter family: suffix removal on the part of a word after its first vowel.
#pragma once

#include <QString>

namespace ormivex {

class FunctionTable;
class TStrings;

void registerStemmerFunctions(FunctionTable& table);

// Replaces every non-empty line of the list by the stem of its trimmed text; returns the number of lines
// replaced (0 for a missing list).
int stemListWords(TStrings* list);

// The stem of one word: lower-cased, "ё" read as "е", endings removed step by step.
QString porterStem(const QString& word);

} // namespace ormivex
