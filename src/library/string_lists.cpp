#include "library/string_lists.h"

#include "platform/text_helpers.h"

namespace ormivex {

namespace {

bool isHeader(const QString& trimmedLine)
{
    return trimmedLine.startsWith(u'[');
}

// The ASCII-upper-cased section name of a trimmed header line (empty: the header starts no section).
QString headerKey(const QString& trimmedLine)
{
    return UpperCaseAscii(Trim(Text_TrimChars(QStringLiteral("[]"), trimmedLine)));
}

// The ASCII-upper-cased parameter name of a trimmed line: the text before the first "=", trimmed.
QString paramKey(const QString& trimmedLine)
{
    const qsizetype eq = trimmedLine.indexOf(u'=');
    if (eq < 0)
        return {};
    return UpperCaseAscii(Trim(trimmedLine.left(eq)));
}

// Index of the line after the first header that names the topic, or -1.
int sectionStart(const QStringList& lines, const QString& topicKey)
{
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

QString topicParamValue(const QStringList& lines, const QString& topic, const QString& param,
                        const QString& valueDef)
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
    place.found = true;
    for (int i = start; i < lines.size(); ++i) {
        const QString t = Trim(lines[i]);
        if (isHeader(t)) {
            place.index = i;
            return place;
        }
        if (!t.isEmpty() && paramKey(t) == paramName) {
            place.replace = true;
            place.index = i;
            return place;
        }
    }
    place.index = int(lines.size());
    return place;
}

} // namespace ormivex
