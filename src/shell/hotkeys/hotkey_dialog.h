// The hot key dialog TDlg_HotKey ("Горячая клавиша"): a key text and a script file. OK returns both
// trimmed texts when the key text is not empty and the script exists; every other way out returns false,
// without a message.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ormivex {

class TDlg_HotKey : public QDialog {
    Q_OBJECT
public:
    explicit TDlg_HotKey(QWidget* parent = nullptr);

    // Shows the dialog modally with the trimmed texts; true (and both texts) only for a valid OK.
    static bool Execute(QString& keyText, QString& scriptPath, QWidget* parent = nullptr);

    // The result of OK for the fields as they stand.
    bool acceptFields(QString& keyText, QString& scriptPath) const;

    QLineEdit* Edit_HotKey;
    QLineEdit* Edit_ScriptFileName;
    QPushButton* btnBrowse;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void browse();
};

} // namespace ormivex
