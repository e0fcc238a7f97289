// The message lines a run writes to: the main window's and the editor's message panels hold one each, and
// the host links the caller's list before a run. A window (or the headless runner) follows the list
// through its change listener.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ormivex {

class MessageLines {
public:
    enum class Change { Added, Replaced, Removed, Cleared };
    // Called after each change with the line's number (-1 for Cleared) and its new text.
    using Listener = std::function<void(Change change, int index, const QString& text)>;

    int count() const { return int(lines_.size()); }
    const QString& at(int index) const { return lines_.at(index); }
    const QStringList& lines() const { return lines_; }

    void append(const QString& text);
    void replace(int index, const QString& text);
    void remove(int index);
    void clear();

    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    void notify(Change change, int index, const QString& text)
    {
        if (listener_)
            listener_(change, index, text);
    }

    QStringList lines_;
    Listener listener_;
};

} // namespace ormivex
