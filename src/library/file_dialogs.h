// What the folder and file choice functions of scripts do around their dialogs: the option names of the
// file dialog and their bits, the defaults, and what a confirmed choice must satisfy. The dialogs
// themselves are the UI services' (windows in the desktop program, a line of input in the runner).
#pragma once

#include <QString>

namespace ormivex {

// The file dialog's options, with the class library's bit values.
enum FileDialogOption : quint32 {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};

// The caption of the folder dialog when the script gives none.
extern const QString folderDialogDefaultCaption;
// The filter of the file dialog when the script gives none.
extern const QString fileDialogDefaultFilter;

// The option set named by a text of words separated by blanks, TABs, ";" and ","; names are compared
// without regard to case and unknown words are ignored. An empty set becomes ofFileMustExist alone.
quint32 fileDialogOptions(const QString& optionNames);

// The folder dialog: the chosen folder with a trailing "/", or empty when cancelled or when the folder
// does not exist (any more).
QString Dir_Select(const QString& sDir, const QString& sCaption = QString(), const QString& sHead = QString());

// The open-file dialog: the chosen file name, trimmed, or empty when cancelled. A choice that the
// options forbid (a missing file with ofFileMustExist, a missing folder with ofPathMustExist) is
// refused as the dialog would refuse it.
QString File_Select(const QString& sFileNameStart = QString(), const QString& sFilter = QString(),
                    const QString& sOptions = QString());

} // namespace ormivex
