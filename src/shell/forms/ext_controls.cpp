// Tree and list views, page and tab controls, status and tool bars, date pickers and the month calendar
// over Qt widgets.
#include "shell/forms/ext_controls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

#include "platform/date_time.h"

namespace ormivex::forms {

namespace {

// Align values used in this code: alNone is 0, alTop 1, alBottom 2. The status bar starts at
// alBottom and the tool bar at alTop. Other values appear as literals: the splitter treats 3 and 4
// as the sides before and after it, and a tab sheet starts at 5.
enum { alNone, alTop, alBottom };

// A null object becomes the integer 0 and any other object becomes an object Variant. Selected,
// Parent, ActivePage and the other object properties give 0 when there is nothing to return.
Variant objectOrNil(TObject* o)
{
    return o ? Variant(o) : Variant(0);
}

// Builds the error rather than throwing it, so callers write `throw itemGone()`. Every node, item
// and tab accessor raises it once its widget or row can no longer be reached.
ScriptError itemGone()
{
    return ScriptError(QStringLiteral("Access violation: the item's control has been destroyed"),
                       QStringLiteral("EAccessViolation"));
}

// Maps the script's alignment codes: 1 gives right, 2 gives centre, and 0 or any other value gives
// left. For example, 2 yields Qt::AlignHCenter. Callers add Qt::AlignVCenter themselves.
Qt::Alignment horizontal(int alignment)
{
    return alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// A collection the scripts fill (a list view's columns, a status bar's panels): it owns its items, which a
// script may also free one by one; `Count`, `Add`, `Clear` and `Items[]` see the live ones, and every
// change (also an item's) tells the owner.
template <typename Item>
class ItemCollection : public GraphicsBase {
public:
    // The callback is stored in GraphicsBase's `changed`. Add hands the same callback to each new
    // item, so the collection and its items call the same owner code.
    ItemCollection(QString className, std::function<void()> changed) : GraphicsBase(std::move(className))
    {
        this->changed = std::move(changed);
    }
    // Deletes the items still alive. An entry whose item the script already freed reads null, and
    // deleting null does nothing, so no item is freed twice.
    ~ItemCollection() override
    {
        for (const ObjectRef& r : items_)
            delete r.get();
    }
    // Skips freed entries, so script indices count only surviving items. For example, after three
    // Adds and freeing the second item, live() holds two items and Items[1] is the third one
    // added.
    std::vector<Item*> live() const
    {
        std::vector<Item*> out;
        for (const ObjectRef& r : items_)
            if (r.get())
                out.push_back(static_cast<Item*>(r.get()));
        return out;
    }
    // COUNT counts live items, not the stored entries; freed items are not counted.
    Variant getProperty(const QString& n) override
    {
        if (n == u"COUNT")
            return Variant(int(live().size()));
        return GraphicsBase::getProperty(n);
    }
    Variant callMethod(const QString& n, TfsCallArgs a) override
    {
        // Each new item receives the collection's callback, so later field changes on the item
        // reach the owner as well.
        if (n == u"ADD") {
            auto* item = new Item(changed);
            items_.push_back(ObjectRef(item));
            notify();
            return Variant(static_cast<TObject*>(item));
        }
        // std::exchange empties items_ before any delete runs. Anything reached during the deletes
        // or the notify therefore finds an empty collection rather than half-freed entries.
        if (n == u"CLEAR") {
            const auto all = std::exchange(items_, {});
            for (const ObjectRef& r : all)
                delete r.get();
            notify();
            return Variant();
        }
        // The index counts into the live list. A negative index, or one at or past the live count,
        // raises listIndexError with the index the script asked for.
        if (n == u"ITEMS.GET") {
            const auto items = live();
            const int k = a[0].toInt();
            if (k < 0 || k >= int(items.size()))
                throw listIndexError(k);
            return Variant(static_cast<TObject*>(items[size_t(k)]));
        }
        return GraphicsBase::callMethod(n, a);
    }

private:
    std::vector<ObjectRef> items_;
};

// What tree nodes and list items share: a row of a tree widget, which its view may delete under the script
// (then every use is a script error), with the Data, ImageIndex and StateIndex the script keeps on it.
class ViewItemObject : public GraphicsBase {
public:
    using GraphicsBase::GraphicsBase;
    // Subclasses return their row, or throw itemGone once their view no longer has it. Every
    // accessor below calls this first.
    virtual QTreeWidgetItem* item() const = 0;
    Variant getProperty(const QString& n) override
    {
        // Called only for its check. A node or item whose row is gone throws here, even though
        // Data, ImageIndex and StateIndex are stored on this object and not in the row.
        item();
        if (n == u"DATA")
            return data_;
        if (n == u"IMAGEINDEX")
            return Variant(imageIndex_);
        if (n == u"STATEINDEX")
            return Variant(stateIndex_);
        return GraphicsBase::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        // Writes are checked the same way, so a stale handle cannot store values either.
        item();
        if (n == u"DATA")
            data_ = v;
        else if (n == u"IMAGEINDEX")
            imageIndex_ = v.toInt();
        else if (n == u"STATEINDEX")
            stateIndex_ = v.toInt();
        else
            GraphicsBase::setProperty(n, v);
    }
    Variant callMethod(const QString& n, TfsCallArgs a) override
    {
        QTreeWidgetItem* i = item();
        // removeFromView deletes this object through its view. Nothing after the call may touch a
        // member, which is why the method returns at once.
        if (n == u"DELETE") {
            removeFromView(i); // frees this object
            return Variant();
        }
        // Makes the row editable, then opens the editor on column 0. editItem does not consult the
        // view's edit triggers, so this works even while ReadOnly is true. It returns true without
        // waiting for the edit to end.
        if (n == u"EDITTEXT" || n == u"EDITCAPTION") {
            i->setFlags(i->flags() | Qt::ItemIsEditable);
            i->treeWidget()->editItem(i, 0);
            return Variant(true);
        }
        return GraphicsBase::callMethod(n, a);
    }

protected:
    // Subclasses delete the row through their view, which also frees this object.
    virtual void removeFromView(QTreeWidgetItem* i) = 0;

private:
    // Data starts as 0, and ImageIndex and StateIndex start at -1. These values are only stored
    // and read back; nothing here draws them.
    Variant data_ = Variant(0);
    int imageIndex_ = -1, stateIndex_ = -1;
};

// --- tree view ---

class TreeViewObject;

// The script's handle on one QTreeWidgetItem. It does not own the row. TreeViewObject makes at
// most one live handle per row (nodeOf) and deletes it when the row goes.
class TreeNodeObject : public ViewItemObject {
public:
    TreeNodeObject(TreeViewObject* view, QTreeWidgetItem* item)
        : ViewItemObject(QStringLiteral("TTreeNode")), view_(view), item_(item)
    {}
    Variant getProperty(const QString& n) override;
    void setProperty(const QString& n, const Variant& v) override;
    Variant callMethod(const QString& n, TfsCallArgs a) override;
    // Checks that the view still maps item_ and still has its widget, and throws itemGone
    // otherwise.
    QTreeWidgetItem* item() const override;
    // The stored pointer, returned without the liveness check that item() makes.
    QTreeWidgetItem* rawItem() const { return item_; }

protected:
    void removeFromView(QTreeWidgetItem* i) override;

private:
    // Plain pointers. item() never uses item_ before the view confirms the row is still in its
    // map.
    TreeViewObject* view_;
    QTreeWidgetItem* item_;
    // Only stored and read back through SelectedIndex; the tree does not use it.
    int selectedIndex_ = -1;
};

// The tree's Items. It holds no rows itself: COUNT and Item[] walk the whole tree in display
// order, and Add, AddChild, Delete and Clear go to the view.
class TreeNodesObject : public GraphicsBase {
public:
    explicit TreeNodesObject(TreeViewObject* view) : GraphicsBase(QStringLiteral("TTreeNodes")), view_(view) {}
    Variant getProperty(const QString& n) override;
    Variant callMethod(const QString& n, TfsCallArgs a) override;

private:
    TreeViewObject* view_;
};

// A tree view whose node handles live in nodes_, keyed by QTreeWidgetItem. Each scripted change of
// the tree runs with scripted_ set, so only the user's changes fire OnChange.
class TreeViewObject : public ControlObject {
public:
    // The Owned member is built from a lambda that creates the TTreeNodes object for this view.
    explicit TreeViewObject(TComponent* owner)
        : ControlObject(QStringLiteral("TTreeView"), owner, new QTreeWidget),
          items_([this] { return new TreeNodesObject(this); })
    {
        QTreeWidget* t = tree();
        // The header is hidden and edit triggers are off, so ReadOnly reads true until the script
        // changes it.
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->resize(121, 97);
        // OnChange follows the current item. add, select, deleteItem and clear set scripted_
        // around their widget calls, so changes the script makes stay quiet.
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this] {
            if (!scripted_)
                fireNotify(QStringLiteral("ONCHANGE"));
        });
    }
    // Frees the node handles first, so handles the script still holds read nil afterwards.
    ~TreeViewObject() override { dropNodes(); }

    // widget() raises a script error once the window is gone, so every use of tree() is checked
    // the same way.
    QTreeWidget* tree() const { return static_cast<QTreeWidget*>(widget()); }

    // The node object of an item, made on first use.
    TreeNodeObject* nodeOf(QTreeWidgetItem* item)
    {
        // A null row gives a null handle, so Selected, Parent and TopItem read 0 through
        // objectOrNil when there is no row.
        if (!item)
            return nullptr;
        auto it = nodes_.find(item);
        // A map entry whose handle the script has freed is replaced by a fresh handle below. A
        // freed handle is never handed out again.
        if (it != nodes_.end() && it.value().get())
            return static_cast<TreeNodeObject*>(it.value().get());
        auto* node = new TreeNodeObject(this, item);
        nodes_.insert(item, ObjectRef(node));
        return node;
    }
    // A row counts only while it has a handle in the map and the widget still exists. After the
    // tree widget is destroyed, every node's item() throws.
    bool knows(QTreeWidgetItem* item) const { return nodes_.contains(item) && widgetOrNull(); }

