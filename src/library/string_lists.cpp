/*
 * Reads and writes script string lists through files and the clipboard, and treats their lines as
 * sections under bracketed headers holding Param=Value lines. The list functions copy the list
 * with toStringList, hand the copy to the QStringList functions, and write any result back into
 * the list. sectionStart finds the first matching header; extractTopic, topicParamValue and
 * topicParamPlace then scan forward until the next header line. setTopicParamValue relies on
 * topicParamPlace both for whether to write and for where.
 */
#include "library/string_lists.h"

#include "engine/script_error.h"
#include "engine/string_list.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QFileInfo>

namespace ormivex {

namespace {

// Any trimmed line starting with "[" counts, even without a closing bracket, so such a line ends a
// section scan.
bool isHeader(const QString& trimmedLine)
{
    return trimmedLine.startsWith(u'[');
}

// The ASCII-upper-cased section name of a trimmed header line (empty: the header starts no section).
QString headerKey(const QString& trimmedLine)
{
    // For "[ main ]" the key is "MAIN".
    return UpperCaseAscii(Trim(Text_TrimChars(QStringLiteral("[]"), trimmedLine)));
}

// The ASCII-upper-cased parameter name of a trimmed line: the text before the first "=", trimmed.
QString paramKey(const QString& trimmedLine)
{
    const qsizetype eq = trimmedLine.indexOf(u'=');
    // A line without "=" gets an empty key. Callers reject an empty parameter name first, so such
    // a line never matches.
    if (eq < 0)
        return {};
    return UpperCaseAscii(Trim(trimmedLine.left(eq)));
}

// Index of the line after the first header that names the topic, or -1.
int sectionStart(const QStringList& lines, const QString& topicKey)
{
    // Returns at the first match, so a later section of the same name is never read. A header on
    // the last line gives lines.size(), an empty section.
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = Trim(lines[i]);
        if (isHeader(t) && headerKey(t) == topicKey)
            return i + 1;
    }
    return -1;
}

} // namespace

QString topicArgument(const QString& topic)
{
    return Trim(Text_TrimChars(QStringLiteral("[]"), Trim(topic)));
}

QStringList extractTopic(const QStringList& lines, const QString& topic)
{
    QStringList result;
    const QString key = UpperCaseAscii(topicArgument(topic));
    // A topic that is empty after trimming and stripping brackets, such as "[]", finds nothing and
    // nothing is scanned.
    if (key.isEmpty())
        return result;
    const int start = sectionStart(lines, key);
    if (start < 0)
        return result;
    for (int i = start; i < lines.size(); ++i) {
        const QString t = Trim(lines[i]);
        if (isHeader(t))
            break;
        if (!t.isEmpty())
            result << t;
    }
    return result;
}

QString topicParamValue(const QStringList& lines, const QString& topic, const QString& param, const QString& valueDef)
{
    const QString key = UpperCaseAscii(topicArgument(topic));
    const QString paramName = UpperCaseAscii(Trim(param));
    if (key.isEmpty() || paramName.isEmpty())
        return Trim(valueDef);
    const int start = sectionStart(lines, key);
    if (start < 0)
        return Trim(valueDef);
    for (int i = start; i < lines.size(); ++i) {
        const QString t = Trim(lines[i]);
        if (isHeader(t))
            break;
        if (!t.isEmpty() && paramKey(t) == paramName)
            return Trim(t.mid(t.indexOf(u'=') + 1));
    }
    return Trim(valueDef);
}

TopicParamPlace topicParamPlace(const QStringList& lines, const QString& topic, const QString& param)
{
    TopicParamPlace place;
    const QString key = UpperCaseAscii(topicArgument(topic));
    const QString paramName = UpperCaseAscii(Trim(param));
    if (key.isEmpty() || paramName.isEmpty() || lines.isEmpty())
        return place;
    const int start = sectionStart(lines, key);
    if (start < 0)
        return place;
    // found means only that the section exists; replace and index tell where the line goes.
    place.found = true;
    for (int i = start; i < lines.size(); ++i) {
        const QString t = Trim(lines[i]);
        if (isHeader(t)) {
            // No matching parameter came before the next header, so the line is inserted just
            // before that header, after any blank lines. For ["[A]", "x=1", "[B]"] and param y the
            // index is 2.
            place.index = i;
            return place;
        }
        if (!t.isEmpty() && paramKey(t) == paramName) {
            place.replace = true;
            place.index = i;
            return place;
        }
    }
    // The section runs to the end of the list, so the new line is appended.
    place.index = int(lines.size());
    return place;
}

bool loadListFromFile(const QString& fileName, TStrings* list, const QString& encodingName)
{
    if (!list)
        return false;
    // The list is emptied before the file is checked, so a missing file leaves it empty and gives
    // false rather than an error.
    list->clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    QStringList lines;
    QString error;
    // A read failure after the file was found raises ScriptError tagged EFOpenError, carrying the
    // codec's message.
    if (!loadTextFile(fileName, encodingFromName(encodingName), lines, &error))
        throw ScriptError(QStringLiteral("Unable to open file \"%1\": %2").arg(fileName, error),
                          QStringLiteral("EFOpenError"));
    list->addStrings(lines);
    return true;
}

