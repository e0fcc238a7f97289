// String lists: TStrings behaviour over the owner's primitives, and TStringList's own storage.
#include "engine/string_list.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace ormivex {

namespace {

QString decodeBytes(const QByteArray& bytes, ListEncoding& encoding)
{
    auto decode = [](QStringConverter::Encoding e, QByteArrayView data) {
        QStringDecoder decoder(e, QStringDecoder::Flag::Stateless);
        return QString(decoder(data));
    };
    // The three checks look for the UTF-8, UTF-16 LE and UTF-16 BE byte-order marks; each one is
    // used both to pick the encoding under Detect and to strip the mark below.
    const bool utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool le = bytes.startsWith("\xFF\xFE");
    const bool be = bytes.startsWith("\xFE\xFF");
    if (encoding == ListEncoding::Detect) {
        if (utf8Bom)
            encoding = ListEncoding::Utf8Bom;
        else if (le)
            encoding = ListEncoding::Utf16LE;
        else if (be)
            encoding = ListEncoding::Utf16BE;
        else {
            // The system's ANSI rule: UTF-8 when the bytes are valid UTF-8, else Windows-1251.
            encoding = ListEncoding::Utf8;
            // With Detect and no mark, `encoding` is reported back as Utf8 whichever way the bytes
            // were actually decoded here, so a later save writes UTF-8.
            return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeText(bytes, TextEncoding::Windows1251);
        }
    }
    switch (encoding) {
    // A mark is skipped only when it matches the encoding in use; for example, forcing Utf16LE on
    // bytes that start FF FE drops 2 bytes, while bytes without the mark are decoded whole.
    case ListEncoding::Utf16LE: return decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(le ? 2 : 0));
    case ListEncoding::Utf16BE: return decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(be ? 2 : 0));
    // Covers both Utf8 and Utf8Bom: a leading UTF-8 mark is dropped whichever of the two was asked
    // for.
    default: return decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(utf8Bom ? 3 : 0));
    }
}

} // namespace

void TStrings::indexError(int index)
{
    // Always throws, so callers that check an index can treat the call as the end of that path.
    throw ListError(listIndexError(index));
}

void TStrings::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        indexError(index);
}