    // Deletes an item with its children; their node objects read as freed afterwards.
    void deleteItem(QTreeWidgetItem* item)
    {
        // Gathers the row and all its descendants breadth first. The vector grows while it is
        // read, so the loop uses an index, not an iterator that push_back would invalidate. For
        // example, a root R with children A and B, where A has a child C, gives R, A, B, C.
        std::vector<QTreeWidgetItem*> all{item};
        for (size_t i = 0; i < all.size(); ++i)
            for (int c = 0; c < all[i]->childCount(); ++c)
                all.push_back(all[i]->child(c));
        // The handles of the whole subtree are freed and unmapped before Qt deletes the row.
        // Deleting the row also deletes its children, whose pointers could not be reached
        // afterwards.
        for (QTreeWidgetItem* x : all) {
            auto it = nodes_.find(x);
            if (it != nodes_.end()) {
                delete it.value().get();
                nodes_.erase(it);
            }
        }
        // The previous flag is saved and restored rather than reset to false, so a nested scripted
        // step keeps the outer setting. Deleting the current row moves the current item, which
        // would otherwise fire OnChange.
        const bool was = scripted_;
        scripted_ = true;
        delete item;
        scripted_ = was;
    }
    void clear()
    {
        // Handles go first, then Qt's clear runs under scripted_.
        dropNodes();
        const bool was = scripted_;
        scripted_ = true;
        tree()->clear();
        scripted_ = was;
    }
    // Every item in the order the tree shows them, children after their parent.
    std::vector<QTreeWidgetItem*> allItems() const
    {
        // Depth-first, each parent before its children; TTreeNodes' COUNT and Item[] index this
        // list. For the tree R(A(C), B) the order is R, A, C, B, so Item[2] is C and COUNT is 4.
        std::vector<QTreeWidgetItem*> out;
        QTreeWidget* t = tree();
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
            out.push_back(i);
            for (int c = 0; c < i->childCount(); ++c)
                walk(i->child(c));
        };
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            walk(t->topLevelItem(i));
        return out;
    }
    // A negative `at` appends the row after the parent's last child, or after the last top-level
    // row when there is no parent. A non-negative `at` inserts it at that position.
    QTreeWidgetItem* add(QTreeWidgetItem* parent, int at, const QString& text)
    {
        auto* item = new QTreeWidgetItem(QStringList{text});
        const bool was = scripted_;
        scripted_ = true;
        if (parent)
            parent->insertChild(at < 0 ? parent->childCount() : at, item);
        else
            tree()->insertTopLevelItem(at < 0 ? tree()->topLevelItemCount() : at, item);
        // With SortType 2 or 3, the tree is sorted ascending by column 0 after each insertion. Any
        // other value keeps insertion order.
        if (sortType_ == 2 || sortType_ == 3)
            tree()->sortItems(0, Qt::AscendingOrder);
        scripted_ = was;
        return item;
    }
    // A null row clears the current item and then the selection as well, so no row stays
    // highlighted.
    void select(QTreeWidgetItem* item)
    {
        const bool was = scripted_;
        scripted_ = true;
        tree()->setCurrentItem(item);
        if (!item)
            tree()->clearSelection();
        scripted_ = was;
    }

