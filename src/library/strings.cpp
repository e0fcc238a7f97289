/*
 * Implements the string and number functions a script can call and binds them into the host's
 * function table. Each helper gets its arguments from a lambda that reads the CallContext, either
 * untrimmed through rawText or trimmed through text, and stores the helper's value with setResult.
 * The clipboard and input functions go through uiServices, and String_InputValue writes its
 * confirmed value back into the script variable with setArg. registerTextFunctions is the single
 * entry point, and it also registers the string-list, transliteration and stemmer families.
 */
#include "library/strings.h"

#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "library/stemmer.h"
#include "library/string_lists.h"
#include "library/translit.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <cmath>
#include <cstdint>

namespace ormivex {

QString ifThenText(bool b, const QString& sTrue, const QString& sFalse)
{
    if (b) {
        const QString t = Trim(sTrue);
        // A blank sTrue, such as "  ", gives "true", not the empty text.
        return t.isEmpty() ? QStringLiteral("true") : t;
    }
    const QString f = Trim(sFalse);
    return f.isEmpty() ? QStringLiteral("false") : f;
}

QString replaceChars(const QString& sx, const QString& charsForReplace, const QString& charReplace)
{
    if (sx.isEmpty() || charsForReplace.isEmpty() || charReplace.isEmpty())
        return {};
    QString result;
    result.reserve(sx.size());
    // charReplace goes in whole: "a-b" with "-" and "::" gives "a::b", so the result can be longer
    // than sx.
    for (QChar c : sx) {
        if (charsForReplace.contains(c))
            result += charReplace;
        else
            result += c;
    }
    return result;
}

QString extendText(const QString& sx, int countChar, const QString& strExt, int nr)
{
    QString result = sx;
    // A countChar of 0 or less returns sx unchanged, not cut.
    if (countChar <= 0)
        return result;
    // An empty strExt could never lengthen the text, so a single space pads instead.
    const QString ext = strExt.isEmpty() ? QStringLiteral(" ") : strExt;
    if (result.size() < countChar) {
        // Build the padding once: as many copies as the loop of single appends would add.
        const qsizetype missing = countChar - result.size();
        // Division rounded up. For sx "ab", countChar 5 and strExt "xy", missing is 3 and copies
        // is 2, giving "abxyxy" with nr 1 or "xyxyab" otherwise.
        const qsizetype copies = (missing + ext.size() - 1) / ext.size();
        const QString pad = ext.repeated(copies);
        result = nr > 0 ? result + pad : pad + result;
    }
    // Cutting keeps the first countChar characters, so with front padding it can drop the end of
    // sx: "xyxyab" becomes "xyxya". An sx that is already longer than countChar is cut too.
    if (result.size() > countChar)
        result.truncate(countChar);
    return result;
}

double roundTo(double v, int iRoundTo)
{
    if (iRoundTo <= 0)
        return std::nearbyint(v);
    // 10 to the 18th is the largest power of ten an int64 holds, so from 19 decimals on v is
    // returned as it is.
    if (iRoundTo >= 19)
        return v;
    std::int64_t p = 1;
    for (int i = 0; i < iRoundTo; ++i)
        p *= 10;
    const auto scale = static_cast<double>(p);
    // std::nearbyint follows the current rounding mode; under the default mode ties go to even.
    // 1.25 with one decimal gives 12.5, then 12, then 1.2.
    return std::nearbyint(v * scale) / scale;
}

int extendedCompare(double v1, double v2, double delta)
{
    const double d = v1 - v2;
    // A difference exactly equal to delta counts as equal: 1.5 against 1.0 with delta 0.5 gives 0.
    if (d > delta)
        return 1;
    if (d < -delta)
        return -1;
    return 0;
}

double textToFloatDef(const QString& text, double def)
{
    double v = 0;
    // The user's decimal format comes from formatSettings. A parsed infinity or NaN also falls
    // back to def.
    return TryStrToFloat(Trim(text), v, formatSettings()) && std::isfinite(v) ? v : def;
}

int parseWords(const QString& sx, TStrings* listRes, const QString& unChars, bool yesDouble, bool yesAllTrim)
{
    // -1 sets a missing list apart from an empty sx, which clears the list and gives 0.
    if (!listRes)
        return -1;
    listRes->clear();
    if (sx.isEmpty())
        return 0;
    auto addWord = [&](QString word) {
        if (yesAllTrim)
            word = Trim(word);
        if (word.isEmpty())
            return;
        // The list's own look-up decides what counts as a repeat (a script's list ignores case).
        if (!yesDouble && listRes->indexOf(word) >= 0)
            return;
        listRes->add(word);
    };
    if (unChars.isEmpty()) {
        // Without separators, sx becomes one word, still trimmed and checked like any other.
        addWord(sx);
    } else {
        for (const QString& word : Text_Words(sx, unChars, false))
            addWord(word);
    }
    // This is the list's count after adding, which equals the number of words kept, since the list
    // was cleared first.
    return listRes->count();
}

// Rows of the host function table. Sx, CharsForReplace, CharReplace, StrExt and UnChars are taken as they
// stand; the other text arguments are trimmed.

void registerTextFunctions(FunctionTable& table)
{
    // Each family adds its own rows; this is the one entry point the host needs for all four.
    registerStringFunctions(table);
    registerStringListFunctions(table);
    registerTranslitFunctions(table);
    registerStemmerFunctions(table);
}

void registerStringFunctions(FunctionTable& table)
{
    const QString fn = QStringLiteral("function");
    // Registered without Pump::Yes, like String_IsNumber and String_IsInteger below.
    table.addDeclarations(
        {QString::fromUtf16(u"function ЕслиТо(B:boolean; sTrue:string='1'; sFalse:string='0') : string;"),
         QStringLiteral("function IfThen(B:boolean; sTrue:string='1'; sFalse:string='0') : string;")},
        [](CallContext& c) { c.setResult(ifThenText(c.boolean(0), c.text(1), c.text(2))); });
    table.addAliases(
        fn, QStringLiteral("string"), QStringLiteral("Sx:string;CharsForReplace:string;CharReplace:string"),
        QString::fromUtf16(u"Строка_Символы_Заменить;String_Chars_Replace"),
        [](CallContext& c) { c.setResult(replaceChars(c.rawText(0), c.rawText(1), c.rawText(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("string"), QStringLiteral("Sx:string;CountChar:integer;StrExt:string=' ';Nr:integer=1"),
        QString::fromUtf16(u"Строка_Дополнить;String_Extend"),
        [](CallContext& c) { c.setResult(extendText(c.rawText(0), c.integer(1), c.rawText(2), c.integer(3))); },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("integer"),
        QStringLiteral("Sx:string; ListRes:TStrings; UnChars:string; YesDouble:boolean=true; YesAllTrim:boolean=true"),
        QString::fromUtf16(u"Строка_РазобратьПоСловам;String_ParseWords"),
        [](CallContext& c) {
            c.setResult(parseWords(c.rawText(0), c.strings(1), c.rawText(2), c.boolean(3), c.boolean(4)));
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("integer"), QStringLiteral("Sx:string;UnChars:string=' ';YesAllTrim_Before:boolean=true"),
        QString::fromUtf16(u"Строка_Слов_Колво;String_Words_Count"),
        [](CallContext& c) { c.setResult(Text_WordCount(c.rawText(0), c.rawText(1), c.boolean(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("string"),
        QStringLiteral("Sx:string;NumWord:integer;UnChars:string=' ';YesAllTrim_Before:boolean=true"),
        QString::fromUtf16(u"Строка_Слово_Получить;String_Word_Get"),
        [](CallContext& c) { c.setResult(Text_Word(c.rawText(0), c.integer(1), c.rawText(2), c.boolean(3))); },
        Pump::Yes);
    table.addAliases(fn, QStringLiteral("boolean"), QStringLiteral("Sx:string"),
                     QString::fromUtf16(u"Строка_ЭтоЧисло;String_IsNumber"),
                     [](CallContext& c) { c.setResult(Text_IsNumber(c.text(0))); });
    table.addAliases(fn, QStringLiteral("boolean"), QStringLiteral("Sx:string"),
                     QString::fromUtf16(u"Строка_ЭтоЦелоеЧисло;String_IsInteger"),
                     [](CallContext& c) { c.setResult(Text_IsInteger(c.text(0))); });
    table.addAliases(
        fn, QStringLiteral("integer"), QStringLiteral("Sx:string;vDef:integer=0"),
        QString::fromUtf16(u"Строка_ВЦелоеЧисло;StrToIntDef"),
        [](CallContext& c) { c.setResult(Text_ToIntDef(c.text(0), c.integer(1))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("extended"), QStringLiteral("Sx:string;vDef:extended=0.0"),
        QString::fromUtf16(u"Строка_ВВеществЧисло;StrToFloatDef"),
        [](CallContext& c) { c.setResult(textToFloatDef(c.text(0), c.floating(1))); }, Pump::Yes);
    table.addDeclarations(
        {QString::fromUtf16(u"function ОкруглитьДо(V:extended;iRoundTo:integer=2):extended;"),
         QStringLiteral("function RoundTo(V:extended;iRoundTo:integer=2):extended;")},
        [](CallContext& c) { c.setResult(roundTo(c.floating(0), c.integer(1))); }, Pump::Yes);
    table.addDeclarations(
        {QString::fromUtf16(u"function СравнитьВеществЧисла(V1, V2 :extended; Delta:extended=0.001):integer;"),
         QStringLiteral("function ExtendedCompare(V1, V2 :extended; Delta:extended=0.001):integer;")},
        [](CallContext& c) { c.setResult(extendedCompare(c.floating(0), c.floating(1), c.floating(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("Sx:string"),
        QString::fromUtf16(u"Строка_СохранитьВClipboard;String_SaveToClipboard"),
        [](CallContext& c) {
            // Always true; the clipboard write reports no failure.
            uiServices().setClipboardText(c.rawText(0));
            c.setResult(true);
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("string"), QStringLiteral("ClearAfter:boolean=false"),
        QString::fromUtf16(u"Строка_ЗагрузитьИзClipboard;String_LoadFromClipboard"),
        [](CallContext& c) {
            // The text is read before the optional clear, so the call still returns the old
            // clipboard text.
            const QString text = uiServices().clipboardText();
            if (c.boolean(0))
                uiServices().setClipboardText(QString());
            c.setResult(text);
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("Var Sx:string;sCaption:string='';sHead:string=''"),
        QString::fromUtf16(u"Строка_ВвестиЗначение;String_InputValue"),
        [](CallContext& c) {
            // Sx is a var parameter. Its current text fills the dialog and is written back only
            // when the dialog is confirmed, so a cancel leaves the script's variable as it was.
            QString value = c.arg(0).toText();
            const bool ok = uiServices().inputQuery(c.text(1), c.text(2), value);
            if (ok)
                c.setArg(0, Variant(value));
            c.setResult(ok);
        },
        Pump::Yes);
}

} // namespace ormivex
