// The new-script dialog (see new_script_dialog.h).
#include "shell/dialogs/new_script_dialog.h"

#include "host/languages.h"
#include "platform/file_helpers.h"
#include "platform/text_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace ormivex {

QString NewName_Sanitize(const QString& text)
{
    // Characters are replaced before trimming, so a replaced character at either end stays as "_"
    // while blanks around it are removed.
    return Trim(FileName_Sanitize(text, FileName_NewNameChars(), u'_'));
}

TDlg_FS_FileName_New::TDlg_FS_FileName_New(const QString& proposedName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDlg_FS_FileName_New"));
    setWindowTitle(QStringLiteral("Новый скрипт"));

    auto* row = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral(" Имя файла скрипта: "), this);
    // The proposed name is shown already sanitized, in the form fileName() would return.
    Edit_FN = new QLineEdit(NewName_Sanitize(proposedName), this);
    Edit_FN->setObjectName(QStringLiteral("Edit_FN"));
    Edit_FN->setMinimumWidth(260);
    nameLabel->setBuddy(Edit_FN);
    auto* langLabel = new QLabel(QStringLiteral("Синтаксис:    "), this);
    cbListLangs = new QComboBox(this);
    cbListLangs->setObjectName(QStringLiteral("cbListLangs"));
    // The rows follow the language indexes 0 to kLanguageCount - 1, which fileName() passes to
    // Lang_Extension. The first language is preselected.
    for (int i = 0; i < kLanguageCount; ++i)
        cbListLangs->addItem(Lang_Label(i));
    cbListLangs->setCurrentIndex(0);
    langLabel->setBuddy(cbListLangs);
    row->addWidget(nameLabel);
    row->addWidget(Edit_FN, 1);
    row->addSpacing(12);
    row->addWidget(langLabel);
    row->addWidget(cbListLangs);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setToolTip(QStringLiteral("Alt+Enter"));
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addWidget(buttons);

    // Both Alt+Return and Alt+Enter on the keypad accept the dialog, as the OK tooltip says.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
        auto* confirm = new QShortcut(keys, this);
        connect(confirm, &QShortcut::activated, this, &QDialog::accept);
    }
    setTabOrder(Edit_FN, cbListLangs);
    setTabOrder(cbListLangs, btnOk);
    setTabOrder(btnOk, btnCancel);
    Edit_FN->setFocus();
    adjustSize();
    // Fixing the height at the laid-out size lets the dialog widen but never grow taller.
    setFixedHeight(sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TDlg_FS_FileName_New::fileName() const
{
    // The typed text is sanitized again, since the user may type characters from the replaced set.
    // A blank name becomes empty and yields no file name.
    const QString name = NewName_Sanitize(Trim(Edit_FN->text()));
    if (name.isEmpty() || cbListLangs->currentIndex() < 0)
        return QString();
    return name + Lang_Extension(cbListLangs->currentIndex());
}

QString NewScript_Ask(const QString& proposedName, QWidget* parent)
{
    TDlg_FS_FileName_New dialog(proposedName, parent);
    // Cancel gives the empty text, and so does OK with an empty name; callers see the same result
    // for both.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.fileName();
}

} // namespace ormivex