    Variant getProperty(const QString& n) override
    {
        QTreeWidget* t = tree();
        // Always the same TTreeNodes object, owned by this view.
        if (n == u"ITEMS")
            return Variant(static_cast<TObject*>(items_.get()));
        if (n == u"SELECTED")
            return objectOrNil(nodeOf(t->currentItem()));
        // The row at viewport point (0, 0), which is the first row visible at the top. It reads 0
        // when no row is there.
        if (n == u"TOPITEM")
            return objectOrNil(nodeOf(t->itemAt(0, 0)));
        // True only while the edit triggers are exactly NoEditTriggers.
        if (n == u"READONLY")
            return Variant(t->editTriggers() == QAbstractItemView::NoEditTriggers);
        // ShowRoot and ShowButtons share rootIsDecorated, so setting one changes what the other
        // reads.
        if (n == u"SHOWROOT" || n == u"SHOWBUTTONS")
            return Variant(t->rootIsDecorated());
        if (n == u"SORTTYPE")
            return Variant(sortType_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        QTreeWidget* t = tree();
        if (n == u"SELECTED" || n == u"TOPITEM") {
            // A value that is not a node handle counts as nil. A nil Selected clears the
            // selection, while a nil TopItem is ignored. A handle whose row is gone throws from
            // item().
            auto* node = dynamic_cast<TreeNodeObject*>(v.toObject());
            if (n == u"SELECTED")
                select(node ? node->item() : nullptr);
            else if (node)
                t->scrollToItem(node->item(), QAbstractItemView::PositionAtTop);
        } else if (n == u"READONLY") {
            // ReadOnly false allows editing with the edit key or with a click on a row that is
            // already selected.
            t->setEditTriggers(v.toBool() ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        } else if (n == u"SHOWROOT" || n == u"SHOWBUTTONS") {
            t->setRootIsDecorated(v.toBool());
        } else if (n == u"SORTTYPE") {
            // Qt's sort-on-change stays off. SortType 2 or 3 sorts once here, and add sorts again
            // after each insertion. Other values do not restore any earlier order.
            sortType_ = v.toInt();
            t->setSortingEnabled(false);
            if (sortType_ == 2 || sortType_ == 3)
                t->sortItems(0, Qt::AscendingOrder);
        } else {
            ControlObject::setProperty(n, v);
        }
    }
    Variant callMethod(const QString& n, TfsCallArgs a) override
    {
        if (n == u"FULLEXPAND") {
            tree()->expandAll();
            return Variant();
        }
        if (n == u"FULLCOLLAPSE") {
            tree()->collapseAll();
            return Variant();
        }
        return ControlObject::callMethod(n, a);
    }

private:
    // Copies the map and clears it before deleting, so anything reached during the deletes finds
    // no entries.
    void dropNodes()
    {
        const auto nodes = nodes_;
        nodes_.clear();
        for (const ObjectRef& r : nodes)
            delete r.get();
    }
    Owned<TreeNodesObject> items_;
    // One entry for each row the script has reached. An entry's value reads null once the script
    // frees that handle.
    QHash<QTreeWidgetItem*, ObjectRef> nodes_;
    bool scripted_ = false; // the script changes the tree: no OnChange
    // Only the values 2 and 3 change anything: they sort after each add.
    int sortType_ = 0;
};

// The check behind every node access. It throws EAccessViolation once the view has dropped the row
// or lost its widget.
QTreeWidgetItem* TreeNodeObject::item() const
{
    if (!view_->knows(item_))
        throw itemGone();
    return item_;
}

Variant TreeNodeObject::getProperty(const QString& n)
{
    // Every read goes through item() first, so a stale node throws before any property is looked
    // up.
    QTreeWidgetItem* i = item();
    if (n == u"TEXT")
        return Variant(i->text(0));
    // Counts direct children only, while TTreeNodes' COUNT counts every row of the tree.
    if (n == u"COUNT")
        return Variant(i->childCount());
    if (n == u"SELECTEDINDEX")
        return Variant(selectedIndex_);
    // A top-level row has no parent, so nodeOf(nullptr) gives 0.
    if (n == u"PARENT")
        return objectOrNil(view_->nodeOf(i->parent()));
    // Counts ancestors: a top-level node is level 0 and its child is level 1.
    if (n == u"LEVEL") {
        int level = 0;
        for (QTreeWidgetItem* p = i->parent(); p; p = p->parent())
            ++level;
        return Variant(level);
    }
    // The position among siblings, or among the top-level rows for a root.
    if (n == u"INDEX")
        return Variant(i->parent() ? i->parent()->indexOfChild(i) : i->treeWidget()->indexOfTopLevelItem(i));
    if (n == u"EXPANDED")
        return Variant(i->isExpanded());
    // Selected means the tree's current item.
    if (n == u"SELECTED")
        return Variant(i->treeWidget()->currentItem() == i);
    return ViewItemObject::getProperty(n);
}

void TreeNodeObject::setProperty(const QString& n, const Variant& v)
{
    QTreeWidgetItem* i = item();
    // Setting Selected to false calls select(nullptr), which clears the current item even when
    // some other node was current.
    if (n == u"TEXT")
        i->setText(0, v.toText());
    else if (n == u"SELECTEDINDEX")
        selectedIndex_ = v.toInt();
    else if (n == u"EXPANDED")
        i->setExpanded(v.toBool());
    else if (n == u"SELECTED")
        view_->select(v.toBool() ? i : nullptr);
    else
        ViewItemObject::setProperty(n, v);
}

Variant TreeNodeObject::callMethod(const QString& n, TfsCallArgs a)
{
    QTreeWidgetItem* i = item();
    // Indexes this node's direct children. An index outside 0..Count-1 raises listIndexError.
    if (n == u"ITEM.GET") {
        const int k = a[0].toInt();
        if (k < 0 || k >= i->childCount())
            throw listIndexError(k);
        return Variant(static_cast<TObject*>(view_->nodeOf(i->child(k))));
    }
    return ViewItemObject::callMethod(n, a);
}

// deleteItem frees this handle together with those of the whole subtree.
void TreeNodeObject::removeFromView(QTreeWidgetItem* i)
{
    view_->deleteItem(i);
}

Variant TreeNodesObject::getProperty(const QString& n)
{
    // Walks the whole tree on each read.
    if (n == u"COUNT")
        return Variant(int(view_->allItems().size()));
    return GraphicsBase::getProperty(n);
}

Variant TreeNodesObject::callMethod(const QString& n, TfsCallArgs a)
{
    // A missing or nil argument gives null. An object that is not a node handle raises
    // EInvalidCast. A node whose row is gone throws from item().
    auto nodeArg = [&](size_t k) -> QTreeWidgetItem* {
        TObject* o = k < a.size() ? a[k].toObject() : nullptr;
        if (!o)
            return nullptr;
        auto* node = dynamic_cast<TreeNodeObject*>(o);
        if (!node)
            throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        return node->item();
    };
    if (n == u"ADD") {
        // A sibling of the node, after the last one; without a node, a new top-level node.
        QTreeWidgetItem* sibling = nodeArg(0);
        // An `at` of -1 appends the new row after the sibling's last brother. A sibling that is
        // itself top-level gives a null parent, so the new node is also top-level.
        QTreeWidgetItem* item = view_->add(sibling ? sibling->parent() : nullptr, -1, a[1].toText());
        return Variant(static_cast<TObject*>(view_->nodeOf(item)));
    }
    if (n == u"ADDCHILD") {
        // A nil parent makes the new node top-level.
        QTreeWidgetItem* item = view_->add(nodeArg(0), -1, a[1].toText());
        return Variant(static_cast<TObject*>(view_->nodeOf(item)));
    }
    if (n == u"DELETE") {
        // A nil node is ignored.
        if (QTreeWidgetItem* item = nodeArg(0))
            view_->deleteItem(item);
        return Variant();
    }
    if (n == u"CLEAR") {
        view_->clear();
        return Variant();
    }
    if (n == u"BEGINUPDATE" || n == u"ENDUPDATE") {
        // Not counted: one EndUpdate turns painting back on however many BeginUpdate calls came
        // before it.
        view_->tree()->setUpdatesEnabled(n == u"ENDUPDATE");
        return Variant();
    }
    if (n == u"ITEM.GET") {
        // Indexes the same display-order list that COUNT measures. In the R(A(C), B) example,
        // Item[1] is A.
        const auto all = view_->allItems();
        const int k = a[0].toInt();
        if (k < 0 || k >= int(all.size()))
            throw listIndexError(k);
        return Variant(static_cast<TObject*>(view_->nodeOf(all[size_t(k)])));
    }
    return GraphicsBase::callMethod(n, a);
}

// --- list view ---

class ListViewObject;

// A list item's sub-items: the texts of its columns after the first.
class SubItemStrings : public ItemStrings {
public:
    // The callback receives the whole list after each change. Each list item passes its
    // showSubItems here.
    explicit SubItemStrings(std::function<void(const QStringList&)> changed) : changed_(std::move(changed)) {}
    int count() const override { return int(texts_.size()); }
    // QStringList::value gives an empty string for an index out of range.
    QString get(int i) const override { return texts_.value(i); }
    void put(int i, const QString& s) override
    {
        // Expects 0 <= i < count; the new text is pushed to the row at once.
        texts_[i] = s;
        changed_(texts_);
    }
    void insertItem(int i, const QString& s, TObject* o) override
    {
        // The text and its object are inserted at the same index, so Objects[i] stays paired with
        // Strings[i].
        texts_.insert(i, s);
        insertObject(i, o);
        changed_(texts_);
    }
    void deleteAt(int i) override
    {
        texts_.removeAt(i);
        eraseObject(i);
        changed_(texts_);
    }
    void clear() override
    {
        texts_.clear();
        clearObjects();
        changed_(texts_);
    }

private:
    std::function<void(const QStringList&)> changed_;
    QStringList texts_;
};

// The script's handle on one row of a list view, with its own sub-item list. The view makes at
// most one live handle per row and frees it when the row goes.
class ListItemObject : public ViewItemObject {
public:
    ListItemObject(ListViewObject* view, QTreeWidgetItem* item);
    // Frees the sub-item list unless the script already freed it. A freed list reads null, and
    // deleting null does nothing.
    ~ListItemObject() override { delete subItems_.get(); }
    Variant getProperty(const QString& n) override;
    void setProperty(const QString& n, const Variant& v) override;
    QTreeWidgetItem* item() const override;
    void showSubItems(const QStringList& texts);

protected:
    void removeFromView(QTreeWidgetItem* i) override;

private:
    ListViewObject* view_;
    QTreeWidgetItem* item_;
    // Held through ObjectRef, so a list the script frees reads null and SubItems makes a new one.
    ObjectRef subItems_;
};

// The list view's Items: top-level rows by index. Every call goes through the view.
class ListItemsObject : public GraphicsBase {
public:
    explicit ListItemsObject(ListViewObject* view) : GraphicsBase(QStringLiteral("TListItems")), view_(view) {}
    Variant getProperty(const QString& n) override;
    Variant callMethod(const QString& n, TfsCallArgs a) override;
    ListViewObject* view() const { return view_; }

private:
    ListViewObject* view_;
};

// A column of the list view. Each field change runs the callback that ListViewObject hands the
// column collection, which redraws the header.
class ListColumnObject : public FieldObject<ListColumnObject> {
public:
    explicit ListColumnObject(std::function<void()> changed) : FieldObject(QStringLiteral("TListColumn"))
    {
        this->changed = std::move(changed);
    }
    // Pairs the upper-case property names with the members they read and write.
    static std::span<const FieldRow<ListColumnObject>> fields()
    {
        static const FieldRow<ListColumnObject> rows[] = {{u"CAPTION", &ListColumnObject::caption},
                                                          {u"WIDTH", &ListColumnObject::width},
                                                          {u"ALIGNMENT", &ListColumnObject::alignment}};
        return rows;
    }
    QString caption;
    // Width is in pixels. Alignment goes through horizontal(), so 0 means left.
    int width = 50, alignment = 0;
};

// Columns in the order they were added. Freed columns drop out of live(), and showColumns uses
// only live columns.
class ListColumnsObject : public ItemCollection<ListColumnObject> {
public:
    explicit ListColumnsObject(std::function<void()> changed)
        : ItemCollection(QStringLiteral("TListColumns"), std::move(changed))
    {}
};

class ListViewObject : public ControlObject {
public:
    explicit ListViewObject(TComponent* owner)
        : ControlObject(QStringLiteral("TListView"), owner, new QTreeWidget),
          items_([this] { return new ListItemsObject(this); }), columns_([this] {
              // The column callback checks the widget first, because showColumns reaches tree(),
              // which raises once the window is gone. Column changes made after that are kept
              // without being shown.
              return new ListColumnsObject([this] {
                  if (widgetOrNull())
                      showColumns();
              });
          })
    {
        QTreeWidget* t = tree();
        // No expand decoration: the rows form a flat list.
        t->setRootIsDecorated(false);
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The focus frame spans the whole row, not just its first column.
        t->setAllColumnsShowFocus(true);
        t->resize(250, 150);
        // OnChange follows selection changes rather than the current item, so extending a
        // multi-selection fires it too.
        QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [this] {
            if (!scripted_)
                fireNotify(QStringLiteral("ONCHANGE"));
        });
    }
    // Frees the item handles first, so handles the script holds read nil afterwards.
    ~ListViewObject() override { dropItems(); }

    QTreeWidget* tree() const { return static_cast<QTreeWidget*>(widget()); }
    // A row counts only while it has a handle in the map and the widget still exists.
    bool knows(QTreeWidgetItem* item) const { return items.contains(item) && widgetOrNull(); }

    // Same scheme as the tree's nodeOf: a null row gives null, and a handle the script freed is
    // replaced by a fresh one.
    ListItemObject* itemOf(QTreeWidgetItem* item)
    {
        if (!item)
            return nullptr;
        auto it = items.find(item);
        if (it != items.end() && it.value().get())
            return static_cast<ListItemObject*>(it.value().get());
        auto* made = new ListItemObject(this, item);
        items.insert(item, ObjectRef(made));
        return made;
    }
    // The check box is set before the row joins the tree, so a new row shows an unchecked box
    // while CheckBoxes is on. Alignment comes from the current columns.
    ListItemObject* add()
    {
        auto* item = new QTreeWidgetItem;
        if (checkboxes_)
            item->setCheckState(0, Qt::Unchecked);
        scripted([&] { tree()->addTopLevelItem(item); });
        alignItem(item);
        return itemOf(item);
    }
    // List rows have no children, so only one map entry is freed before the row.
    void deleteItem(QTreeWidgetItem* item)
    {
        auto it = items.find(item);
        if (it != items.end()) {
            delete it.value().get();
            items.erase(it);
        }
        scripted([&] { delete item; });
    }
    void clear()
    {
        dropItems();
        scripted([&] { tree()->clear(); });
    }
    // Index checks for Items[], Delete and ItemIndex. The valid range is 0..Count-1; anything else
    // raises listIndexError.
    QTreeWidgetItem* at(int i) const
    {
        if (i < 0 || i >= tree()->topLevelItemCount())
            throw listIndexError(i);
        return tree()->topLevelItem(i);
    }
    // Runs f with scripted_ set and then restores the previous value, so nested scripted steps
    // keep the outer setting.
    void scripted(const std::function<void()>& f)
    {
        const bool was = scripted_;
        scripted_ = true;
        f();
        scripted_ = was;
    }

    // An item's texts aligned as their columns say.
    void alignItem(QTreeWidgetItem* item)
    {
        // Aligns column c of the row as the c-th live column says. Columns of the row beyond the
        // defined columns keep Qt's default alignment.
        const auto cols = columns_->live();
        for (size_t c = 0; c < cols.size(); ++c)
            item->setTextAlignment(int(c), horizontal(cols[c]->alignment) | Qt::AlignVCenter);
    }

    // The header from the columns (one unnamed column without them).
    void showColumns()
    {
        // Keeps at least one column, so captions still show when no columns are defined.
        QTreeWidget* t = tree();
        const auto cols = columns_->live();
        t->setColumnCount(std::max<int>(1, int(cols.size())));
        QStringList labels;
        for (size_t i = 0; i < cols.size(); ++i) {
            labels << cols[i]->caption;
            t->setColumnWidth(int(i), cols[i]->width);
        }
        t->setHeaderLabels(labels);
        // Rows already in the list are realigned too, since add aligns a row only once, when it is
        // created.
        for (size_t i = 0; i < cols.size(); ++i) {
            t->headerItem()->setTextAlignment(int(i), horizontal(cols[i]->alignment) | Qt::AlignVCenter);
            for (int r = 0; r < t->topLevelItemCount(); ++r)
                t->topLevelItem(r)->setTextAlignment(int(i), horizontal(cols[i]->alignment) | Qt::AlignVCenter);
        }
        // The header shows only while ViewStyle is 3 and is hidden for 0, 1 and 2.
        t->setHeaderHidden(viewStyle_ != 3);
    }

    Variant getProperty(const QString& n) override
    {
        QTreeWidget* t = tree();
        if (n == u"ITEMS")
            return Variant(static_cast<TObject*>(items_.get()));
        if (n == u"COLUMNS")
            return Variant(static_cast<TObject*>(columns_.get()));
        if (n == u"SELECTED") {
            const auto sel = t->selectedItems();
            // The first entry of selectedItems(); nil when nothing is selected.
            return objectOrNil(sel.isEmpty() ? nullptr : itemOf(sel.first()));
        }
        if (n == u"ITEMINDEX") {
            const auto sel = t->selectedItems();
            // -1 when nothing is selected.
            return Variant(sel.isEmpty() ? -1 : t->indexOfTopLevelItem(sel.first()));
        }
        if (n == u"SELCOUNT")
            return Variant(int(t->selectedItems().size()));
        if (n == u"VIEWSTYLE")
            return Variant(viewStyle_);
        // True only for ExtendedSelection. Setting false gives SingleSelection.
        if (n == u"MULTISELECT")
            return Variant(t->selectionMode() == QAbstractItemView::ExtendedSelection);
        if (n == u"CHECKBOXES")
            return Variant(checkboxes_);
        if (n == u"READONLY")
            return Variant(t->editTriggers() == QAbstractItemView::NoEditTriggers);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        QTreeWidget* t = tree();
        if (n == u"SELECTED") {
            // A value that is not a list item clears the selection. A real item becomes the
            // current row and is selected, all without OnChange.
            auto* item = dynamic_cast<ListItemObject*>(v.toObject());
            scripted([&] {
                t->clearSelection();
                if (item) {
                    t->setCurrentItem(item->item());
                    item->item()->setSelected(true);
                }
            });
        } else if (n == u"ITEMINDEX") {
            // -1 clears the selection. Any other index is checked by at() before anything changes,
            // so a bad index leaves the selection as it was.
            const int i = v.toInt();
            QTreeWidgetItem* item = i < 0 ? nullptr : at(i);
            scripted([&] {
                t->clearSelection();
                if (item) {
                    t->setCurrentItem(item);
                    item->setSelected(true);
                }
            });
        } else if (n == u"VIEWSTYLE") {
            // Clamped to 0..3; for example, 7 becomes 3 and shows the header.
            viewStyle_ = std::clamp(v.toInt(), 0, 3);
            showColumns();
        } else if (n == u"MULTISELECT") {
            t->setSelectionMode(v.toBool() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        } else if (n == u"CHECKBOXES") {
            // Turning CheckBoxes on writes each row's own state back (Unchecked when it had none),
            // which makes Qt show the box. Turning it off removes the role, so a checked row comes
            // back unchecked if the boxes are turned on again.
            checkboxes_ = v.toBool();
            for (int r = 0; r < t->topLevelItemCount(); ++r) {
                QTreeWidgetItem* item = t->topLevelItem(r);
                if (checkboxes_)
                    item->setCheckState(0, item->checkState(0));
                else
                    item->setData(0, Qt::CheckStateRole, QVariant());
            }
        } else if (n == u"READONLY") {
            t->setEditTriggers(v.toBool() ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        } else if (n == u"ITEMS" || n == u"COLUMNS") {
            assignFrom(n, v.toObject());
        } else if (n == u"GRIDLINES") {
            // Kept in extras_ so the value reads back, while a style sheet draws the lines.
            // Setting false clears the widget's whole style sheet.
            extras_.insert(n, v);
            t->setStyleSheet(v.toBool() ? QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(mid); "
                                                         "border-right: 1px solid palette(mid); }")
                                        : QString());
        } else {
            ControlObject::setProperty(n, v);
        }
    }

    // One entry for each row the script has reached, keyed by the QTreeWidgetItem.
    QHash<QTreeWidgetItem*, ObjectRef> items;

private:
    // `Items := ...` and `Columns := ...` copy another list view's items or columns, as Assign does.
    void assignFrom(const QString& n, TObject* source)
    {
        // Assigning a list its own Items or Columns does nothing. Otherwise the clear below would
        // empty the source before it is copied.
        if (source == getProperty(n).toObject())
            return;
        // The source's live columns are captured before this list is cleared. Each copy is made
        // through ADD, so it gets the header callback. The fields are then written directly, and
        // showColumns runs once at the end.
        if (auto* from = dynamic_cast<ListColumnsObject*>(source); from && n == u"COLUMNS") {
            const auto wanted = from->live();
            columns_->callMethod(QStringLiteral("CLEAR"), {});
            for (ListColumnObject* c : wanted) {
                auto* copy = static_cast<ListColumnObject*>(columns_->callMethod(QStringLiteral("ADD"), {}).toObject());
                copy->caption = c->caption;
                copy->width = c->width;
                copy->alignment = c->alignment;
            }
            showColumns();
        } else if (auto* items = dynamic_cast<ListItemsObject*>(source); items && n == u"ITEMS") {
            ListViewObject* other = items->view();
            clear();
            for (int r = 0; r < other->tree()->topLevelItemCount(); ++r) {
                ListItemObject* from = other->itemOf(other->tree()->topLevelItem(r));
                ListItemObject* to = add();
                for (const char16_t* kept :
                     {u"CAPTION", u"CHECKED", u"DATA", u"IMAGEINDEX", u"STATEINDEX", u"SUBITEMS"})
                    to->setProperty(QString::fromUtf16(kept), from->getProperty(QString::fromUtf16(kept)));
            }
        } else {
            // Any other source raises EInvalidCast, including a column collection given to Items
            // and an item collection given to Columns.
            throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        }
    }

    // Copies and clears the map before deleting, as dropNodes does.
    void dropItems()
    {
        const auto all = items;
        items.clear();
        for (const ObjectRef& r : all)
            delete r.get();
    }
    Owned<ListItemsObject> items_;
    Owned<ListColumnsObject> columns_;
    // Set while the script changes the list, so itemSelectionChanged does not fire OnChange.
    bool scripted_ = false;
    bool checkboxes_ = false;
    int viewStyle_ = 0;
};

// The sub-item list's callback redraws this row's columns after each change.
ListItemObject::ListItemObject(ListViewObject* view, QTreeWidgetItem* item)
    : ViewItemObject(QStringLiteral("TListItem")), view_(view), item_(item)
{
    subItems_ = ObjectRef(new SubItemStrings([this](const QStringList& texts) { showSubItems(texts); }));
}

// The check behind every item access. It throws EAccessViolation once the view has dropped the row
// or lost its widget.
QTreeWidgetItem* ListItemObject::item() const
{
    if (!view_->knows(item_))
        throw itemGone();
    return item_;
}

// Sub-item k goes to column k+1. Columns of the row past the new list are blanked, since value()
// gives an empty string. For example, a row with four columns and sub-items {"a"} shows "a" in
// column 1 and empty text in columns 2 and 3.
void ListItemObject::showSubItems(const QStringList& texts)
{
    QTreeWidgetItem* i = item();
    QTreeWidget* t = i->treeWidget();
    // The tree's column count only grows here. It never shrinks when sub-items are removed.
    if (t && t->columnCount() < texts.size() + 1)
        t->setColumnCount(texts.size() + 1);
    for (int c = 1; c < std::max<int>(i->columnCount(), int(texts.size()) + 1); ++c)
        i->setText(c, texts.value(c - 1));
    // Realigns the row, since newly filled columns need the alignment of their column.
    view_->alignItem(i);
}

Variant ListItemObject::getProperty(const QString& n)
{
    QTreeWidgetItem* i = item();
    if (n == u"CAPTION")
        return Variant(i->text(0));
    // True only for Qt::Checked; a partly checked box reads false.
    if (n == u"CHECKED")
        return Variant(i->checkState(0) == Qt::Checked);
    if (n == u"SELECTED")
        return Variant(i->isSelected());
    if (n == u"INDEX")
        return Variant(i->treeWidget()->indexOfTopLevelItem(i));
    if (n == u"SUBITEMS") {
        // The new list starts empty. The row keeps showing the old texts until the new list
        // changes.
        if (!subItems_.get()) // freed by the script: a new, empty list
            subItems_ = ObjectRef(new SubItemStrings([this](const QStringList& texts) { showSubItems(texts); }));
        return Variant(subItems_.get());
    }
    return ViewItemObject::getProperty(n);
}

void ListItemObject::setProperty(const QString& n, const Variant& v)
{
    QTreeWidgetItem* i = item();
    if (n == u"CAPTION")
        i->setText(0, v.toText());
    else if (n == u"CHECKED")
        i->setCheckState(0, v.toBool() ? Qt::Checked : Qt::Unchecked);
    else if (n == u"SELECTED")
        view_->scripted([&] { i->setSelected(v.toBool()); });
    else if (n == u"SUBITEMS") {
        // Copies another string list into this row's list (made fresh if the script freed it). A
        // value that is not a string list raises EInvalidCast.
        auto* source = dynamic_cast<TStrings*>(v.toObject());
        auto* target = dynamic_cast<TStrings*>(getProperty(n).toObject());
        if (!source || !target)
            throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        target->assign(*source);
    } else
        ViewItemObject::setProperty(n, v);
}

void ListItemObject::removeFromView(QTreeWidgetItem* i)
{
    view_->deleteItem(i);
}

Variant ListItemsObject::getProperty(const QString& n)
{
    // Top-level rows only, which are all the rows a list view has.
    if (n == u"COUNT")
        return Variant(view_->tree()->topLevelItemCount());
    return GraphicsBase::getProperty(n);
}

Variant ListItemsObject::callMethod(const QString& n, TfsCallArgs a)
{
    if (n == u"ADD")
        return Variant(static_cast<TObject*>(view_->add()));
    if (n == u"DELETE") {
        // The index is checked by at() before anything is freed.
        view_->deleteItem(view_->at(a[0].toInt()));
        return Variant();
    }
    if (n == u"CLEAR") {
        view_->clear();
        return Variant();
    }
    if (n == u"BEGINUPDATE" || n == u"ENDUPDATE") {
        // Not counted: one EndUpdate turns painting back on.
        view_->tree()->setUpdatesEnabled(n == u"ENDUPDATE");
        return Variant();
    }
    if (n == u"ITEM.GET")
        return Variant(static_cast<TObject*>(view_->itemOf(view_->at(a[0].toInt()))));
    return GraphicsBase::callMethod(n, a);
}

// --- changing pages and tabs ---

// Runs a user's change of the current tab: back to the old tab while OnChanging decides (so the handler
// sees the old one as current), then, when allowed, to the new one and OnChange.
void userChange(ControlObject* control, bool& busy, int from, int to, const std::function<void(int)>& setIndex)
{
    // A change that starts while one is being handled, such as a handler that switches tabs,
    // returns at once. Choosing the tab that is already current does nothing.
    if (busy || from == to)
        return;
    busy = true;
    // Clears busy on every way out, including an exception thrown by a handler.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy};
    // Reads null if the handler frees the control, which the check below relies on.
    const ObjectRef alive(control);
    if (control->hasHandler(QStringLiteral("ONCHANGING"))) {
        // Without an OnChanging handler the tab has already switched, and only OnChange runs.
        setIndex(from);
        // The second argument starts true. The handler leaves it true to allow the change or sets
        // it false to keep the old tab.
        std::vector<Variant> args{Variant(static_cast<TObject*>(control)), Variant(true)};
        control->fire(QStringLiteral("ONCHANGING"), args);
        // If the control was freed, lost its widget, or the change was refused, the old tab stays
        // current and OnChange does not run.
        if (!alive.get() || !control->widgetOrNull() || !args[1].toBool())
            return;
        setIndex(to);
    }
    control->fireNotify(QStringLiteral("ONCHANGE"));
}

// --- page control ---

class PageControlObject;

// One page. It can be created before it has a page control, so Caption and TabVisible are kept on
// the object and applied when a page control adopts it.
class TabSheetObject : public ControlObject {
public:
    explicit TabSheetObject(TComponent* owner) : ControlObject(QStringLiteral("TTabSheet"), owner, new QWidget)
    {
        align_ = 5; // fills its page
    }
    ~TabSheetObject() override
    {
        // Leaves its page control quietly: no OnChange for a page that goes.
        if (QTabWidget* t = tabs()) {
            // Blocking the tab widget's signals keeps currentChanged from reaching userChange
            // while the page is removed. index() gives -1 when the sheet is not on a page, and
            // Qt's removeTab ignores -1.
            const QSignalBlocker quiet(t);
            t->removeTab(index());
        }
    }
    // Walks up through the parents, because QTabWidget keeps its pages in an inner stacked widget,
    // so the direct parent is not the QTabWidget.
    QTabWidget* tabs() const
    {
        for (QWidget* p = widgetOrNull() ? widgetOrNull()->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(p))
                return t;
        return nullptr;
    }
    // -1 when the sheet is not on a page control.
    int index() const
    {
        QTabWidget* t = tabs();
        return t ? t->indexOf(widget()) : -1;
    }
    Variant getProperty(const QString& n) override;
    void setProperty(const QString& n, const Variant& v) override;
    // Read by adoptChild, so a caption or TabVisible set before the sheet has a page control still
    // appears on its tab.
    QString caption_;
    bool tabVisible_ = true;
};

class PageControlObject : public ControlObject {
public:
    explicit PageControlObject(TComponent* owner) : ControlObject(QStringLiteral("TPageControl"), owner, new QTabWidget)
    {
        QTabWidget* t = tabs();
        t->resize(289, 193);
        // User clicks go through userChange, with last_ as the tab left behind. Scripted switches
        // only refresh last_. The widget check comes after userChange because a handler may have
        // destroyed the window.
        QObject::connect(t, &QTabWidget::currentChanged, t, [this](int to) {
            if (!scripted_)
                userChange(this, busy_, last_, to, [this](int i) { show(i); });
            if (widgetOrNull())
                last_ = tabs()->currentIndex();
        });
    }
    QTabWidget* tabs() const { return static_cast<QTabWidget*>(widget()); }
    // last_ is read back from the widget rather than taken from i, so it always matches what the
    // tab widget actually shows.
    void show(int i)
    {
        const bool was = scripted_;
        scripted_ = true;
        tabs()->setCurrentIndex(i);
        last_ = tabs()->currentIndex();
        scripted_ = was;
    }
    // Only tab sheets are placed as pages. Any other child returns false and is handled by the
    // caller. addTab runs under scripted_, because the first page becoming current emits
    // currentChanged.
    bool adoptChild(ControlObject* child) override
    {
        auto* sheet = dynamic_cast<TabSheetObject*>(child);
        if (!sheet)
            return false;
        const bool was = scripted_;
        scripted_ = true;
        tabs()->addTab(sheet->widget(), sheet->caption_);
        tabs()->setTabVisible(tabs()->indexOf(sheet->widget()), sheet->tabVisible_);
        // The page is made visible whatever its own Visible says.
        sheet->widget()->setVisible(true);
        last_ = tabs()->currentIndex();
        scripted_ = was;
        return true;
    }
    // Null for an index out of range, or for a page widget that is not a tab sheet.
    TabSheetObject* page(int i) const
    {
        if (i < 0 || i >= tabs()->count())
            return nullptr;
        return dynamic_cast<TabSheetObject*>(ControlObject::of(tabs()->widget(i)));
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"ACTIVEPAGE")
            return objectOrNil(page(tabs()->currentIndex()));
        if (n == u"ACTIVEPAGEINDEX")
            return Variant(tabs()->currentIndex());
        if (n == u"PAGECOUNT")
            return Variant(tabs()->count());
        if (n == u"TABPOSITION") {
            // Maps Qt's positions to 0 top, 1 bottom, 2 left and 3 right.
            switch (tabs()->tabPosition()) {
            case QTabWidget::South: return Variant(1);
            case QTabWidget::West: return Variant(2);
            case QTabWidget::East: return Variant(3);
            default: return Variant(0);
            }
        }
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"ACTIVEPAGE") {
            // Nil shows no page (index -1). A sheet that belongs to another control raises
            // EInvalidOperation. Setting this never fires OnChanging or OnChange.
            auto* sheet = dynamic_cast<TabSheetObject*>(v.toObject());
            const int i = sheet ? tabs()->indexOf(sheet->widget()) : -1;
            if (sheet && i < 0)
                throw ScriptError(QStringLiteral("The tab sheet is not a page of this page control"),
                                  QStringLiteral("EInvalidOperation"));
            show(i);
        } else if (n == u"ACTIVEPAGEINDEX") {
            const int i = v.toInt();
            // -1 is allowed and shows no page; other indices must name an existing page.
            if (i < -1 || i >= tabs()->count())
                throw listIndexError(i);
            show(i);
        } else if (n == u"TABPOSITION") {
            static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                                QTabWidget::East};
            // Clamped, so 9 selects the right side and -2 the top.
            tabs()->setTabPosition(positions[std::clamp(v.toInt(), 0, 3)]);
        } else {
            ControlObject::setProperty(n, v);
        }
    }
    Variant callMethod(const QString& n, TfsCallArgs a) override
    {
        if (n == u"PAGES.GET") {
            TabSheetObject* sheet = page(a[0].toInt());
            if (!sheet)
                throw listIndexError(a[0].toInt());
            return Variant(static_cast<TObject*>(sheet));
        }
        if (n == u"SELECTNEXTPAGE") {
            // The next (or previous) visible page, round the end; as a user's change.
            const int count = tabs()->count();
            const int from = tabs()->currentIndex();
            const int step = a[0].toBool() ? 1 : -1;
            // k runs up to count, so the current page comes last. If it is the only visible page,
            // i equals from and nothing changes. With no pages the loop does not run at all.
            for (int k = 1; k <= count; ++k) {
                // The double modulo wraps in both directions, since C++ % keeps the sign of a
                // negative operand. With four pages: from 3 stepping +1 gives 0, and from 0
                // stepping -1 gives ((0-1)%4+4)%4 = 3.
                const int i = ((from + step * k) % count + count) % count;
                if (tabs()->isTabVisible(i)) {
                    if (i != from) {
                        // The page is switched first, as a click would switch it. last_ is set
                        // back to from so userChange sees a real change, and it is refreshed after
                        // the handlers have run.
                        show(i);
                        last_ = from;
                        userChange(this, busy_, from, i, [this](int x) { show(x); });
                        last_ = tabs()->currentIndex();
                    }
                    break;
                }
            }
            return Variant();
        }
        return ControlObject::callMethod(n, a);
    }

