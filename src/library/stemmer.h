// Russian stemmer of the Porter family: suffix removal on the part of a word after its first vowel.
#pragma once

#include <QString>

namespace ormivex {

// The stem of one word: lower-cased, "ё" read as "е", endings removed step by step.
QString porterStem(const QString& word);

} // namespace ormivex