int TStrings::compareStrings(const QString& a, const QString& b) const
{
    const int c = QString::compare(a, b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Normalised to -1, 0 or 1 so that callers such as find can test the sign, or equality,
    // directly.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int TStrings::add(const QString& s)
{
    return addObject(s, nullptr);
}

int TStrings::addObject(const QString& s, TObject* object)
{
    // The index is taken before inserting, so the new line's position is the old count; insertion
    // goes through the virtual insertObject, so a subclass's override applies.
    const int index = count();
    insertObject(index, s, object);
    return index;
}

void TStrings::insert(int index, const QString& s)
{
    insertObject(index, s, nullptr);
}

void TStrings::insertObject(int index, const QString& s, TObject* object)
{
    // Unlike checkIndex, an index equal to count() is accepted here, and it appends.
    if (index < 0 || index > count())
        indexError(index);
    insertItem(index, s, object);
}

void TStrings::exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    // Both the text and the object of index1 are copied before it is overwritten; without the
    // copies the first put would lose them.
    const QString s = get(index1);
    TObject* o = getObject(index1);
    put(index1, get(index2));
    putObject(index1, getObject(index2));
    put(index2, s);
    putObject(index2, o);
}

void TStrings::move(int curIndex, int newIndex)
{
    // Checked before validation, so move(i, i) does nothing even when i is out of range.
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    const QString s = get(curIndex);
    TObject* o = getObject(curIndex);
    // After the delete, newIndex counts positions in the shortened list; inserting there leaves
    // the item at newIndex in the final list.
    deleteAt(curIndex);
    insertObject(newIndex, s, o);
}

void TStrings::addStrings(const QStringList& lines)
{
    for (const QString& s : lines)
        add(s);
}

QString TStrings::strings(int index) const
{
    checkIndex(index);
    return get(index);
}

void TStrings::setStrings(int index, const QString& s)
{
    checkIndex(index);
    put(index, s);
}

TObject* TStrings::objects(int index) const
{
    checkIndex(index);
    return getObject(index);
}

void TStrings::setObjects(int index, TObject* object)
{
    checkIndex(index);
    putObject(index, object);
}

int TStrings::indexOf(const QString& s) const
{
    const int n = count();
    // A linear scan through compareStrings, so the list's case-sensitivity setting decides
    // matches.
    for (int i = 0; i < n; ++i)
        if (compareStrings(get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::indexOfName(const QString& name) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const QString line = get(i);
        // Only the first '=' separates the name: for "a=b=c" the name is "a". Lines without '='
        // never match any name, including an empty one.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && compareStrings(line.left(eq), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::indexOfObject(const TObject* object) const
{
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (getObject(i) == object)
            return i;
    return -1;
}

QString TStrings::names(int index) const
{
    const QString line = strings(index);
    const qsizetype eq = line.indexOf(u'=');
    // A line without '=' has an empty name rather than its whole text.
    return eq >= 0 ? line.left(eq) : QString();
}

QString TStrings::value(const QString& name) const
{
    const int i = indexOfName(name);
    return i >= 0 ? valueFromIndex(i) : QString();
}

QString TStrings::valueFromIndex(int index) const
{
    const QString line = strings(index);
    const qsizetype eq = line.indexOf(u'=');
    // Everything after the first '=' is the value; "a=b=c" gives "b=c".
    return eq >= 0 ? line.mid(eq + 1) : QString();
}

void TStrings::setValue(const QString& name, const QString& value)
{
    const int i = indexOfName(name);
    // The whole line is rewritten, so the name takes the spelling passed in even when it matched
    // case-insensitively.
    if (i >= 0)
        put(i, name + u'=' + value);
    else
        add(name + u'=' + value);
}

QString TStrings::commaText() const
{
    return delimitedText(u',', u'"');
}

void TStrings::setCommaText(const QString& text)
{
    setDelimitedText(text, u',', u'"');
}

QString TStrings::delimitedText(QChar delimiter, QChar quote) const
{
    const int n = count();
    // A single empty line yields two quote characters, so that it reads back as one empty item
    // instead of an empty list.
    if (n == 1 && get(0).isEmpty())
        return QString(2, quote);
    QString out;
    for (int i = 0; i < n; ++i) {
        const QString s = get(i);
        bool needsQuote = false;
        for (QChar c : s)
            if (c.unicode() <= 32 || c == quote || c == delimiter) {
                needsQuote = true;
                break;
            }
        if (i > 0)
            out += delimiter;
        if (needsQuote) {
            QString q = s;
            q.replace(quote, QString(2, quote));
            out += quote + q + quote;
        } else {
            out += s;
        }
    }
    return out;
}

// Splits as the reference runtime does: blanks and control characters outside quotes end an item too,
// a quoted part ends at its closing quote, and an item directly after a delimiter may be empty. A null
// character outside quotes is a blank like the other control characters (every round reads at least one).
void TStrings::setDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    // For example, ` a, "b ""c""" ,` gives three items: a, b "c", and an empty one for the
    // trailing delimiter. `a b` gives two items, a and b.
    clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= 32 && text[i] != delimiter && text[i] != quote)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    // A doubled quote inside quotes is one literal quote; a single quote closes
                    // the part.
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // An unquoted item ends at the delimiter or at any character up to 32. An item that
            // starts at a delimiter reads nothing and is empty, so "a,,b" gives a, an empty item,
            // and b.
            while (i < n && text[i] != delimiter && text[i].unicode() > 32)
                item += text[i++];
        }
        add(item);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            ++i;
            skipBlanks();
            // Only a delimiter followed by nothing but blanks adds the trailing empty item; the
            // main loop ends without one.
            if (i >= n)
                add(QString());
        }
    }
}

QString TStrings::text() const
{
    QString out;
    const int n = count();
    for (int i = 0; i < n; ++i)
        out += get(i) + lineBreak;
    return out;
}

void TStrings::setText(const QString& text)
{
    clear();
    for (const QString& line : splitLines(text))
        add(line);
}

QStringList TStrings::toStringList() const
{
    QStringList out;
    const int n = count();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(get(i));
    return out;
}

void TStrings::assign(const TStrings& source)
{
    // Needed because clear() would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    clear();
    const int n = source.count();
    for (int i = 0; i < n; ++i)
        addObject(source.get(i), source.getObject(i));
}

void TStrings::loadFromBytes(const QByteArray& bytes, ListEncoding encoding)
{
    ListEncoding used = encoding;
    const QString text = decodeBytes(bytes, used);
    // The resolved encoding is remembered, so the one-argument saveToFile writes back in the
    // encoding that was detected.
    encoding_ = used;
    setText(text);
}

QByteArray TStrings::toBytes(ListEncoding encoding) const
{
    const QString all = text();
    switch (encoding) {
    case ListEncoding::Utf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        // Each UTF-16 output is prefixed with the byte-order mark that decodeBytes recognises, so
        // loading it with Detect gives the same encoding.
        return QByteArray("\xFF\xFE", 2) + QByteArray(e(all));
    }
    case ListEncoding::Utf16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF", 2) + QByteArray(e(all));
    }
    case ListEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + all.toUtf8();
    default: return all.toUtf8();
    }
}

void TStrings::loadFromFile(const QString& fileName, ListEncoding encoding)
{
    requireFileName(fileName, false);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ListError(fileOpenError(fileName, file.errorString()));
    loadFromBytes(file.readAll(), encoding);
}