private:
    // last_ is the page current before the latest change, -1 before there is any page. busy_
    // belongs to userChange.
    bool scripted_ = false, busy_ = false;
    int last_ = -1;
};

Variant TabSheetObject::getProperty(const QString& n)
{
    if (n == u"CAPTION")
        return Variant(caption_);
    if (n == u"PAGEINDEX")
        return Variant(index());
    if (n == u"TABVISIBLE")
        return Variant(tabVisible_);
    // Reads the page control, not the inner widget that Qt parents the page to; 0 when the sheet
    // is on no page control.
    if (n == u"PAGECONTROL" || n == u"PARENT") {
        QTabWidget* t = tabs();
        return objectOrNil(t ? ControlObject::of(t) : nullptr);
    }
    return ControlObject::getProperty(n);
}

void TabSheetObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"CAPTION") {
        caption_ = v.toText();
        if (QTabWidget* t = tabs())
            t->setTabText(index(), caption_);
    } else if (n == u"PAGEINDEX") {
        // Ignored when the sheet is not on a page control. The value is clamped, so 10 with three
        // pages becomes 2. Moving the tab moves the page with it.
        QTabWidget* t = tabs();
        if (!t)
            return;
        const int to = std::clamp(v.toInt(), 0, t->count() - 1);
        const int from = index();
        if (to != from)
            t->tabBar()->moveTab(from, to);
    } else if (n == u"TABVISIBLE") {
        // Stored even without a page control, so adoptChild can apply it later.
        tabVisible_ = v.toBool();
        if (QTabWidget* t = tabs())
            t->setTabVisible(index(), tabVisible_);
    } else if (n == u"PAGECONTROL") {
        // Setting PageControl is the same as setting Parent, which reaches the page control's
        // adoptChild.
        ControlObject::setProperty(QStringLiteral("PARENT"), v);
    } else {
        ControlObject::setProperty(n, v);
    }
}

