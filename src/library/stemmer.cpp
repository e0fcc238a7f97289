// The stemmer keeps the old system's ending lists and their order of trial: verb endings are tried before
// noun endings, and step 4 looks at the soft sign before the superlative.
#include "library/stemmer.h"

#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_helpers.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace ormivex {

namespace {

// One trial list of endings. makeList sorts the endings longest first, so the first match that
// removeEnding finds is the longest one. With keepFirstLetter the first letter of a matched ending
// stays in the word: "авши" on a region ending in "...авши" removes three letters and leaves the
// "а".
struct EndingList {
    std::vector<QString> endings; // longest first
    bool keepFirstLetter = false;
};

// The sort is stable, so endings of equal length keep their listed order; gerund1 comes out as
// "ившись", "ывшись", "ивши", "ывши", "ив", "ыв".
EndingList makeList(std::initializer_list<const char16_t*> endings, bool keepFirstLetter = false)
{
    EndingList list;
    for (const char16_t* e : endings)
        list.endings.push_back(QString::fromUtf16(e));
    std::stable_sort(list.endings.begin(), list.endings.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    list.keepFirstLetter = keepFirstLetter;
    return list;
}

struct Lists {
    EndingList gerund1 = makeList({u"ив", u"ивши", u"ившись", u"ыв", u"ывши", u"ывшись"});
    EndingList gerund2 = makeList({u"ав", u"авши", u"авшись", u"яв", u"явши", u"явшись"}, true);
    EndingList adjective =
        makeList({u"ее", u"ие",  u"ые",  u"ое",  u"ими", u"ыми", u"ей", u"ий", u"ый", u"ой", u"ем", u"им", u"ым",
                  u"ом", u"его", u"ого", u"ему", u"ому", u"их",  u"ых", u"ую", u"юю", u"ая", u"яя", u"ою", u"ею"});
    EndingList participle1 = makeList({u"ивш", u"ывш", u"ующ"});
    EndingList participle2 =
        makeList({u"аем", u"анн", u"авш", u"ающ", u"ащ", u"яем", u"янн", u"явш", u"яющ", u"ящ"}, true);
    EndingList verb1 = makeList({u"ила", u"ыла", u"ена", u"ейте", u"уйте", u"ите", u"или", u"ыли", u"ей", u"уй",
                                 u"ил",  u"ыл",  u"им",  u"ым",   u"ен",   u"ило", u"ыло", u"ено", u"ят", u"ует",
                                 u"уют", u"ит",  u"ыт",  u"ены",  u"ить",  u"ыть", u"ишь", u"ую",  u"ю"});
    EndingList verb2 =
        makeList({u"ала", u"ана", u"аете", u"айте", u"али",  u"ай",  u"ал",  u"аем",  u"ан",   u"ало", u"ано", u"ает",
                  u"ают", u"аны", u"ать",  u"аешь", u"анно", u"яла", u"яна", u"яете", u"яйте", u"яли", u"яй",  u"ял",
                  u"яем", u"ян",  u"яло",  u"яно",  u"яет",  u"яют", u"яны", u"ять",  u"яешь", u"янно"},
                 true);
    EndingList noun =
        makeList({u"а",   u"ев", u"ов",  u"ие", u"ье", u"е",   u"иями", u"ями", u"ами", u"еи", u"ии", u"и",
                  u"ией", u"ей", u"ой",  u"ий", u"й",  u"иям", u"ям",   u"ием", u"ем",  u"ам", u"ом", u"о",
                  u"у",   u"ах", u"иях", u"ях", u"ы",  u"ь",   u"ию",   u"ью",  u"ю",   u"ия", u"ья", u"я"});
};

// The lists are built once, on the first call, as a function-local static, so every step shares
// the same sorted lists.
const Lists& lists()
{
    static const Lists instance;
    return instance;
}

// Only lower-case letters are listed. porterStem lower-cases the word and maps "ё" to "е" before
// any test, so that letter needs no entry.
bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral(u"аеиоуыэюя");
    return vowels.contains(c);
}

// Removes the first (longest) ending of the list that the region ends with; true when one was removed.
bool removeEnding(QString& region, const EndingList& list)
{
    for (const QString& e : list.endings) {
        if (region.endsWith(e)) {
            region.chop(list.keepFirstLetter ? e.size() - 1 : e.size());
            return true;
        }
    }
    return false;
}

// A trial of a numbered pair: the second list only when nothing of the first matched.
bool removeEnding(QString& region, const EndingList& first, const EndingList& second)
{
    return removeEnding(region, first) || removeEnding(region, second);
}

bool removeSuffix(QString& region, QStringView suffix)
{
    if (!region.endsWith(suffix))
        return false;
    region.chop(suffix.size());
    return true;
}

// Skips index 0, finds the first vowel at index 1 or later, then needs a non-vowel somewhere after
// it. For "тол" the vowel at 1 is followed by "л", giving true. "то" has nothing after its vowel
// and gives false, as does any text shorter than two characters.
bool passesDerivationalTest(const QString& s)
{
    if (s.size() < 2)
        return false;
    qsizetype i = 1;
    while (i < s.size() && !isVowel(s[i]))
        ++i;
    for (++i; i < s.size(); ++i)
        if (!isVowel(s[i]))
            return true;
    return false;
}

// A gerund ending ends the step at once. Otherwise at most one reflexive ending is dropped, and
// then either an adjective ending (with a participle ending after it) or one of the verb or noun
// endings is removed.
void step1(QString& region)
{
    const Lists& l = lists();
    if (removeEnding(region, l.gerund1, l.gerund2))
        return;
    if (!removeSuffix(region, u"ся"))
        removeSuffix(region, u"сь");
    if (removeEnding(region, l.adjective)) {
        // Tried only once an adjective ending is gone; its result does not matter, since the step
        // ends here either way.
        removeEnding(region, l.participle1, l.participle2);
        return;
    }
    if (!removeEnding(region, l.verb1, l.verb2))
        removeEnding(region, l.noun);
}

void step3(QString& region)
{
    // Works on a copy, so the region changes only when what remains after the removal passes
    // passesDerivationalTest.
    QString copy = region;
    if (removeSuffix(copy, u"ость") && passesDerivationalTest(copy)) {
        region = copy;
        return;
    }
    if (removeSuffix(copy, u"ост") && passesDerivationalTest(copy))
        region = copy;
}

void step4(QString& region)
{
    if (removeSuffix(region, u"ь"))
        return;
    if (!removeSuffix(region, u"ейше"))
        removeSuffix(region, u"ейш");
    // A doubled "н" left at the end, whether or not a superlative was removed, is cut to one.
    if (region.endsWith(u"нн"))
        region.chop(1);
}

} // namespace

