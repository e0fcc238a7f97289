// The message panel (see message_panel.h).
#include "shell/ui/message_panel.h"

#include "platform/ui_services.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ormivex {

// Puts the tool bar above a vertical splitter with the list over the detail box at a 3:1 stretch,
// neither side collapsible, and wires lines_ to the list through a listener.
MessagePanel::MessagePanel(QWidget* parent) : QGroupBox(QStringLiteral("Панель сообщений: "), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("sb_Msg_Clear"));
    clear_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    clear_->setToolTip(QStringLiteral("Очистить"));
    clear_->setAutoRaise(true);
    copy_ = new QToolButton(this);
    copy_->setObjectName(QStringLiteral("sb_Msg_Copy"));
    copy_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    copy_->setToolTip(QStringLiteral("Скопировать в Clipboard"));
    copy_->setAutoRaise(true);
    bar->addWidget(clear_);
    bar->addWidget(copy_);
    bar->addStretch(1);
    layout->addLayout(bar);

    splitter_ = new QSplitter(Qt::Vertical, this);
    list_ = new QListWidget(splitter_);
    list_->setObjectName(QStringLiteral("LisBox_Scr_Out"));
    list_->setUniformItemSizes(true);
    detail_ = new QPlainTextEdit(splitter_);
    detail_->setObjectName(QStringLiteral("RE_Scr_Out"));
    detail_->setReadOnly(true);
    detail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detail_->setMinimumHeight(50);
    splitter_->addWidget(list_);
    splitter_->addWidget(detail_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);

    // The list widget only mirrors lines_: every add, replace, remove or clear of the message
    // lines arrives here and is repeated on the widget rows.
    lines_.setListener([this](MessageLines::Change c, int i, const QString& t) { onLinesChanged(c, i, t); });
    connect(clear_, &QToolButton::clicked, this, &MessagePanel::clearAll);
    connect(copy_, &QToolButton::clicked, this, &MessagePanel::copyAll);
    connect(list_, &QListWidget::itemClicked, this, &MessagePanel::showSelected);
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        // Keyboard moves show the line too; the callback's selection does not (it blocks this signal).
        if (list_->hasFocus())
            showSelected();
    });
}

void MessagePanel::onLinesChanged(MessageLines::Change change, int index, const QString& text)
{
    switch (change) {
    case MessageLines::Change::Added: list_->addItem(text); break;
    case MessageLines::Change::Replaced:
        // A Replaced change whose index has no list item is ignored, because item() returns null
        // then.
        if (QListWidgetItem* item = list_->item(index))
            item->setText(text);
        break;
    // takeItem detaches the row and the delete frees it; an index out of range gives null, and
    // deleting null does nothing.
    case MessageLines::Change::Removed: delete list_->takeItem(index); break;
    case MessageLines::Change::Cleared: list_->clear(); break;
    }
}

void MessagePanel::showSelected()
{
    detail_->clear();
    // The detail box is cleared first, so it stays empty when no item is current or the current
    // item is not selected.
    if (QListWidgetItem* item = list_->currentItem(); item && item->isSelected())
        detail_->setPlainText(item->text());
}

void MessagePanel::selectLast()
{
    // With an empty list this asks for row -1, which selectRow rejects.
    selectRow(list_->count() - 1);
}

void MessagePanel::selectRow(int row)
{
    if (row < 0 || row >= list_->count())
        return;
    // The blocker silences currentRowChanged, so a programmatic selection never refreshes the
    // detail box.
    const QSignalBlocker block(list_);
    list_->setCurrentRow(row);
    list_->scrollToItem(list_->item(row));
}

void MessagePanel::selectLastSoon()
{
    // Only the first call while nothing is pending starts a timer; later calls just move the
    // target. For example, 100 lines added in one loop schedule one timer that selects row 99.
    if (pendingRow_ < 0)
        QTimer::singleShot(0, this, &MessagePanel::settle);
    pendingRow_ = list_->count() - 1;
}

void MessagePanel::settle()
{
    // Resetting pendingRow_ to -1 lets the next selectLastSoon schedule again; a timer that fires
    // after settle() already ran gets -1 and does nothing.
    const int row = std::exchange(pendingRow_, -1);
    selectRow(row);
}

void MessagePanel::clearAll()
{
    // The list widget is cleared directly as well as through lines_, and the detail box is emptied
    // too.
    lines_.clear();
    list_->clear();
    detail_->clear();
}

void MessagePanel::copyAll()
{
    QString text;
    // The text is built from lines_, not from the widget rows; with no lines it is empty.
    for (const QString& line : lines_.lines())
        text += line + QStringLiteral("\r\n");
    uiServices().setClipboardText(text);
}

} // namespace ormivex