// --- tab control ---

// A tab control: a row of tabs over a client area shared by all tabs.
class TabControlWidget : public QWidget {
public:
    // The tab bar sits on top of the widget. The top contents margin reserves its height, so the
    // client area starts below the tabs.
    TabControlWidget() : bar(new QTabBar(this))
    {
        bar->setDrawBase(true);
        bar->setExpanding(false);
        setContentsMargins(2, bar->sizeHint().height() + 2, 2, 2);
    }
    // Created with the widget as its parent, so it is deleted with it.
    QTabBar* bar;

protected:
    // The bar spans the full width. Its height is read again on each resize, so the margin follows
    // a change of font or style.
    void resizeEvent(QResizeEvent*) override
    {
        const int h = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), h);
        setContentsMargins(2, h + 2, 2, 2);
    }
};

// The tabs of a tab control as a string list.
class TabStrings : public ItemStrings {
public:
    // `scripted` runs each bar change without OnChange and refreshes the control's last tab
    // afterwards.
    explicit TabStrings(QTabBar* bar, std::function<void(const std::function<void()>&)> scripted)
        : bar_(bar), scripted_(std::move(scripted))
    {}
    int count() const override { return bar()->count(); }
    QString get(int i) const override { return bar()->tabText(i); }
    void put(int i, const QString& s) override { bar()->setTabText(i, s); }
    void insertItem(int i, const QString& s, TObject* o) override
    {
        // Inserting into an empty bar makes the new tab current, which emits currentChanged;
        // running under scripted_ keeps OnChange quiet.
        scripted_([&] { bar()->insertTab(i, s); });
        insertObject(i, o);
    }
    void deleteAt(int i) override
    {
        scripted_([&] { bar()->removeTab(i); });
        eraseObject(i);
    }
    void clear() override
    {
        scripted_([&] {
            // Removes tab 0 until none are left; each removal shifts the rest down.
            while (bar()->count() > 0)
                bar()->removeTab(0);
        });
        clearObjects();
    }

private:
    // The QPointer reads null once the bar is destroyed, and every access then raises itemGone.
    QTabBar* bar() const
    {
        if (!bar_)
            throw itemGone();
        return bar_;
    }
    QPointer<QTabBar> bar_;
    std::function<void(const std::function<void()>&)> scripted_;
};

class TabControlObject : public ControlObject {
public:
    explicit TabControlObject(TComponent* owner)
        : ControlObject(QStringLiteral("TTabControl"), owner, new TabControlWidget), tabs_([this] {
              // The lambda given to TabStrings sets scripted_ around each list change and takes
              // the bar's new current index as last_.
              return new TabStrings(bar(), [this](const std::function<void()>& f) {
                  const bool was = scripted_;
                  scripted_ = true;
                  f();
                  last_ = bar()->currentIndex();
                  scripted_ = was;
              });
          })
    {
        widget()->resize(289, 193);
        // The connection's context is the control's widget, so Qt drops the connection when that
        // widget is destroyed.
        QObject::connect(bar(), &QTabBar::currentChanged, widget(), [this](int to) {
            if (!scripted_)
                userChange(this, busy_, last_, to, [this](int i) { show(i); });
            if (widgetOrNull())
                last_ = bar()->currentIndex();
        });
    }
    // The bar of the TabControlWidget made in the constructor.
    QTabBar* bar() const { return static_cast<TabControlWidget*>(widget())->bar; }
    void show(int i)
    {
        const bool was = scripted_;
        scripted_ = true;
        bar()->setCurrentIndex(i);
        last_ = bar()->currentIndex();
        scripted_ = was;
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"TABS")
            return Variant(static_cast<TObject*>(tabs_.get()));
        if (n == u"TABINDEX")
            return Variant(bar()->currentIndex());
        if (n == u"TABPOSITION")
            return Variant(bar()->shape() == QTabBar::RoundedSouth ? 1 : 0);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"TABS") {
            auto* source = dynamic_cast<TStrings*>(v.toObject());
            if (!source)
                throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
            // Replaces the tabs with the given list. A value that is not a string list raises
            // EInvalidCast.
            tabs_->assign(*source);
        } else if (n == u"TABINDEX") {
            const int i = v.toInt();
            // -1 is allowed; other values must name an existing tab. Setting this does not fire
            // OnChanging or OnChange.
            if (i < -1 || i >= bar()->count())
                throw listIndexError(i);
            show(i);
        } else if (n == u"TABPOSITION") {
            // Only 1 puts the tabs at the bottom; any other value puts them at the top.
            bar()->setShape(v.toInt() == 1 ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
        } else {
            ControlObject::setProperty(n, v);
        }
    }

