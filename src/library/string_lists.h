// String lists as files, on the clipboard and as sectioned text: "[Topic]" header lines and Param=Value
// lines. Lines are trimmed before they are looked at and empty ones are ignored; section and parameter
// names compare with ASCII letters upper-cased only, so Cyrillic names must match exactly; when a section
// name occurs twice, only the first section counts.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

class FunctionTable;
class TStrings;

void registerStringListFunctions(FunctionTable& table);

// Files are read and written in a named encoding (WINDOWS-1251, UTF-8, DOS-866, KOI8R, UNICODE, UTF-7;
// any other name means WINDOWS-1251) through the platform's text codec.
// The list functions on a list object; a missing list (nullptr) gives false, 0 or the default as stated.
// Files that cannot be read or written raise ScriptError.
bool loadListFromFile(const QString& fileName, TStrings* list, const QString& encodingName);
bool saveListToFile(const QString& fileName, TStrings* list, const QString& encodingName);
int extractTopic(const QString& topic, TStrings* listOrig, TStrings* listRes);
bool setTopicParamValue(const QString& topic, const QString& param, TStrings* list, const QString& value);

// A topic argument with or without its brackets: trimmed, "[" and "]" stripped at both ends, trimmed.
QString topicArgument(const QString& topic);

// The trimmed, non-empty lines of the topic's section (empty when there is no such section).
QStringList extractTopic(const QStringList& lines, const QString& topic);

// The trimmed value of the first Param=Value line of the topic's section whose name is param,
// or valueDef trimmed.
QString topicParamValue(const QStringList& lines, const QString& topic, const QString& param, const QString& valueDef);

// Where writing a parameter goes: the line at index is replaced, or the new line is inserted at index
// (index == number of lines: appended). found is false when the list has no section of that name.
struct TopicParamPlace {
    bool found = false;
    bool replace = false;
    int index = -1;
};
TopicParamPlace topicParamPlace(const QStringList& lines, const QString& topic, const QString& param);

} // namespace ormivex
