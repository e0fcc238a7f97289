// The message panel of the main window and of the editor: a group box "Панель сообщений: " with a tool bar
// ("Очистить", "Скопировать в Clipboard"), the message list and, below a splitter, the read-only detail box.
// The panel owns the MessageLines a run writes to and follows their changes.
#pragma once

#include "host/message_lines.h"

#include <QGroupBox>

class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QToolButton;

namespace ormivex {

class MessagePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit MessagePanel(QWidget* parent = nullptr);

    MessageLines& lines() { return lines_; }
    QListWidget* list() const { return list_; }
    QPlainTextEdit* detail() const { return detail_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* copyButton() const { return copy_; }
    QSplitter* splitter() const { return splitter_; }

    // Selects the last line, without touching the detail box.
    void selectLast();
    // The run's message callback: selects the line that is last now, when the window next handles its
    // events or at settle(). A script adding lines in a loop asks after every line, and each selection
    // lays the whole list out.
    void selectLastSoon();
    // Does the selection selectLastSoon() put off, now (when a run ends).
    void settle();
    // "Очистить": empties the list and the detail box.
    void clearAll();
    // "Скопировать в Clipboard": every line followed by CR LF, through the UI services.
    void copyAll();

private:
    void onLinesChanged(MessageLines::Change change, int index, const QString& text);
    void showSelected();

    MessageLines lines_;
    int pendingRow_ = -1; // the row selectLastSoon() asked for, until it is selected
    void selectRow(int row);
    QListWidget* list_;
    QPlainTextEdit* detail_;
    QSplitter* splitter_;
    QToolButton* clear_;
    QToolButton* copy_;
};

} // namespace ormivex