private:
    Owned<TabStrings> tabs_;
    bool scripted_ = false, busy_ = false;
    int last_ = -1;
};

// --- status bar ---

class StatusPanelObject : public FieldObject<StatusPanelObject> {
public:
    // A panel of the status bar. Each field change runs the bar's callback, which rebuilds the
    // labels.
    explicit StatusPanelObject(std::function<void()> changed) : FieldObject(QStringLiteral("TStatusPanel"))
    {
        this->changed = std::move(changed);
    }
    static std::span<const FieldRow<StatusPanelObject>> fields()
    {
        static const FieldRow<StatusPanelObject> rows[] = {{u"TEXT", &StatusPanelObject::text},
                                                           {u"WIDTH", &StatusPanelObject::width, 0},
                                                           {u"ALIGNMENT", &StatusPanelObject::alignment},
                                                           {u"BEVEL", &StatusPanelObject::bevel},
                                                           {u"STYLE", &StatusPanelObject::style}};
        return rows;
    }
    QString text;
    // Width is in pixels and is not used for the last panel. Bevel 1, the default, draws a sunken
    // frame.
    int width = 50, alignment = 0, bevel = 1, style = 0;
};

class StatusPanelsObject : public ItemCollection<StatusPanelObject> {
public:
    explicit StatusPanelsObject(std::function<void()> changed)
        : ItemCollection(QStringLiteral("TStatusPanels"), std::move(changed))
    {}
};

class StatusBarObject : public ControlObject {
public:
    explicit StatusBarObject(TComponent* owner)
        : ControlObject(QStringLiteral("TStatusBar"), owner, new QFrame), panels_([this] {
              // The callback checks the widget first, because showPanels reaches widget(), which
              // raises once the window is gone.
              return new StatusPanelsObject([this] {
                  if (widgetOrNull())
                      showPanels();
              });
          })
    {
        auto* layout = new QHBoxLayout(widget());
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(2);
        widget()->resize(200, 19);
        // A status bar starts at the bottom of its parent.
        align_ = alBottom;
        // With no panels yet, this gives a single label for SimpleText.
        showPanels();
    }
    // One label per panel (the last one takes the rest), or one for the simple text.
    void showPanels()
    {
        // Rebuilds everything: each layout item and its label are deleted before the new labels
        // are made.
        QWidget* w = widget();
        auto* layout = static_cast<QHBoxLayout*>(w->layout());
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto label = [&](const QString& text, int alignment, int bevel) {
            auto* l = new QLabel(text, w);
            l->setAlignment(horizontal(alignment) | Qt::AlignVCenter);
            // Bevel 0 draws no frame, 2 a raised panel, and any other value a sunken one.
            l->setFrameStyle(bevel == 0 ? QFrame::NoFrame
                                        : QFrame::Panel | (bevel == 2 ? QFrame::Raised : QFrame::Sunken));
            l->setContentsMargins(2, 0, 2, 0);
            return l;
        };
        const auto panels = panels_->live();
        // SimplePanel, or an empty panel list, shows one stretching label with SimpleText,
        // left-aligned and unframed.
        if (simplePanel_ || panels.empty()) {
            layout->addWidget(label(simpleText_, 0, 0), 1);
            return;
        }
        // Panels before the last get a fixed width, and the last takes the rest. For example,
        // widths 50, 80 and 50 give labels of 50 and 80 pixels, and the third fills the remaining
        // space.
        for (size_t i = 0; i < panels.size(); ++i) {
            QLabel* l = label(panels[i]->text, panels[i]->alignment, panels[i]->bevel);
            const bool last = i + 1 == panels.size();
            if (!last)
                l->setFixedWidth(panels[i]->width);
            layout->addWidget(l, last ? 1 : 0);
        }
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"PANELS")
            return Variant(static_cast<TObject*>(panels_.get()));
        if (n == u"SIMPLEPANEL")
            return Variant(simplePanel_);
        if (n == u"SIMPLETEXT")
            return Variant(simpleText_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        // Only SimplePanel and SimpleText rebuild the labels. Other properties go to
        // ControlObject.
        if (n == u"SIMPLEPANEL")
            simplePanel_ = v.toBool();
        else if (n == u"SIMPLETEXT")
            simpleText_ = v.toText();
        else {
            ControlObject::setProperty(n, v);
            return;
        }
        showPanels();
    }

private:
    Owned<StatusPanelsObject> panels_;
    bool simplePanel_ = false;
    QString simpleText_;
};

// --- tool bar ---

class ToolButtonObject : public ControlObject {
public:
    explicit ToolButtonObject(TComponent* owner) : ControlObject(QStringLiteral("TToolButton"), owner, new QToolButton)
    {
        // Text only, with no icon, raised only under the mouse until the bar applies Flat.
        button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button()->setAutoRaise(true);
        widget()->resize(23, 22);
    }
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
    Variant getProperty(const QString& n) override
    {
        if (n == u"STYLE")
            return Variant(style_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"STYLE") {
            // Clamped to 0..4. Style 1 makes the button checkable. Setting a style below 3
            // afterwards leaves the button disabled and without text until the script sets them
            // again.
            style_ = std::clamp(v.toInt(), 0, 4);
            button()->setCheckable(style_ == 1);
            if (style_ >= 3) { // a separator or divider: a gap, no button
                button()->setEnabled(false);
                button()->setText(QString());
            }
            // Only a tool bar does anything in childrenChanged. Any other parent has the empty
            // default.
            if (ControlObject* bar = ControlObject::of(widget()->parentWidget()))
                bar->childrenChanged();
        } else {
            ControlObject::setProperty(n, v);
            // A new caption or visibility: the bar lines its buttons up again.
            if (n == u"CAPTION" || n == u"VISIBLE" || n == u"WIDTH")
                if (ControlObject* bar = ControlObject::of(widget()->parentWidget()))
                    bar->childrenChanged();
        }
    }
    // Read by ToolBarObject when it lays the buttons out.
    int style_ = 0;
};

class ToolBarObject : public ControlObject {
public:
    explicit ToolBarObject(TComponent* owner) : ControlObject(QStringLiteral("TToolBar"), owner, new QFrame)
    {
        widget()->resize(200, 29);
        // A tool bar starts at the top of its parent.
        align_ = alTop;
    }
    // The buttons in a row, in the order they joined the bar.
    void childrenChanged() override
    {
        QWidget* w = widgetOrNull();
        // Nothing is laid out once the window is gone.
        if (!w)
            return;
        int x = 2;
        // Children that are not tool buttons, and hidden buttons, are skipped and take no space.
        for (QObject* child : w->children()) {
            auto* b = dynamic_cast<ToolButtonObject*>(ControlObject::of(child));
            if (!b || !b->widgetOrNull() || b->widgetOrNull()->isHidden())
                continue;
            const bool gap = b->style_ >= 3;
            QToolButton* tb = b->button();
            // A separator or divider takes 8 pixels. With ShowCaptions, a button takes the larger
            // of ButtonWidth and its text's size hint; otherwise it takes ButtonWidth. For
            // example, ButtonWidth 23 and a hint of 60 give 60 with captions shown, or 23 without
            // them.
            const int width = gap ? 8 : showCaptions_ ? std::max(buttonWidth_, tb->sizeHint().width()) : buttonWidth_;
            // Buttons sit 2 pixels from the top, side by side with no spacing between them.
            tb->setGeometry(x, 2, width, buttonHeight_);
            tb->setAutoRaise(flat_);
            x += width;
        }
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"BUTTONWIDTH")
            return Variant(buttonWidth_);
        if (n == u"BUTTONHEIGHT")
            return Variant(buttonHeight_);
        if (n == u"FLAT")
            return Variant(flat_);
        if (n == u"SHOWCAPTIONS")
            return Variant(showCaptions_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        // ButtonWidth and ButtonHeight are kept at 1 or more. Each of these four properties lays
        // the buttons out again.
        if (n == u"BUTTONWIDTH")
            buttonWidth_ = std::max(1, v.toInt());
        else if (n == u"BUTTONHEIGHT")
            buttonHeight_ = std::max(1, v.toInt());
        else if (n == u"FLAT")
            flat_ = v.toBool();
        else if (n == u"SHOWCAPTIONS")
            showCaptions_ = v.toBool();
        else {
            ControlObject::setProperty(n, v);
            return;
        }
        childrenChanged();
    }

private:
    int buttonWidth_ = 23, buttonHeight_ = 22;
    bool flat_ = true, showCaptions_ = false;
};

// --- date and time ---

class DateTimePickerObject : public ControlObject {
public:
    explicit DateTimePickerObject(TComponent* owner)
        : ControlObject(QStringLiteral("TDateTimePicker"), owner, new QDateTimeEdit)
    {
        QDateTimeEdit* e = edit();
        e->setCalendarPopup(true);
        // A new picker shows the current date and time.
        e->setDateTime(QDateTime::currentDateTime());
        e->resize(186, 24);
        setKind(0);
        // OnChange follows each change of the value, except while setValue runs under scripted_.
        QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this] {
            if (!scripted_)
                fireNotify(QStringLiteral("ONCHANGE"));
        });
    }
    QDateTimeEdit* edit() const { return static_cast<QDateTimeEdit*>(widget()); }
    void setKind(int kind)
    {
        // Only 1 means time. Any other value means date, with the calendar popup shown only in
        // that mode.
        kind_ = kind == 1 ? 1 : 0;
        edit()->setDisplayFormat(kind_ == 1 ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
        edit()->setCalendarPopup(kind_ == 0);
    }
    // A double whose whole part is read as the date and whose fraction as the time of day, which
    // is how DATE and TIME split it below.
    double value() const { return toDateTime(edit()->dateTime()); }
    void setValue(double v)
    {
        const bool was = scripted_;
        scripted_ = true;
        edit()->setDateTime(toQDateTime(v));
        scripted_ = was;
    }
    Variant getProperty(const QString& n) override
    {
        const double v = value();
        // For example, a value of 45000.75 gives Date 45000, Time 0.75 and DateTime 45000.75.
        if (n == u"DATE")
            return Variant::fromDate(std::floor(v));
        if (n == u"TIME")
            return Variant::fromDate(v - std::floor(v));
        if (n == u"DATETIME")
            return Variant::fromDate(v);
        if (n == u"KIND")
            return Variant(kind_);
        if (n == u"MINDATE")
            return Variant::fromDate(toDateTime(edit()->minimumDateTime()));
        if (n == u"MAXDATE")
            return Variant::fromDate(toDateTime(edit()->maximumDateTime()));
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        const double now = value();
        // Date keeps the current time of day: with 45000.25 current, setting 45010.9 gives
        // 45010.25. Time keeps the date: with 45000.25 current, setting 3.5 gives 45000.5.
        if (n == u"DATE")
            setValue(std::floor(v.toDouble()) + (now - std::floor(now)));
        else if (n == u"TIME")
            setValue(std::floor(now) + (v.toDouble() - std::floor(v.toDouble())));
        else if (n == u"DATETIME")
            setValue(v.toDouble());
        else if (n == u"KIND")
            setKind(v.toInt());
        else if (n == u"MINDATE")
            edit()->setMinimumDateTime(toQDateTime(v.toDouble()));
        else if (n == u"MAXDATE")
            edit()->setMaximumDateTime(toQDateTime(v.toDouble()));
        else
            ControlObject::setProperty(n, v);
    }

private:
    int kind_ = 0;
    bool scripted_ = false;
};

