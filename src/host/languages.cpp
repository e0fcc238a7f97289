// Language table and new-script templates.
#include "host/languages.h"

#include "platform/atomic_file.h"
#include "platform/file_helpers.h"
#include "platform/format_settings.h"
#include "platform/text_helpers.h"

#include <QDateTime>

namespace ormivex {

namespace {

// One language row: the name used after "#language", the file extension without its dot, and the
// selector label.
struct Language {
    const char* name;
    const char* extension;
    const char* label;
    SyntaxHighlighting highlighting;
};

// The row order is the language index that every Lang_ function takes.
const Language kLanguages[kLanguageCount] = {
    {"PascalScript", "pas", "Pascal", stPascal},
    {"C++Script", "cpp", "C++", stCpp},
    {"JScript", "js", "Js", stJs},
    {"BasicScript", "vb", "VB", stVB},
};

bool validIndex(int index)
{
    return index >= 0 && index < kLanguageCount;
}

} // namespace

// Returns the index of the language whose extension matches the file's, compared without regard to
// case, or -1. For example, "Run.PAS" gives "PAS" and then 0.
int Lang_FromFileName(const QString& fileName)
{
    const QString name = Trim(fileName);
    if (name.isEmpty())
        return -1;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a dot after the last '/' starts an extension. "dir.x/script" gives -1 because its dot
    // is part of the folder.
    if (dot < 0 || dot < name.lastIndexOf(u'/'))
        return -1;
    QString extension = Trim(name.mid(dot));
    if (extension.isEmpty())
        return -1;
    if (extension.startsWith(u'.'))
        extension = Trim(extension.mid(1));
    extension = extension.toUpper();
    for (int i = 0; i < kLanguageCount; ++i) {
        if (extension == QString::fromLatin1(kLanguages[i].extension).toUpper())
            return i;
    }
    return -1;
}

QString Lang_ScriptNote(const QString& fileName, const QStringList& lines)
{
    // The engine's rule: a first line "#" + "language" (any letter case, blanks allowed between) + name.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    if (first.startsWith(u'#')) {
        const QString rest = first.mid(1).trimmed();
        // The word must be exactly "language" followed by the end or by a character that cannot
        // continue an identifier. "#languages x" is therefore not taken as the directive and falls
        // through to the extension check. "# Language JScript" is taken and gives no note.
        const QString word = rest.left(8);
        if (word.compare(QLatin1String("language"), Qt::CaseInsensitive) == 0
            && (rest.size() == 8 || !(rest[8].isLetterOrNumber() || rest[8] == u'_'))) {
            const QString name = rest.mid(8).trimmed();
            for (int i = 0; i < kLanguageCount; ++i)
                if (name.compare(Lang_Name(i), Qt::CaseInsensitive) == 0)
                    return QString();
            // A bare "#language" line yields an empty name, which matches no language, so the note
            // shows it as "".
            return QStringLiteral("\"%1\" is not a language: the first line must be \"#language\" followed by "
                                  "PascalScript, C++Script, JScript or BasicScript")
                .arg(name);
        }
    }
    const int index = Lang_FromFileName(fileName);
    // No note for an unknown extension (-1) or for .pas (0): such text is read as PascalScript
    // anyway.
    if (index <= 0)
        return QString();
    return QStringLiteral("no \"#language\" line, so the script was read as PascalScript; to run it as %1, "
                          "make \"#language %1\" its first line")
        .arg(Lang_Name(index));
}

QString Lang_Name(int index)
{
    return validIndex(index) ? QString::fromLatin1(kLanguages[index].name) : QString();
}

QString Lang_Extension(int index)
{
    return validIndex(index) ? u'.' + QString::fromLatin1(kLanguages[index].extension) : QString();
}

QString Lang_Label(int index)
{
    return validIndex(index) ? QString::fromLatin1(kLanguages[index].label) : QString();
}

SyntaxHighlighting Lang_Highlighting(int index)
{
    return validIndex(index) ? kLanguages[index].highlighting : stPascal;
}

bool Lang_Template(QStringList* lines, int index, const QString& path)
{
    if (!lines)
        return false;
    lines->clear();
    if (!validIndex(index))
        return false;
    QString name = Trim(path);
    if (name.isEmpty())
        name = QStringLiteral("???");
    const QString dirName = File_FolderPart(name);
    // The file name is whatever follows the folder part's length in the trimmed path.
    const QString fileName = name.mid(dirName.size());

    *lines << QStringLiteral("#language ") + Lang_Name(index) << QString()
           << QStringLiteral("//Date: ") + dateTimeText(QDateTime::currentDateTime())
           << QStringLiteral("//FileName: ") + fileName << QStringLiteral("//DirName: ") + dirName
           << QStringLiteral("//What: ???") << QString() << QString();
    const QString body = QStringLiteral("   //Тескт скрипта");
    switch (index) {
    case 0:
        *lines << QStringLiteral("//Var") << QString() << QString() << QStringLiteral("BEGIN") << QString() << body
               << QString() << QString() << QStringLiteral("END.") << QString();
        break;
    case 1:
    case 2:
        *lines << QString() << QStringLiteral("{") << QString() << QString() << body << QString() << QStringLiteral("}")
               << QString();
        break;
    default:
        *lines << QStringLiteral("Dim") << QString() << QString() << QString() << body << QString() << QString()
               << QString();
        break;
    }
    return true;
}

bool Lang_WriteTemplate(const QString& path, int index)
{
    const QString name = Trim(path);
    if (name.isEmpty() || !validIndex(index))
        return false;
    QStringList lines;
    // The result can be ignored because the index was checked above and lines is never null here.
    // The join plus the final CR LF ends every line, the last included.
    Lang_Template(&lines, index, name);
    return writeFileAtomically(name, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

} // namespace ormivex
