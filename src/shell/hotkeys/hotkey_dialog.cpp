// The hot key dialog (see hotkey_dialog.h).
#include "shell/hotkeys/hotkey_dialog.h"

#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace ormivex {

TDlg_HotKey::TDlg_HotKey(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dlg_HotKey"));
    setWindowTitle(QStringLiteral("Горячая клавиша"));
    Edit_HotKey = new QLineEdit(this);
    Edit_HotKey->setObjectName(QStringLiteral("Edit_HotKey"));
    Edit_ScriptFileName = new QLineEdit(this);
    Edit_ScriptFileName->setObjectName(QStringLiteral("Edit_ScriptFileName"));
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK takes Enter from either field.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Клавиши: "), this), 0, 0);
    grid->addWidget(Edit_HotKey, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Скрипт:  "), this), 1, 0);
    grid->addWidget(Edit_ScriptFileName, 1, 1);
    grid->addWidget(btnBrowse, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // The width is fixed at 520, and the height is whatever the layout asks for.
    resize(520, sizeHint().height());

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TDlg_HotKey::browse);
}

bool TDlg_HotKey::Execute(QString& keyText, QString& scriptPath, QWidget* parent)
{
    TDlg_HotKey dlg(parent);
    dlg.Edit_HotKey->setText(Trim(keyText));
    dlg.Edit_ScriptFileName->setText(Trim(scriptPath));
    // The dialog is centred on the primary screen's available area. It stays where Qt places it
    // when there is no screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    // Cancel or closing the window returns false and leaves both texts untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The texts are changed only through acceptFields, so an invalid OK also leaves them as they
    // were.
    return dlg.acceptFields(keyText, scriptPath);
}

bool TDlg_HotKey::acceptFields(QString& keyText, QString& scriptPath) const
{
    const QString key = Trim(Edit_HotKey->text());
    const QString script = Trim(Edit_ScriptFileName->text());
    // A whitespace-only key or path is empty after trimming and fails. A path that names a folder
    // or a missing file fails the isFile test.
    if (key.isEmpty() || script.isEmpty() || !QFileInfo(script).isFile())
        return false;
    keyText = key;
    scriptPath = script;
    return true;
}

void TDlg_HotKey::browse()
{
    const QString current = Trim(Edit_ScriptFileName->text());
    // The folder runs up to and including the last '/'. For example, "/home/u/a.pas" gives
    // "/home/u/", and a name without a slash gives an empty folder.
    const qsizetype slash = current.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : current.left(slash + 1);
    QString chosen;
    // A false result means the dialog was cancelled, and the field keeps its text.
    if (!uiServices().fileDialog(folder, current,
                                 QStringLiteral("PAS-файлы|*.pas|C-файлы|*.cpp|JS-файлы|*.js|VB-файлы|*.vb|"
                                                "Все файлы|*.*"),
                                 0, chosen))
        return;
    // The default extension, as the open dialog adds it to a name typed without one.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty() && !QFileInfo(chosen).exists())
        chosen += QStringLiteral(".pas");
    // Whatever was chosen, extension added or not, replaces the field's text.
    Edit_ScriptFileName->setText(chosen);
}

} // namespace ormivex
