// The open-file dialog (see file_dialog.h).
#include "shell/files/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ormivex {

// Splits the string at "|" into pairs: even parts are descriptions, odd parts are ";" lists of
// masks, each trimmed. "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)". A
// final description with no mask part after it is dropped, because the loop needs i + 1 in range.
QStringList fileDialogNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (QString mask : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            mask = mask.trimmed();
            masks << (mask == QLatin1String("*.*") ? QStringLiteral("*") : mask);
        }
        result << parts[i].trimmed() + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return result;
}

void setUpFileDialog(QFileDialog& dialog, const QString& initialFolder, const QString& startFile, const QString& filter,
                     quint32 options)
{
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setWindowTitle(QStringLiteral("Открыть"));
    // Qt's own dialog widget is forced, so the settings below are applied to the dialog that exec
    // shows.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((options & fileopt::ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (options & fileopt::ofForceShowHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    const QStringList filters = fileDialogNameFilters(filter);
    // A filter with no complete pair leaves Qt's default name filter in place.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
}

bool showFileDialog(const QString& initialFolder, const QString& startFile, const QString& filter, quint32 options,
                    QString& fileName, QWidget* parent)
{
    QFileDialog dialog(parent);
    setUpFileDialog(dialog, initialFolder, startFile, filter, options);
    // A confirmed dialog with no selected file counts as cancelled; fileName is written only when
    // true is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

} // namespace ormivex
