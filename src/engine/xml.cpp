// The XML layer: element tree, attribute coding, and the reader and writer of the document format.
#include "engine/xml.h"

#include "engine/script_error.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <utility>

namespace ormivex {

namespace {

[[noreturn]] void invalidFormat()
{
    throw ScriptError(QStringLiteral("Invalid file format"));
}

[[noreturn]] void indexError(int index)
{
    throw listIndexError(index);
}

// The index in `text` where the pair `name="` starts, the name preceded by a blank or by the start of the
// text; letter case is ignored. -1 when absent.
int findKey(const QString& text, const QString& name)
{
    const int n = int(name.size());
    if (n == 0)
        return -1;
    // The last possible start leaves room for the name plus `="`, so `text[p + n + 1]` stays in
    // range; for example, a text of 10 characters and the name "ab" give a limit of 6.
    const int limit = int(text.size()) - n - 2;
    for (int p = 0; p <= limit; ++p) {
        // A match must begin the text or follow a blank, so looking up "id" does not find the tail
        // of `xid="1"`.
        if (p > 0 && text[p - 1] != u' ')
            continue;
        int i = 0;
        while (i < n && text[p + i].toUpper() == name[i].toUpper())
            ++i;
        if (i == n && text[p + n] == u'=' && text[p + n + 1] == u'"')
            return p;
    }
    return -1;
}

} // namespace

QString AttributeEscape(const QString& value)
{
    // Quick check: when no character needs coding, the value is returned unchanged without
    // building a copy.
    bool plain = true;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u == 13 || u == 10 || u == u'"' || u == u'<' || u == u'>' || u == u'&') {
            plain = false;
            break;
        }
    }
    if (plain)
        return value;
    QString out;
    out.reserve(value.size() + 8);
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case 13:
        case 10:
        case u'"':
        case u'<':
        // The character becomes a decimal reference; for example, `a<b` becomes `a&#60;b` and a
        // line feed becomes `&#10;`.
        case u'>': out += QStringLiteral("&#") + QString::number(c.unicode()) + u';'; break;
        case u'&':
            // A bare `&` is copied as it is, but `&quot;` is rewritten as `&#34;`; both decode to
            // a quote in AttributeUnescape.
            if (QStringView(value).mid(i + 1, 5) == u"quot;") {
                out += u"&#34;";
                i += 5;
            } else {
                out += c;
            }
            break;
        default: out += c;
        }
    }
    return out;
}

QString ExactAttributeEscape(const QString& value)
{
    // Without any `&` the plain coding gives the same result, so the marking pass is skipped.
    if (!value.contains(u'&'))
        return AttributeEscape(value);
    QString marked;
    marked.reserve(value.size() + 8);
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QStringView rest = QStringView(value).mid(i + 1);
        // Each `&` that AttributeUnescape would decode is itself coded as `&#38;`, so the text
        // comes back exactly. For example, `&#65;` is written as `&#38;#65;` and reads back as
        // `&#65;` rather than `A`.
        if (value[i] == u'&' && (rest.startsWith(u'#') || rest.startsWith(u"quot;")))
            marked += u"&#38;";
        else
            marked += value[i];
    }
    return AttributeEscape(marked);
}