bool saveListToFile(const QString& fileName, TStrings* list, const QString& encodingName)
{
    // An empty name or a missing list returns false without raising.
    if (fileName.isEmpty() || !list)
        return false;
    QString error;
    if (!saveTextFile(fileName, list->toStringList(), encodingFromName(encodingName), &error))
        throw ScriptError(QStringLiteral("Unable to create file \"%1\": %2").arg(fileName, error),
                          QStringLiteral("EFCreateError"));
    return true;
}

int extractTopic(const QString& topic, TStrings* listOrig, TStrings* listRes)
{
    if (!listRes)
        return 0;
    // listRes is cleared before listOrig is checked, so a missing source still empties the result.
    listRes->clear();
    if (!listOrig)
        return 0;
    listRes->addStrings(extractTopic(listOrig->toStringList(), topic));
    return listRes->count();
}

bool setTopicParamValue(const QString& topic, const QString& param, TStrings* list, const QString& value)
{
    if (!list)
        return false;
    const TopicParamPlace place = topicParamPlace(list->toStringList(), topic, param);
    if (!place.found)
        return false;
    // The name is written as the caller gave it, trimmed but not upper-cased, so a replaced line
    // loses its old spelling and spacing. Param " port " and value " 80 " give "port=80".
    const QString line = Trim(param) + u'=' + Trim(value);
    if (place.replace)
        list->setStrings(place.index, line);
    else
        list->insert(place.index, line);
    return true;
}

// Rows of the host function table; every text argument is trimmed and every call pumps messages.
void registerStringListFunctions(FunctionTable& table)
{
    const QString fn = QStringLiteral("function");
    // The third text is the script parameter list; the fourth holds the Russian and English names,
    // separated by ";".
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("fn:string;List:TStrings;Encoding:string='UTF-8'"),
        QString::fromUtf16(u"TStrings_ЗагрузитьИзФайла;TStrings_LoadFromFile"),
        [](CallContext& c) { c.setResult(loadListFromFile(c.text(0), c.strings(1), c.text(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("fn:string;List:TStrings;Encoding:string='UTF-8'"),
        QString::fromUtf16(u"TStrings_СохранитьВФайл;TStrings_SaveToFile"),
        [](CallContext& c) { c.setResult(saveListToFile(c.text(0), c.strings(1), c.text(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("List:TStrings;ClearAfter:boolean=false"),
        QString::fromUtf16(u"TStrings_ЗагрузитьИзClipboard;TStrings_LoadFromClipboard"),
        [](CallContext& c) {
            TStrings* list = c.strings(0);
            if (!list) {
                c.setResult(false);
                return;
            }
            // The list is cleared first, so an empty clipboard leaves it empty and the call
            // returns false. ClearAfter empties the clipboard even then.
            list->clear();
            list->setText(uiServices().clipboardText());
            if (c.boolean(1))
                uiServices().setClipboardText(QString());
            c.setResult(list->count() > 0);
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"), QStringLiteral("List:TStrings"),
        QString::fromUtf16(u"TStrings_СохранитьВClipboard;TStrings_SaveToClipboard"),
        [](CallContext& c) {
            TStrings* list = c.strings(0);
            if (list)
                uiServices().setClipboardText(list->text());
            // The result tells only whether a list was given; the clipboard write itself reports
            // nothing.
            c.setResult(list != nullptr);
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("integer"), QStringLiteral("NameTopic : string;ListOrig:TStrings;ListRes:TStrings;"),
        QString::fromUtf16(u"TStrings_Раздел_Выделить;TStrings_Topic_Extract"),
        [](CallContext& c) { c.setResult(extractTopic(c.text(0), c.strings(1), c.strings(2))); }, Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("string"),
        QStringLiteral("NameTopic : string;NameParam : string;List:TStrings;ValueDef:string=''"),
        QString::fromUtf16(u"TStrings_Раздел_Параметр_Значение_Получить;TStrings_Topic_Param_Value_Get"),
        [](CallContext& c) {
            TStrings* list = c.strings(2);
            // Without a list, the default is returned as c.text(3) gives it.
            c.setResult(list ? topicParamValue(list->toStringList(), c.text(0), c.text(1), c.text(3)) : c.text(3));
        },
        Pump::Yes);
    table.addAliases(
        fn, QStringLiteral("boolean"),
        QStringLiteral("NameTopic : string;NameParam : string;List:TStrings;Value:string"),
        QString::fromUtf16(u"TStrings_Раздел_Параметр_Значение_Записать;TStrings_Topic_Param_Value_Set"),
        [](CallContext& c) { c.setResult(setTopicParamValue(c.text(0), c.text(1), c.strings(2), c.text(3))); },
        Pump::Yes);
}

} // namespace ormivex
