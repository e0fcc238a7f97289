// Message lines with a change listener.
#include "host/message_lines.h"

namespace ormivex {

void MessageLines::append(const QString& text)
{
    lines_ << text;
    // After appending, the new line's index is count() - 1.
    notify(Change::Added, count() - 1, text);
}

void MessageLines::replace(int index, const QString& text)
{
    // An index out of range changes nothing and calls no listener; remove does the same.
    if (index < 0 || index >= count())
        return;
    lines_[index] = text;
    notify(Change::Replaced, index, text);
}

void MessageLines::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    lines_.removeAt(index);
    notify(Change::Removed, index, QString());
}

void MessageLines::clear()
{
    lines_.clear();
    notify(Change::Cleared, -1, QString());
}

} // namespace ormivex
