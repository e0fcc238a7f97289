// The open-file dialog behind File_Select: the start folder and name, the filter pairs
// ("description|mask|..."), and the class library's option bits, of which these change the dialog here:
// ofFileMustExist (only an existing file can be chosen) and ofForceShowHidden (hidden files shown). The
// others ask for nothing this platform's dialog does differently.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace ormivex {

namespace fileopt {
constexpr quint32 ofAllowMultiSelect = 64;
constexpr quint32 ofFileMustExist = 512;
constexpr quint32 ofForceShowHidden = 2097152;
} // namespace fileopt

// "description|mask;mask|..." as the dialog's name filters; "*.*" matches every name, as it always did.
QStringList fileDialogNameFilters(const QString& filter);

// Sets a dialog up as File_Select shows it.
void setUpFileDialog(QFileDialog& dialog, const QString& initialFolder, const QString& startFile, const QString& filter,
                     quint32 options);

// Shows the dialog modally; true and fileName := the chosen file when confirmed.
bool showFileDialog(const QString& initialFolder, const QString& startFile, const QString& filter, quint32 options,
                    QString& fileName, QWidget* parent = nullptr);

} // namespace ormivex