QString AttributeUnescape(const QString& value)
{
    if (!value.contains(u'&'))
        return value;
    QString out;
    out.reserve(value.size());
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = value[i];
        // A numeric reference needs at least `&#` plus two more characters, as in `&#9;`; a
        // shorter tail is copied literally.
        if (c == u'&' && i + 3 < n && value[i + 1] == u'#') {
            const int semi = int(value.indexOf(u';', i + 2));
            if (semi < 0) { // no closing ';': the rest stays as it is
                out += QStringView(value).mid(i);
                break;
            }
            bool ok = false;
            // Only decimal digits between `&#` and `;` are accepted; `&#60;` yields 60, which is
            // `<`.
            const uint code = QStringView(value).mid(i + 2, semi - i - 2).toUInt(&ok);
            // A reference that does not parse, or that lies above the last Unicode code point,
            // keeps its `&` and the following text unchanged.
            if (ok && code <= 0x10FFFF) {
                const char32_t ch = char32_t(code);
                out += QString::fromUcs4(&ch, 1);
                i = semi;
                continue;
            }
            out += c;
        } else if (c == u'&' && QStringView(value).mid(i + 1, 5) == u"quot;") {
            out += u'"';
            i += 5;
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// TfsXMLItem

TfsXMLItem::~TfsXMLItem()
{
    // The item leaves its parent's list first, so the parent never holds a pointer to a deleted
    // child.
    detach();
    Clear();
}

void TfsXMLItem::detach()
{
    if (!parent_)
        return;
    auto& list = parent_->children_;
    // The search runs from the back, so an item that was added recently is found after few steps.
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend())
        list.erase(std::next(it).base());
    parent_ = nullptr;
}

void TfsXMLItem::Clear()
{
    // Freed without recursion: each item's children are moved to the work list before it is deleted.
    std::vector<TfsXMLItem*> work;
    work.swap(children_);
    // The list is reversed and each item's children are pushed in reverse, so popping from the
    // back deletes items in document order, parents before their children.
    std::reverse(work.begin(), work.end());
    while (!work.empty()) {
        TfsXMLItem* item = work.back();
        work.pop_back();
        // The parent pointer and the child list are emptied before deletion, so the destructor's
        // own detach and Clear do nothing and no recursion occurs.
        item->parent_ = nullptr;
        for (auto c = item->children_.rbegin(); c != item->children_.rend(); ++c)
            work.push_back(*c);
        item->children_.clear();
        delete item;
    }
}

void TfsXMLItem::ReleaseChildren()
{
    // The children keep pointing here; nothing reaches them any more.
    new std::vector<TfsXMLItem*>(std::move(children_));
    children_.clear();
}

TfsXMLItem* TfsXMLItem::Items(int index) const
{
    // Any index outside 0..Count()-1 throws the list index error.
    if (index < 0 || index >= Count())
        indexError(index);
    return children_[std::size_t(index)];
}

TfsXMLItem* TfsXMLItem::Add()
{
    auto* item = new TfsXMLItem;
    item->parent_ = this;
    children_.push_back(item);
    return item;
}

void TfsXMLItem::AddItem(TfsXMLItem* item)
{
    if (!item)
        return;
    // The loop walks up from this item to the root; if the new child is this item or one of its
    // ancestors, linking it would form a cycle, so the call throws.
    for (const TfsXMLItem* p = this; p; p = p->parent_) {
        if (p == item)
            throw ScriptError(QStringLiteral("An item cannot become its own child"));
    }
    // A child that is already linked is first removed from its previous parent, so that it is
    // never listed twice.
    item->detach();
    item->parent_ = this;
    children_.push_back(item);
}

void TfsXMLItem::AppendDetached(TfsXMLItem* const* items, std::size_t count)
{
    // The items are linked without any detach or cycle check, so they must have no parent yet.
    children_.reserve(children_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        items[i]->parent_ = this;
        children_.push_back(items[i]);
    }
}

void TfsXMLItem::InsertItem(int index, TfsXMLItem* item)
{
    if (!item)
        return;
    // The item is appended first, so the index is checked against the count that already includes
    // the item. An index equal to the old count therefore places the item at the end.
    AddItem(item);
    if (index < 0 || index >= Count())
        indexError(index);
    children_.pop_back();
    children_.insert(children_.begin() + index, item);
}

int TfsXMLItem::Find(const QString& name) const
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Names are compared without regard to letter case, and the first match wins.
        if (children_[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const QString& name)
{
    const int i = Find(name);
    if (i >= 0)
        return children_[std::size_t(i)];
    // When no child with the name exists, an empty child is created with that name, so the call
    // always returns an item.
    TfsXMLItem* item = Add();
    item->Name = name;
    return item;
}

TfsXMLItem* TfsXMLItem::Root()
{
    TfsXMLItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item;
}

QString TfsXMLItem::Prop(const QString& name) const
{
    const int p = findKey(Text, name);
    if (p < 0)
        return QString();
    // The value starts just after `name="`; it ends at the next quote, or at the end of the text
    // when there is no closing quote.
    const int from = p + int(name.size()) + 2;
    int to = int(Text.indexOf(u'"', from));
    if (to < 0)
        to = int(Text.size());
    return AttributeUnescape(Text.mid(from, to - from));
}

void TfsXMLItem::SetProp(const QString& name, const QString& value)
{
    // The new pair always carries the caller's spelling of the name, even when an existing key
    // with different letter case is replaced.
    const QString pair = name + QStringLiteral("=\"") + AttributeEscape(value) + u'"';
    const int p = findKey(Text, name);
    if (p >= 0) {
        const int from = p + int(name.size()) + 2;
        int to = int(Text.indexOf(u'"', from));
        // The replaced range includes the closing quote, so the old pair is replaced as a whole.
        to = to < 0 ? int(Text.size()) : to + 1;
        Text.replace(p, to - p, pair);
        return;
    }
    // A blank separates the new pair from the existing text unless the text already ends with one.
    if (!Text.isEmpty() && !Text.endsWith(u' '))
        Text += u' ';
    Text += pair;
}

void TfsXMLItem::Assign(const TfsXMLItem& source)
{
    if (&source == this)
        return;
    // Copy into a detached holder first, so that a source inside this subtree survives Clear.
    TfsXMLItem holder;
    // The copy uses an explicit work list, so deep trees do not recurse. Each parent's children
    // are added in order, so sibling order is preserved.
    std::vector<std::pair<const TfsXMLItem*, TfsXMLItem*>> work{{&source, &holder}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        for (const TfsXMLItem* c : from->children_) {
            TfsXMLItem* copy = to->Add();
            copy->Name = c->Name;
            copy->Text = c->Text;
            copy->Data = c->Data;
            if (!c->children_.empty())
                work.emplace_back(c, copy);
        }
    }
    // The source's own fields are saved before Clear, because the source may be a descendant of
    // this item that Clear deletes.
    const QString name = source.Name, text = source.Text;
    const std::intptr_t data = source.Data;
    Clear();
    Name = name;
    Text = text;
    Data = data;
    // After the swap the holder is left with no children, so its destructor frees nothing that was
    // copied.
    children_.swap(holder.children_);
    for (TfsXMLItem* c : children_)
        c->parent_ = this;
}

// ---------------------------------------------------------------------------------------------------
// Reader

namespace {

class XmlReader {
public:
    explicit XmlReader(QIODevice& device) : dev_(device)
    {
        // For a seekable device, the start position and total size are recorded, so reads stop at
        // the end of the data and the destructor can seek back.
        sequential_ = dev_.isSequential();
        if (!sequential_) {
            start_ = dev_.pos();
            size_ = dev_.size();
        }
        consumed_ = start_;
    }
    // Leaves the stream just behind the last byte consumed, not behind what was buffered.
    ~XmlReader()
    {
        if (!sequential_)
            dev_.seek(consumed_);
    }

    // Reads one tag. An empty name means the end of the stream outside a tag.
    void readTag(QString& name, QString& text)
    {
        // Bytes before the next `<` are skipped, so text between tags is not kept.
        char c;
        for (;;) {
            do {
                if (!get(c)) {
                    name.clear();
                    text.clear();
                    return;
                }
            } while (c != '<');
            tag_.clear();
            bool comment = false;
            for (;;) {
                // Reaching the end of the stream, or a second `<`, inside a tag makes the document
                // invalid.
                if (!get(c) || c == '<')
                    invalidFormat();
                if (c == '>')
                    break;
                tag_.append(c);
                // A tag starting with `!--` is a comment; it is skipped through `-->` and the loop
                // reads the next tag.
                if (tag_.size() == 3 && tag_ == "!--") {
                    skipComment();
                    comment = true;
                    break;
                }
            }
            if (!comment)
                break;
        }
        if (tag_.endsWith(' '))
            tag_.chop(1);
        // The name runs up to the first blank and the attribute text follows it; for example,
        // `<item a="1"/>` gives the name `item` and the text `a="1"/`.
        const qsizetype blank = tag_.indexOf(' ');
        if (blank < 0) {
            name = QString::fromUtf8(tag_);
            text.clear();
        } else {
            name = QString::fromUtf8(tag_.constData(), blank);
            text = QString::fromUtf8(tag_.constData() + blank + 1, tag_.size() - blank - 1);
        }
    }

private:
    bool get(char& c)
    {
        if (pos_ >= len_) {
            qint64 want = sizeof buf_;
            if (!sequential_)
                want = std::min<qint64>(want, size_ - consumed_);
            if (want <= 0)
                return false;
            const qint64 got = dev_.read(buf_, want);
            if (got <= 0)
                return false;
            len_ = int(got);
            pos_ = 0;
        }
        c = buf_[pos_++];
        ++consumed_;
        return true;
    }

    void skipComment()
    {
        int dashes = 0;
        char c;
        while (get(c)) {
            if (c == '>' && dashes >= 2)
                return;
            // A `>` ends the comment only right after two or more consecutive dashes. If the
            // stream ends first, the comment simply ends there.
            dashes = c == '-' ? dashes + 1 : 0;
        }
    }

    QIODevice& dev_;
    bool sequential_ = false;
    qint64 start_ = 0, size_ = 0, consumed_ = 0;
    char buf_[4096];
    int len_ = 0, pos_ = 0;
    QByteArray tag_;
};

// Removes the '/' of an empty element from its name or text; true when the element is empty.
bool closeEmpty(TfsXMLItem* item)
{
    // A slash at the end of the name (`<br/>`) or at the end of the text (`<a x="1"/>`) marks an
    // element without children.
    if (item->Name.endsWith(u'/')) {
        item->Name.chop(1);
        return true;
    }
    if (item->Text.endsWith(u'/')) {
        item->Text.chop(1);
        return true;
    }
    return false;
}

void readDocument(XmlReader& reader, TfsXMLItem* root)
{
    QString name, text;
    reader.readTag(name, text);
    // The first tag must be the `<?xml ...?>` declaration.
    if (!name.startsWith(u"?xml"))
        invalidFormat();
    reader.readTag(root->Name, root->Text);
    // When the stream is empty, or the first element is a closing tag or an empty element, the
    // tree is just the root.
    if (root->Name.isEmpty() || root->Name.startsWith(u'/') || closeEmpty(root))
        return;
    std::vector<TfsXMLItem*> open{root};
    while (!open.empty()) {
        reader.readTag(name, text);
        if (name.isEmpty())
            return; // the stream ended: every open element counts as closed
        if (name.startsWith(u'/')) {
            // A closing tag must match the innermost open element, ignoring letter case;
            // `<a><b></a>` throws.
            if (QStringView(name).mid(1).compare(open.back()->Name, Qt::CaseInsensitive) != 0)
                invalidFormat();
            open.pop_back();
            continue;
        }
        TfsXMLItem* item = open.back()->Add();
        item->Name = std::move(name);
        item->Text = std::move(text);
        // After the move, the strings are reset so they can be reused by the next readTag.
        name = QString();
        text = QString();
        if (!closeEmpty(item))
            open.push_back(item);
    }
}

// ---------------------------------------------------------------------------------------------------
// Writer

class XmlWriter {
public:
    XmlWriter(QIODevice* device, bool indent) : dev_(device), indent_(indent) {}

    void header()
    {
        buf_ += "<?xml version=\"1.0\"?>";
        if (indent_)
            buf_ += "\r\n";
    }

    void item(const TfsXMLItem& top, int baseLevel)
    {
        struct Frame {
            const TfsXMLItem* item;
            std::size_t next;
        };
        std::vector<Frame> stack;
        startTag(top, baseLevel);
        if (top.Count() == 0)
            return;
        stack.push_back({&top, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            // The depth on the stack sets the indent; for a base level of 0, the top is written at
            // 0, its children at 1 and grandchildren at 2. The closing tag uses level - 1,
            // matching its start tag.
            const int level = baseLevel + int(stack.size());
            if (f.next < f.item->Children().size()) {
                const TfsXMLItem* c = f.item->Children()[f.next++];
                startTag(*c, level);
                if (c->Count() > 0)
                    stack.push_back({c, 0});
            } else {
                endTag(*f.item, level - 1);
                stack.pop_back();
            }
        }
    }

    QByteArray finish()
    {
        if (dev_) {
            flush();
            return QByteArray();
        }
        return std::move(buf_);
    }

private:
    void pad(int level)
    {
        if (indent_)
            buf_.append(2 * level, ' ');
    }
    void eol()
    {
        if (indent_)
            buf_ += "\r\n";
        // When writing to a device, the buffer is flushed once it holds more than 4096 bytes.
        if (dev_ && buf_.size() > 4096)
            flush();
    }
    void startTag(const TfsXMLItem& it, int level)
    {
        pad(level);
        buf_ += '<';
        buf_ += it.Name.toUtf8();
        if (!it.Text.isEmpty()) {
            // The text is written exactly as stored, so attribute values must already be coded, as
            // SetProp does.
            if (!it.Text.startsWith(u' '))
                buf_ += ' ';
            buf_ += it.Text.toUtf8();
        }
        // An element without children is written self-closed, so it has no separate end tag.
        buf_ += it.Count() == 0 ? "/>" : ">";
        eol();
    }
    void endTag(const TfsXMLItem& it, int level)
    {
        pad(level);
        buf_ += "</";
        buf_ += it.Name.toUtf8();
        buf_ += '>';
        eol();
    }
    void flush()
    {
        // A short write throws with the device's error string.
        if (!buf_.isEmpty() && dev_->write(buf_) != buf_.size())
            throw ScriptError(dev_->errorString());
        buf_.clear();
    }

    QIODevice* dev_;
    bool indent_;
    QByteArray buf_;
};

} // namespace

QByteArray XMLItemToBytes(const TfsXMLItem& item, bool indent, int level)
{
    // Without a device, finish returns the whole buffer. No declaration is written, and `level`
    // only shifts the indent.
    XmlWriter writer(nullptr, indent);
    writer.item(item, level);
    return writer.finish();
}

// ---------------------------------------------------------------------------------------------------
// TfsXMLDocument

TfsXMLDocument::TfsXMLDocument() : root_(new TfsXMLItem), rootRef_(root_) {}

TfsXMLDocument::~TfsXMLDocument()
{
    // The root is deleted only while rootRef_ still yields an object.
    if (rootRef_.get())
        delete root_;
}

TfsXMLItem* TfsXMLDocument::Root() const
{
    // If the reference no longer yields the root, a fresh root is made; these members change
    // inside a const method.
    if (!rootRef_.get()) {
        root_ = new TfsXMLItem;
        rootRef_ = ObjectRef(root_);
    }
    return root_;
}

void TfsXMLDocument::LoadFromStream(QIODevice& stream)
{
    // Only the children are removed, because readDocument refills the same root object's name and
    // text.
    Root()->Clear();
    XmlReader reader(stream);
    // The reader's destructor runs at the end of this scope and seeks the stream back to just
    // after the last byte consumed.
    readDocument(reader, root_);
}

void TfsXMLDocument::SaveToStream(QIODevice& stream) const
{
    XmlWriter writer(&stream, IndentOutput);
    writer.header();
    writer.item(*Root(), 0);
    writer.finish();
}

void TfsXMLDocument::LoadFromBytes(const QByteArray& bytes)
{
    // The bytes are copied because QBuffer needs a non-const array.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

QByteArray TfsXMLDocument::SaveToBytes() const
{
    XmlWriter writer(nullptr, IndentOutput);
    writer.header();
    writer.item(*Root(), 0);
    return writer.finish();
}

void TfsXMLDocument::LoadFromFile(const QString& fileName)
{
    requireFileName(fileName, false);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw fileOpenError(fileName, file.errorString());
    LoadFromStream(file);
}

void TfsXMLDocument::SaveToFile(const QString& fileName) const
{
    requireFileName(fileName, true);
    // The whole document is serialised into memory first, so the file is touched only after
    // serialisation has finished.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    QString error;
    if (!writeFileAtomically(fileName, bytes, &error))
        throw fileCreateError(fileName, error);
}

} // namespace ormivex