void TStrings::saveToFile(const QString& fileName) const
{
    saveToFile(fileName, encoding_);
}

void TStrings::saveToFile(const QString& fileName, ListEncoding encoding) const
{
    requireFileName(fileName, true);
    // Every write and the final flush are checked; a failed save keeps the old file.
    AtomicFileWriter file(fileName);
    if (!file.isOpen())
        throw ListError(fileCreateError(fileName, file.errorString()));
    // Detect is not an output encoding, so it is saved as plain UTF-8 without a mark.
    if (!file.write(toBytes(encoding == ListEncoding::Detect ? ListEncoding::Utf8 : encoding)) || !file.commit())
        throw ListError(fileCreateError(fileName, file.errorString()));
}

// --- TStringList ---

QString TStringList::get(int index) const
{
    // Checks the index itself because TStrings calls get() directly, often after its own check.
    if (index < 0 || index >= count())
        indexError(index);
    return items_.at(index).text;
}

void TStringList::put(int index, const QString& s)
{
    // Overwriting a line could break the sorted order, so a sorted list rejects this before
    // checking the index.
    if (sorted_)
        throw ListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index >= count())
        indexError(index);
    items_[index].text = s;
}

TObject* TStringList::getObject(int index) const
{
    if (index < 0 || index >= count())
        indexError(index);
    return items_.at(index).object.get();
}

void TStringList::putObject(int index, TObject* object)
{
    if (index < 0 || index >= count())
        indexError(index);
    items_[index].object = object;
}

void TStringList::insertItem(int index, const QString& s, TObject* object)
{
    // There is no bounds check here: the callers pass an index already checked, or the insertion
    // point from find.
    items_.insert(index, Item{s, ObjectRef(object)});
}

void TStringList::deleteAt(int index)
{
    if (index < 0 || index >= count())
        indexError(index);
    items_.removeAt(index);
}

int TStringList::addObject(const QString& s, TObject* object)
{
    // A sorted list ignores position and inserts at the point where find places s.
    if (!sorted_)
        return TStrings::addObject(s, object);
    int index = 0;
    if (find(s, index)) {
        // For a duplicate, dupIgnore returns the existing index without inserting and dupError
        // throws; dupAccept falls through and inserts before the first equal item.
        if (duplicates_ == Duplicates::dupIgnore)
            return index;
        if (duplicates_ == Duplicates::dupError)
            throw ListError(QStringLiteral("String list does not allow duplicates"));
    }
    insertItem(index, s, object);
    return index;
}

void TStringList::insertObject(int index, const QString& s, TObject* object)
{
    if (sorted_)
        throw ListError(QStringLiteral("Operation not allowed on sorted list"));
    TStrings::insertObject(index, s, object);
}

void TStringList::exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    // Swaps the whole items, text and object together, without going through put() and
    // putObject().
    items_.swapItemsAt(index1, index2);
}

int TStringList::indexOf(const QString& s) const
{
    if (!sorted_)
        return TStrings::indexOf(s);
    int index = 0;
    return find(s, index) ? index : -1;
}

bool TStringList::find(const QString& s, int& index) const
{
    if (!sorted_)
        throw ListError(QStringLiteral("Cannot use find on unsorted list"));
    int lo = 0;
    int hi = count() - 1;
    bool found = false;
    while (lo <= hi) {
        // A binary search for the first item not less than s. With [a, b, c], searching "bb" gives
        // index 2 and false. With dupAccept it keeps going left past matches, so [a, b, b] finds
        // "b" at 1; otherwise it stops at the first match it meets.
        const int mid = (lo + hi) / 2;
        const int c = compareStrings(items_.at(mid).text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != Duplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::sort()
{
    // The stable sort keeps equal items in their existing order, using the current case rule.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return compareStrings(a.text, b.text) < 0; });
}

void TStringList::setSorted(bool value)
{
    // Sorting happens only when the flag switches on; switching it off leaves the order as it is.
    if (value && !sorted_)
        sort();
    sorted_ = value;
}

void TStringList::setCaseSensitive(bool value)
{
    if (caseSensitive_ == value)
        return;
    caseSensitive_ = value;
    // An order made under the old case rule may be out of order under the new one, and find needs
    // it sorted.
    if (sorted_)
        sort();
}

QString listLineName(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

int listIndexOfName(const QStringList& lines, const QString& name)
{
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        // Unlike TStrings::indexOfName, this always compares names case-insensitively, and only up
        // to the first '='.
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString listValue(const QStringList& lines, const QString& name)
{
    const int i = listIndexOfName(lines, name);
    // Takes the text after the first '=' of the matching line; no match gives an empty string.
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(u'=') + 1);
}

} // namespace ormivex
