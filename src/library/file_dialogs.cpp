// Folder and file choice around the UI services' dialogs.
#include "library/file_dialogs.h"

#include "platform/file_helpers.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QFileInfo>

#include <iterator>

namespace ormivex {

const QString folderDialogDefaultCaption = QStringLiteral("Выбор папки(каталога)");
const QString fileDialogDefaultFilter = QStringLiteral("Все файлы|*.*");

namespace {

// The option names in bit order: name i switches on bit 1 << i.
const char* const optionNames[] = {
    "ofReadOnly",        "ofOverwritePrompt",  "ofHideReadOnly",       "ofNoChangeDir",         "ofShowHelp",
    "ofNoValidate",      "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",       "ofFileMustExist",
    "ofCreatePrompt",    "ofShareAware",       "ofNoReadOnlyReturn",   "ofNoTestFileCreate",    "ofNoNetworkButton",
    "ofNoLongNames",     "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
    "ofDontAddToRecent", "ofForceShowHidden",
};

} // namespace

// Each trimmed word is compared with every name in optionNames, so a name at index i sets bit i;
// repeated names just set the same bit again. For example, "ofPathMustExist, OFNOVALIDATE" gives
// bits 8 and 5, which is 288.
quint32 fileDialogOptions(const QString& names)
{
    static const QString separators = QStringLiteral(" \t;,");
    quint32 options = 0;
    for (const QString& name : Text_Words(names, separators, true)) {
        const QString word = Trim(name);
        for (quint32 bit = 0; bit < std::size(optionNames); ++bit) {
            if (word.compare(QLatin1StringView(optionNames[bit]), Qt::CaseInsensitive) == 0)
                options |= 1u << bit;
        }
    }
    // A result of zero, from empty text or only unknown words, becomes ofFileMustExist (512), so
    // no text can ask for an empty option set.
    return options ? options : quint32(ofFileMustExist);
}

QString Dir_Select(const QString& sDir, const QString& sCaption, const QString& sHead)
{
    QString caption = Trim(sCaption);
    if (caption.isEmpty())
        caption = folderDialogDefaultCaption;
    // A start folder that does not exist leaves the dialog on its own default folder.
    QString start = Trim(sDir);
    if (!Dir_Exists(start))
        start.clear();
    QString chosen;
    // A false return from the dialog is a cancel and yields empty text.
    if (!uiServices().folderDialog(caption, Trim(sHead), start, chosen))
        return QString();
    chosen = Trim(chosen);
    if (chosen.isEmpty())
        return QString();
    // The slash is added before the existence check, so the returned folder always ends in "/".
    chosen = Dir_WithSlash(chosen);
    return Dir_Exists(chosen) ? chosen : QString();
}

QString File_Select(const QString& sFileNameStart, const QString& sFilter, const QString& sOptions)
{
    const quint32 options = fileDialogOptions(sOptions);
    const QString start = Trim(sFileNameStart);
    // The dialog opens in the folder part of the start name, or in no set folder when no start
    // name is given.
    const QString initialFolder = start.isEmpty() ? QString() : Trim(File_FolderPart(start));
    QString filter = Trim(sFilter);
    if (filter.isEmpty())
        filter = fileDialogDefaultFilter;
    QString chosen;
    if (!uiServices().fileDialog(initialFolder, start, filter, options, chosen))
        return QString();
    chosen = Trim(chosen);
    if (chosen.isEmpty())
        return QString();
    const QFileInfo info(chosen);
    // Because an empty option text turns into ofFileMustExist, a default call refuses a folder or
    // a name that does not exist.
    if ((options & ofFileMustExist) && !(info.exists() && !info.isDir()))
        return QString();
    // absoluteFilePath resolves a relative choice against the current directory before its folder
    // is checked.
    if ((options & ofPathMustExist) && !Dir_Exists(File_FolderPart(info.absoluteFilePath())))
        return QString();
    return chosen;
}

} // namespace ormivex