class MonthCalendarObject : public ControlObject {
public:
    explicit MonthCalendarObject(TComponent* owner)
        : ControlObject(QStringLiteral("TMonthCalendar"), owner, new QCalendarWidget)
    {
        QCalendarWidget* c = calendar();
        // The calendar starts at its preferred size, with no week numbers.
        c->resize(c->sizeHint());
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        QObject::connect(c, &QCalendarWidget::selectionChanged, c, [this] {
            if (!scripted_)
                fireNotify(QStringLiteral("ONCHANGE"));
        });
        // OnClick is not guarded by scripted_; it follows QCalendarWidget's clicked signal.
        QObject::connect(c, &QCalendarWidget::clicked, c, [this] { fireNotify(QStringLiteral("ONCLICK")); });
    }
    QCalendarWidget* calendar() const { return static_cast<QCalendarWidget*>(widget()); }
    Variant getProperty(const QString& n) override
    {
        // The selected date at the start of the day, so its time part is 0.
        if (n == u"DATE")
            return Variant::fromDate(toDateTime(calendar()->selectedDate().startOfDay()));
        if (n == u"WEEKNUMBERS")
            return Variant(calendar()->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers);
        // Qt counts Monday as 1 through Sunday as 7, so the script sees 0 for Monday through 6 for
        // Sunday.
        if (n == u"FIRSTDAYOFWEEK")
            return Variant(int(calendar()->firstDayOfWeek()) - 1);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"DATE") {
            // Set and cleared directly rather than saved and restored.
            scripted_ = true;
            calendar()->setSelectedDate(toQDateTime(v.toDouble()).date());
            scripted_ = false;
        } else if (n == u"WEEKNUMBERS") {
            calendar()->setVerticalHeaderFormat(v.toBool() ? QCalendarWidget::ISOWeekNumbers
                                                           : QCalendarWidget::NoVerticalHeader);
        } else if (n == u"FIRSTDAYOFWEEK") {
            // dowMonday .. dowSunday, dowLocaleDefault
            const int d = v.toInt();
            // For example, 6 becomes Qt::Sunday (7). Any value outside 0..6 takes the locale's
            // first day.
            calendar()->setFirstDayOfWeek(d >= 0 && d <= 6 ? Qt::DayOfWeek(d + 1) : QLocale().firstDayOfWeek());
        } else {
            ControlObject::setProperty(n, v);
        }
    }

private:
    bool scripted_ = false;
};

// --- shapes and bevels ---

class ShapeWidget : public QWidget {
public:
    // Set by the owning control. paintEvent does nothing until it is set.
    std::function<void(QPainter&)> draw;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (draw)
            draw(p);
    }
};

class ShapeObject : public ControlObject {
public:
    // Pen and brush are created through made(), so any change to them repaints the shape.
    explicit ShapeObject(TComponent* owner)
        : ControlObject(QStringLiteral("TShape"), owner, new ShapeWidget), pen_([this] { return made(new PenObject); }),
          brush_([this] { return made(new BrushObject); })
    {
        widget()->resize(65, 65);
        static_cast<ShapeWidget*>(widget())->draw = [this](QPainter& p) { paint(p); };
    }
    template <typename T>
    T* made(T* o)
    {
        // The widget is checked because the pen or brush may change after the window is gone.
        o->changed = [this] {
            if (widgetOrNull())
                widgetOrNull()->update();
        };
        return o;
    }
    void paint(QPainter& p)
    {
        // Antialiasing is used only for the ellipse shapes 4 and 5.
        p.setRenderHint(QPainter::Antialiasing, shape_ >= 4);
        const QPen pen = pen_->pen();
        p.setPen(pen);
        p.setBrush(brush_->brush());
        // The outline stays inside the control: half the pen on each side of the edge.
        const int half = pen.style() == Qt::NoPen ? 0 : pen_->width / 2;
        // For example, a 65×65 control with a 3-pixel pen gives half = 1, so the shape is drawn in
        // a 62×62 rectangle at (1, 1).
        QRect r = widget()->rect().adjusted(half, half, -half - 1, -half - 1);
        if (shape_ == 1 || shape_ == 3 || shape_ == 5) { // square and circle: the largest one, centred
            // For example, a 100×60 rectangle gives a 60×60 square, moved 20 pixels right to sit
            // in the centre.
            const int side = std::min(r.width(), r.height());
            r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
        }
        switch (shape_) {
        case 2:
        case 3: {
            // The corner radius is a quarter of the shorter side.
            const int radius = std::min(r.width(), r.height()) / 4;
            p.drawRoundedRect(r, radius, radius);
            break;
        }
        case 4:
        case 5: p.drawEllipse(r); break;
        default: p.drawRect(r); break;
        }
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"SHAPE")
            return Variant(shape_);
        if (n == u"PEN")
            return Variant(static_cast<TObject*>(pen_.get()));
        if (n == u"BRUSH")
            return Variant(static_cast<TObject*>(brush_.get()));
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"SHAPE") {
            // Clamped to 0..5. Values 2 and 3 draw rounded rectangles, 4 and 5 ellipses, and the
            // rest plain rectangles.
            shape_ = std::clamp(v.toInt(), 0, 5);
        } else if (n == u"PEN") {
            // Copies the fields of another pen. A value that is not a pen is ignored. The fields
            // are written directly, so the repaint below is explicit.
            if (auto* pen = dynamic_cast<PenObject*>(v.toObject())) {
                pen_->color = pen->color;
                pen_->style = pen->style;
                pen_->mode = pen->mode;
                pen_->width = pen->width;
            }
        } else if (n == u"BRUSH") {
            if (auto* brush = dynamic_cast<BrushObject*>(v.toObject())) {
                brush_->color = brush->color;
                brush_->style = brush->style;
            }
        } else {
            ControlObject::setProperty(n, v);
            return;
        }
        // Only Shape, Pen and Brush reach this repaint. Other properties return above it.
        widget()->update();
    }

private:
    Owned<PenObject> pen_;
    Owned<BrushObject> brush_;
    int shape_ = 0;
};

class BevelObject : public ControlObject {
public:
    explicit BevelObject(TComponent* owner) : ControlObject(QStringLiteral("TBevel"), owner, new ShapeWidget)
    {
        widget()->resize(50, 50);
        static_cast<ShapeWidget*>(widget())->draw = [this](QPainter& p) { paint(p); };
    }
    // Two lines of the palette's dark and light colours, the dark one outside when lowered.
    void paint(QPainter& p)
    {
        const QPalette& pal = widget()->palette();
        const QColor dark = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
        // Style 0 draws the dark line first and the light one second. Style 1 reverses them.
        const QColor first = style_ == 0 ? dark : light, second = style_ == 0 ? light : dark;
        const QRect r = widget()->rect();
        // Each groove is two adjacent lines, the first at y and the second at y + 1.
        auto hline = [&](int y) {
            p.setPen(first);
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(second);
            p.drawLine(r.left(), y + 1, r.right(), y + 1);
        };
        auto vline = [&](int x) {
            p.setPen(first);
            p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(second);
            p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        };
        switch (shape_) {
        case 0: // box: one edge pair
            p.setPen(first);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(second);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            break;
        case 1: // frame: a groove all round
            p.setPen(first);
            p.drawRect(r.adjusted(0, 0, -2, -2));
            p.setPen(second);
            p.drawRect(r.adjusted(1, 1, -1, -1));
            break;
        case 2: hline(r.top()); break;
        // Drawn one pixel up, so the second line falls on the last row of the widget.
        case 3: hline(r.bottom() - 1); break;
        case 4: vline(r.left()); break;
        // Drawn one pixel left, so the second line falls on the last column of the widget.
        case 5: vline(r.right() - 1); break;
        default: break; // spacer
        }
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"SHAPE")
            return Variant(shape_);
        if (n == u"STYLE")
            return Variant(style_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        // Clamped to 0..6; 6 falls to the default case and draws nothing. Style is 1 only for 1
        // and 0 for any other value.
        if (n == u"SHAPE")
            shape_ = std::clamp(v.toInt(), 0, 6);
        else if (n == u"STYLE")
            style_ = v.toInt() == 1 ? 1 : 0;
        else {
            ControlObject::setProperty(n, v);
            return;
        }
        widget()->update();
    }

private:
    int shape_ = 0, style_ = 0;
};

// --- splitter ---