QString porterStem(const QString& word)
{
    QString w = word.toLower();
    w.replace(u'ё', u'е');
    // Words shorter than two characters come back lower-cased only.
    if (w.size() < 2)
        return w;
    // first is the index of the first vowel. For "стол" it is 2, giving the prefix "сто" and the
    // region "л"; only the region is ever shortened.
    qsizetype first = 0;
    while (first < w.size() && !isVowel(w[first]))
        ++first;
    // A word with no vowel also comes back lower-cased only.
    if (first == w.size())
        return w;
    const QString prefix = w.left(first + 1);
    QString region = w.mid(first + 1);
    step1(region);
    // A final one-letter "и" is removed between step1 and step3, whatever step1 did.
    removeSuffix(region, u"и");
    step3(region);
    step4(region);
    return prefix + region;
}

int stemListWords(TStrings* list)
{
    if (!list)
        return 0;
    int replaced = 0;
    // Every non-empty line counts as replaced, even when its stem equals its text.
    for (int i = 0; i < list->count(); ++i) {
        const QString t = Trim(list->strings(i));
        if (t.isEmpty())
            continue;
        const QString s = Trim(porterStem(t));
        if (!s.isEmpty()) {
            list->setStrings(i, s);
            ++replaced;
        }
    }
    return replaced;
}

void registerStemmerFunctions(FunctionTable& table)
{
    // Each call binds one behaviour to a Russian and an English declaration of the same function.
    table.addDeclarations(
        {QString::fromUtf16(u"function Слово_СтеммерПортера(Sx:string) : string;"),
         QStringLiteral("function Word_PorterStemming(Sx:string) : string;")},
        [](CallContext& c) { c.setResult(porterStem(c.text(0))); }, Pump::Yes);
    table.addDeclarations(
        {QString::fromUtf16(u"function СписокСлов_СтеммерПортера(List:TStrings) : integer;"),
         QStringLiteral("function ListWords_PorterStemming(List:TStrings) : integer;")},
        [](CallContext& c) { c.setResult(stemListWords(c.strings(0))); }, Pump::Yes);
}

} // namespace ormivex
