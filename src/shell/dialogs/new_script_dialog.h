// The new-script dialog "Новый скрипт": a name field and a language selector; the result is the sanitized
// name with the chosen language's extension.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ormivex {

class TDlg_FS_FileName_New : public QDialog {
    Q_OBJECT
public:
    explicit TDlg_FS_FileName_New(const QString& proposedName, QWidget* parent = nullptr);

    QLineEdit* Edit_FN;
    QComboBox* cbListLangs;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The name the dialog gives for the current field and language: empty for an empty name or no
    // language.
    QString fileName() const;
};

// Sanitizes a name typed for a new script or folder: the 17-character set replaced by "_", trimmed.
QString NewName_Sanitize(const QString& text);

// Shows the dialog modally; the file name with extension on OK, else empty.
QString NewScript_Ask(const QString& proposedName, QWidget* parent = nullptr);

} // namespace ormivex