// A bar between an aligned control and the rest: dragging it resizes that control.
class SplitterObject : public ControlObject {
public:
    explicit SplitterObject(TComponent* owner) : ControlObject(QStringLiteral("TSplitter"), owner, new QFrame)
    {
        widget()->resize(3, 100);
        // The bar starts on the left side, three pixels wide, with a horizontal resize cursor.
        align_ = 3; // alLeft
        widget()->setCursor(Qt::SplitHCursor);
    }
    // Align 1 and 2 lie along the top and bottom, so those splitters drag up and down.
    bool vertical() const { return align_ == 1 || align_ == 2; }
    // The control the splitter resizes: the one with the same alignment that ends where it begins.
    ControlObject* neighbour() const
    {
        QWidget* w = widget();
        QWidget* parent = w->parentWidget();
        if (!parent)
            return nullptr;
        const QRect me = w->geometry();
        for (QObject* child : parent->children()) {
            ControlObject* c = ControlObject::of(child);
            if (!c || c == this || c->align() != align_ || !c->widgetOrNull() || c->widgetOrNull()->isHidden())
                continue;
            const QRect g = c->widgetOrNull()->geometry();
            // Touching means no gap. With align 3, a neighbour whose right edge is at x 99 touches
            // a splitter starting at x 100. The first matching child in parent order wins.
            const bool touches = align_ == 3   ? g.right() + 1 == me.left()
                                 : align_ == 4 ? g.left() == me.right() + 1
                                 : align_ == 1 ? g.bottom() + 1 == me.top()
                                               : g.top() == me.bottom() + 1;
            if (touches)
                return c;
        }
        return nullptr;
    }
    bool filterEvent(QObject* watched, QEvent* event) override
    {
        QWidget* w = widgetOrNull();
        if (w && watched == w) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* me = static_cast<QMouseEvent*>(event);
                // Global coordinates, so the splitter moving under the mouse during the drag does
                // not shift the reference point.
                dragFrom_ = me->globalPosition().toPoint();
                ControlObject* n = neighbour();
                target_ = n;
                // The neighbour's size when the drag starts; the new size is always computed from
                // it, not from the last move.
                startSize_ = n ? (vertical() ? n->widgetOrNull()->height() : n->widgetOrNull()->width()) : 0;
            } else if (event->type() == QEvent::MouseMove && target_.get()) {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->buttons() & Qt::LeftButton) {
                    const QPoint d = me->globalPosition().toPoint() - dragFrom_;
                    int delta = vertical() ? d.y() : d.x();
                    // For example, with align 4 and a neighbour 150 pixels wide, dragging 20
                    // pixels right gives delta -20 and a width of 130.
                    if (align_ == 2 || align_ == 4) // the neighbour lies after the splitter
                        delta = -delta;
                    // The neighbour never shrinks below MinSize, 30 by default.
                    const int size = std::max(minSize_, startSize_ + delta);
                    auto* n = static_cast<ControlObject*>(target_.get());
                    n->setProperty(vertical() ? QStringLiteral("HEIGHT") : QStringLiteral("WIDTH"), Variant(size));
                    // The parent places its aligned children again, which moves the splitter to
                    // the neighbour's new edge. OnMoved fires on each move of the drag.
                    if (ControlObject* parent = ControlObject::of(w->parentWidget()))
                        parent->arrangeChildren();
                    fireNotify(QStringLiteral("ONMOVED"));
                }
            } else if (event->type() == QEvent::MouseButtonRelease) {
                // Releasing the mouse ends the drag. Later moves without a press do not resize
                // anything.
                target_ = ObjectRef();
            }
        }
        // The event still passes to ControlObject, whose answer decides whether it is swallowed.
        return ControlObject::filterEvent(watched, event);
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"MINSIZE")
            return Variant(minSize_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"MINSIZE") {
            // Kept at 0 or more.
            minSize_ = std::max(0, v.toInt());
            return;
        }
        ControlObject::setProperty(n, v);
        // Changing Align also switches between the horizontal and vertical resize cursor.
        if (n == u"ALIGN")
            widget()->setCursor(vertical() ? Qt::SplitVCursor : Qt::SplitHCursor);
    }

private:
    int minSize_ = 30, startSize_ = 0;
    QPoint dragFrom_;
    // An ObjectRef, so a neighbour freed during the drag reads null and the drag stops moving
    // anything.
    ObjectRef target_;
};

// --- scroll box ---

// The scroll box's inner area grows to hold its children: whatever lies beyond the view scrolls.
class ScrollContent : public QWidget {
public:
    void fit()
    {
        // Starts at 1×1, so an empty box still has a size.
        QRect all(0, 0, 1, 1);
        for (QObject* c : children())
            if (auto* w = qobject_cast<QWidget*>(c); w && !w->isHidden())
                all = all.united(w->geometry());
        const QSize view = parentWidget() ? parentWidget()->size() : QSize();
        // Never smaller than the view. For example, a view of 185×41 with one child at (10, 30)
        // sized 100×50 gives 185×80, so the box scrolls vertically.
        resize(std::max(all.right() + 1, view.width()), std::max(all.bottom() + 1, view.height()));
    }

protected:
    bool event(QEvent* e) override
    {
        // Each new child gets this filter, so its moves and resizes fit the area again.
        if (e->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
            QTimer::singleShot(0, this, [this] { fit(); });
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only events of direct children count. Returning false lets every event through.
        if (watched->parent() == this
            && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show
                || e->type() == QEvent::Hide))
            fit();
        return false;
    }
};

class ScrollBoxObject : public ControlObject {
public:
    explicit ScrollBoxObject(TComponent* owner) : ControlObject(QStringLiteral("TScrollBox"), owner, new QScrollArea)
    {
        auto* area = static_cast<QScrollArea*>(widget());
        area->resize(185, 41);
        content_ = new ScrollContent;
        area->setWidget(content_);
        // Not resizable, so the content keeps the size that fit() gives and the area scrolls over
        // it.
        area->setWidgetResizable(false);
        // The children's Parent reads as the scroll box.
        content_->setProperty("ormivexObject", QVariant::fromValue<void*>(static_cast<ControlObject*>(this)));
    }
    ~ScrollBoxObject() override
    {
        // Clears the link, so the content no longer points at this object.
        if (content_)
            content_->setProperty("ormivexObject", QVariant());
    }
    bool adoptChild(ControlObject* child) override
    {
        // The child keeps its position inside the scrolled area. Reparenting hides a widget in Qt,
        // so visibility is set again from the child's Visible.
        QWidget* w = child->widget();
        const QPoint at = w->pos();
        w->setParent(content_);
        w->move(at);
        w->setVisible(child->getProperty(QStringLiteral("VISIBLE")).toBool());
        content_->fit();
        return true;
    }
    bool filterEvent(QObject* watched, QEvent* event) override
    {
        // A resized view can change the minimum content size, so the content is fitted again.
        if (watched == widgetOrNull() && event->type() == QEvent::Resize && content_)
            content_->fit();
        return ControlObject::filterEvent(watched, event);
    }

private:
    QPointer<ScrollContent> content_;
};

// --- bitmap buttons ---

struct Kind {
    // The caption, modal result and standard icon that a Kind gives the button.
    const char* caption;
    int modalResult;
    QStyle::StandardPixmap icon;
};

// bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll
const Kind kKinds[] = {{"", 0, QStyle::SP_CustomBase},
                       {"OK", 1, QStyle::SP_DialogOkButton},
                       {"Cancel", 2, QStyle::SP_DialogCancelButton},
                       {"Help", 0, QStyle::SP_DialogHelpButton},
                       {"Yes", 6, QStyle::SP_DialogYesButton},
                       {"No", 7, QStyle::SP_DialogNoButton},
                       {"Close", 0, QStyle::SP_DialogCloseButton},
                       {"Abort", 3, QStyle::SP_DialogAbortButton},
                       {"Retry", 4, QStyle::SP_DialogRetryButton},
                       {"Ignore", 5, QStyle::SP_DialogIgnoreButton},
                       {"All", 8, QStyle::SP_DialogYesToAllButton}};

class BitBtnObject : public ControlObject {
public:
    explicit BitBtnObject(TComponent* owner)
        : ControlObject(QStringLiteral("TBitBtn"), owner, makeControlWidget(QStringLiteral("TBitBtn"))), glyph_([this] {
              auto* g = new GraphicObject(QStringLiteral("TBitmap"));
              g->changed = [this] { showGlyph(); };
              return g;
          })
    {
        QObject::connect(button(), &QPushButton::clicked, button(), [this] {
            if (kind_ == 6) // bkClose closes the form
                if (FormObject* f = parentForm())
                    f->callMethod(QStringLiteral("CLOSE"), {});
        });
    }
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    // Does nothing once the window is gone. The glyph image wins; without one, a Kind above 0
    // shows its standard icon, and otherwise the button has no icon.
    void showGlyph()
    {
        if (!widgetOrNull())
            return;
        const QImage& image = glyph_->image;
        if (!image.isNull())
            button()->setIcon(QIcon(QPixmap::fromImage(image)));
        else if (kind_ > 0)
            button()->setIcon(button()->style()->standardIcon(kKinds[kind_].icon));
        else
            button()->setIcon(QIcon());
    }
    Variant getProperty(const QString& n) override
    {
        if (n == u"KIND")
            return Variant(kind_);
        if (n == u"GLYPH")
            return Variant(static_cast<TObject*>(glyph_.get()));
        if (n == u"LAYOUT")
            return Variant(layout_);
        return ControlObject::getProperty(n);
    }
    void setProperty(const QString& n, const Variant& v) override
    {
        if (n == u"KIND") {
            // Clamped to the table, so 15 becomes 10.
            kind_ = std::clamp(v.toInt(), 0, int(std::size(kKinds)) - 1);
            const Kind& k = kKinds[kind_];
            // Kind 0 leaves caption and modal result alone. Other kinds set both, and kinds 1 and
            // 2 also set Default and Cancel. Choosing another kind later does not clear Default or
            // Cancel.
            if (kind_ > 0) {
                ControlObject::setProperty(QStringLiteral("CAPTION"), Variant(QString::fromLatin1(k.caption)));
                ControlObject::setProperty(QStringLiteral("MODALRESULT"), Variant(k.modalResult));
                if (kind_ == 1)
                    ControlObject::setProperty(QStringLiteral("DEFAULT"), Variant(true));
                if (kind_ == 2)
                    ControlObject::setProperty(QStringLiteral("CANCEL"), Variant(true));
            }
            showGlyph();
        } else if (n == u"GLYPH") {
            // Copies the image of another graphic. Nil, or any value that is not a graphic, clears
            // the glyph.
            if (auto* g = dynamic_cast<GraphicObject*>(v.toObject()))
                glyph_->image = g->image;
            else
                glyph_->image = QImage();
            showGlyph();
        } else if (n == u"LAYOUT") {
            // blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom: the glyph before or after the text.
            layout_ = std::clamp(v.toInt(), 0, 3);
            // Only 1 changes the look, by mirroring the button so the glyph comes after the text.
            // Values 2 and 3 are stored but look like 0.
            button()->setLayoutDirection(layout_ == 1 ? Qt::RightToLeft : Qt::LeftToRight);
        } else {
            ControlObject::setProperty(n, v);
        }
    }

private:
    Owned<GraphicObject> glyph_;
    int kind_ = 0, layout_ = 0;
};

} // namespace

// Creates the script object and widget for each class named here. Any other class name gives null.
ControlObject* makeExtendedControl(const QString& cls, TComponent* owner)
{
    if (cls == u"TTreeView")
        return new TreeViewObject(owner);
    if (cls == u"TListView")
        return new ListViewObject(owner);
    if (cls == u"TPageControl")
        return new PageControlObject(owner);
    if (cls == u"TTabSheet")
        return new TabSheetObject(owner);
    if (cls == u"TTabControl")
        return new TabControlObject(owner);
    if (cls == u"TStatusBar")
        return new StatusBarObject(owner);
    if (cls == u"TToolBar")
        return new ToolBarObject(owner);
    if (cls == u"TToolButton")
        return new ToolButtonObject(owner);
    if (cls == u"TDateTimePicker")
        return new DateTimePickerObject(owner);
    if (cls == u"TMonthCalendar")
        return new MonthCalendarObject(owner);
    if (cls == u"TShape")
        return new ShapeObject(owner);
    if (cls == u"TBevel")
        return new BevelObject(owner);
    if (cls == u"TSplitter")
        return new SplitterObject(owner);
    if (cls == u"TScrollBox")
        return new ScrollBoxObject(owner);
    if (cls == u"TBitBtn")
        return new BitBtnObject(owner);
    return nullptr;
}

} // namespace ormivex::forms
