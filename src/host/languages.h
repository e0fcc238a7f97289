// The four script languages by index (0 PascalScript .pas, 1 C++Script .cpp, 2 JScript .js,
// 3 BasicScript .vb; -1 unknown) and the text of a new script in each.
#pragma once

#include <QString>
#include <QStringList>

namespace ormivex {

enum SyntaxHighlighting { stPascal, stCpp, stJs, stVB };

constexpr int kLanguageCount = 4;

int Lang_FromFileName(const QString& fileName);
QString Lang_Name(int index);
QString Lang_Extension(int index);
// The label of the language selectors: "Pascal", "C++", "Js", "VB"; empty for any other index.
QString Lang_Label(int index);
SyntaxHighlighting Lang_Highlighting(int index);
// A note for the script's writer about the language a script is read in, or "" when there is nothing to
// say: its first line names a language that does not exist (the note lists the four), or it has no
// "#language" line while the file's extension belongs to a language other than PascalScript, the language
// such a text is read in.
QString Lang_ScriptNote(const QString& fileName, const QStringList& lines);
// Fills lines with the template of a new script; false (lines emptied) for an index outside 0 to 3,
// false without touching anything when lines is null.
bool Lang_Template(QStringList* lines, int index, const QString& path);
// Writes the template to path (replacing it), UTF-8 with CR LF line ends.
bool Lang_WriteTemplate(const QString& path, int index);

} // namespace ormivex
