// The engine's small XML layer: an element tree (TfsXMLItem), a document owning one root element
// (TfsXMLDocument), and the reader and writer of its byte format. The grammars of the script languages and
// the syntax trees made by the parser are kept in this form, and scripts can use the two classes directly.
//
// Only the subset the engine needs is known: elements, attributes kept as raw text (with numeric character
// references left in place until Prop reads them), comments and one "<?xml ...?>" header. Character data
// between tags is ignored. Format errors throw ScriptError("Invalid file format").
//
// Deep trees are handled without recursion (reading, writing, copying, freeing), so a hostile file cannot
// exhaust the stack.
#pragma once

#include "engine/object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class QIODevice;

namespace ormivex {

// Attribute value coding: CR, LF, '"', '<' and '>' become "&#NN;"; "&quot;" becomes "&#34;"; any other
// '&' stays. Unescaping decodes "&#NN;" and "&quot;" and nothing else.
QString AttributeEscape(const QString& value);
QString AttributeUnescape(const QString& value);
// AttributeEscape for the texts of the syntax tree: an ampersand that AttributeUnescape would read as the
// start of a character reference ("&#..." or "&quot;") is written as "&#38;", so every text reads back
// exactly as it was written.
QString ExactAttributeEscape(const QString& value);

class TfsXMLItem : public TObject {
public:
    TfsXMLItem() = default;
    ~TfsXMLItem() override; // frees the children, then leaves the parent's list

    QString className() const override { return QStringLiteral("TfsXMLItem"); }

    QString Name;
    QString Text; // raw attribute text of the start tag, such as: text="x" pos="3:1"
    std::intptr_t Data = 0;

    TfsXMLItem* Parent() const { return parent_; }
    int Count() const { return int(children_.size()); }
    TfsXMLItem* Items(int index) const; // ScriptError when out of range
    const std::vector<TfsXMLItem*>& Children() const { return children_; }

    TfsXMLItem* Add();                            // a new empty last child
    void AddItem(TfsXMLItem* item);               // moves `item` (from any parent) to the end
    void InsertItem(int index, TfsXMLItem* item); // as AddItem, then moves it to `index`
    void Clear();                                 // frees every child
    // Lets go of every child without freeing it; for a process that ends right away, where freeing a
    // large tree item by item is only lost time.
    void ReleaseChildren();
    int Find(const QString& name) const;       // first child of that name, ignoring case; -1
    TfsXMLItem* FindItem(const QString& name); // Find, or a new child of that name
    TfsXMLItem* Root();                        // the topmost ancestor (or this item)

    QString Prop(const QString& name) const; // attribute value, unescaped; "" when absent
    void SetProp(const QString& name, const QString& value);

    // Clears this item, then copies name, text, data and copies of all children of `source`.
    void Assign(const TfsXMLItem& source);

    // Appends `count` items that have no parent as the last children (used to build trees quickly).
    void AppendDetached(TfsXMLItem* const* items, std::size_t count);

private:
    void detach();
    TfsXMLItem* parent_ = nullptr;
    std::vector<TfsXMLItem*> children_;
};

class TfsXMLDocument : public TObject {
public:
    TfsXMLDocument();
    ~TfsXMLDocument() override;

    QString className() const override { return QStringLiteral("TfsXMLDocument"); }

    // The root item. Should a script free it, the next call gives a new empty root.
    TfsXMLItem* Root() const;
    bool IndentOutput = false;

    // Reading clears the root's children first; on a format error the items read so far stay.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromFile(const QString& fileName); // ScriptError with the system's text when it cannot open
    void SaveToFile(const QString& fileName) const;

    // Convenience forms over byte arrays (the same format as the streams).
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;

private:
    mutable TfsXMLItem* root_;
    mutable ObjectRef rootRef_; // tells whether root_ still lives
};

// Writes `item` and its subtree in the document format, without the header (used to print subtrees).
QByteArray XMLItemToBytes(const TfsXMLItem& item, bool indent, int level = 0);

} // namespace ormivex
