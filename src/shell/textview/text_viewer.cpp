// The text viewer (see text_viewer.h).
#include "shell/textview/text_viewer.h"

#include "platform/text_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ormivex {

// Builds the label, the word-wrapped read-only memo, and a bottom row of OK, the Alt+Enter hint, a
// hidden Cancel and the paste button; prepare() fills them later.
TextViewer::TextViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDlg_Text"));
    setWindowTitle(QStringLiteral("Текст"));
    resize(640, 480);

    labelHead_ = new QLabel(this);
    labelHead_->setObjectName(QStringLiteral("Label_Head"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("RE_Text"));
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setReadOnly(true);
    // The memo's base colour is set to white explicitly, so the read-only text keeps a white
    // background until it is changed.
    QPalette white = memo_->palette();
    white.setColor(QPalette::Base, Qt::white);
    memo_->setPalette(white);
    // A text changed after it was filled in shows on the tooltip colour.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // prepare() clears filled_ around its own setPlainText, so only later changes, such as a
        // paste from the clipboard, switch the colour.
        if (!filled_)
            return;
        QPalette p = memo_->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
        memo_->setPalette(p);
    });

    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    okBtn_->setDefault(true);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    auto* hint = new QLabel(QStringLiteral("Alt+Enter - закрыть..."), this);
    cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    cancelBtn_->setAutoDefault(false);
    // Cancel stays hidden but still exists: keyPressEvent clicks it on Esc, which rejects the
    // dialog.
    cancelBtn_->hide();
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    pasteBtn_ = new QToolButton(this);
    pasteBtn_->setObjectName(QStringLiteral("SB_Clipboard"));
    pasteBtn_->setToolTip(QStringLiteral("Взять текст из Clipboard"));
    pasteBtn_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    pasteBtn_->setAutoRaise(true);
    // A paste replaces the whole text even though the memo is read-only, because setPlainText is
    // not limited by read-only mode; once filled it also recolours the memo.
    connect(pasteBtn_, &QToolButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        memo_->setPlainText(QApplication::clipboard()->text());
        QApplication::restoreOverrideCursor();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(okBtn_);
    bottom->addWidget(hint);
    bottom->addStretch(1);
    bottom->addWidget(cancelBtn_);
    bottom->addWidget(pasteBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelHead_);
    layout->addWidget(memo_, 1);
    layout->addLayout(bottom);
}

void TextViewer::prepare(const QString& text, const QString& caption, const QString& header, bool maximised)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // filled_ must be false while the text is set and true afterwards; otherwise the initial fill
    // would already switch to the tooltip colour.
    filled_ = false;
    memo_->setPlainText(text);
    filled_ = true;
    QApplication::restoreOverrideCursor();
    labelHead_->setText(Trim(header));
    const QString c = Trim(caption);
    // An empty or blank caption keeps the default title "Текст".
    if (!c.isEmpty())
        setWindowTitle(c);
    maximised_ = maximised;
}

bool TextViewer::view(const QString& text, const QString& caption, const QString& header, bool maximised,
                      QWidget* parent)
{
    // The dialog lives on the stack for the duration of the modal exec(); any result other than
    // Accepted, including Esc, gives false.
    TextViewer viewer(parent);
    viewer.prepare(text, caption, header, maximised);
    return viewer.exec() == QDialog::Accepted;
}

void TextViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The maximise is put off by 100 ms on a single-shot timer, so it is applied after the show
    // event has returned.
    if (maximised_)
        QTimer::singleShot(100, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
}

// Alt+Enter presses OK only while the text is editable; Esc closes through the hidden Cancel button.
void TextViewer::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::AltModifier)) {
        // The event is accepted even when the memo is read-only, so Alt+Enter never falls through
        // to QDialog's default-button handling.
        if (!memo_->isReadOnly())
            okBtn_->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelBtn_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ormivex
