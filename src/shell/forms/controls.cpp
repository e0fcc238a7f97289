// Forms, controls, timers and dialogs for scripts, over Qt widgets.
#include "shell/forms/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "platform/ui_services.h"
#include "shell/forms/key_codes.h"

namespace ormivex::forms {

namespace {

// Incremented by every ComponentObject constructor and decremented by its destructor; liveCount
// reports it.
int g_live = 0;
// Depth of event procedures now running in fire. While it is above zero, a destroyed control may
// be inside its own handler, so its widget is deleted later.
int g_firing = 0;
// Forms whose ShowModal loop is running, in the order they started. endAllModalLoops ends each
// one.
std::vector<FormObject*> g_modalForms;

// The modal-result and close-action values that tryClose and ShowModal use.
constexpr int mrNone = 0, mrCancel = 2;
constexpr int caNone = 0, caHide = 1, caFree = 2, caMinimize = 3;
// Indexes the byAlign array in arrangeChildren. ALIGN is clamped to 0..5 so that it always fits.
enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Scripts see a missing object as the integer 0.
Variant objectOrNil(TObject* o)
{
    return o ? Variant(o) : Variant(0);
}

// Forwards a widget's events to its script object.
class Relay : public QObject {
public:
    // Parented to the widget, so it is destroyed with it. ControlObject's destructor clears
    // control_, so a widget that outlives its object stops forwarding.
    Relay(ControlObject* control, QObject* parent) : QObject(parent), control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // True stops the event there; false lets the widget handle it as usual.
        return control_ && control_->filterEvent(watched, event);
    }
    ControlObject* control_;
};

// An object a widget carries for scripts (its items, canvas, picture, paint buffer): freed with the
// widget, made again if a script freed it.
class Attached : public QObject {
public:
    // Deletes the held object along with the widget, its parent. Deleting the null result of get()
    // does nothing.
    ~Attached() override { delete ref.get(); }
    ObjectRef ref;
    // The paint box's drawing surface, shared by beforePaint and the paint box canvas target.
    QImage buffer;
};

Attached* attachedOf(QWidget* w, const char* name)
{
    // Looks only among direct children, by object name, and makes the holder on first request.
    // Each name ("items", "canvas", "picture", "buffer") therefore maps to one holder per widget.
    auto* a = w->findChild<Attached*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!a) {
        a = new Attached;
        a->setObjectName(QString::fromLatin1(name));
        a->setParent(w);
    }
    return a;
}

// A form's window.
class FormWidget : public QDialog {
public:
    // form_ is cleared by ControlObject's destructor, so a window that outlives its form object
    // does nothing in these overrides.
    explicit FormWidget(FormObject* form) : form_(form) {}
    FormObject* form_;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The window system's close is always refused here. tryClose runs OnCloseQuery and OnClose
        // and then hides the window or ends its modal loop itself.
        e->ignore();
        if (form_)
            form_->tryClose();
    }
    void reject() override
    {
        // QDialog's Esc ends up here. Nothing closes unless escapePressed finds and clicks a
        // Cancel button.
        if (form_)
            form_->escapePressed();
    }
    void paintEvent(QPaintEvent* e) override
    {
        QDialog::paintEvent(e);
        if (!form_)
            return;
        // OnPaint runs first, then the form canvas is drawn over the dialog background, so what
        // the procedure draws appears in this same paint.
        form_->fireNotify(QStringLiteral("ONPAINT"));
        if (QImage* img = form_->canvasImage()) {
            QPainter p(this);
            p.drawImage(0, 0, *img);
        }
    }
};

// A panel: a frame with its caption in the middle.
class PanelWidget : public QFrame {
public:
    QString caption;
    // 0 is left, 1 is right, any other value is centred; the default 2 centres.
    int alignment = 2;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        const Qt::Alignment h = alignment == 0 ? Qt::AlignLeft : alignment == 1 ? Qt::AlignRight : Qt::AlignHCenter;
        p.drawText(contentsRect(), int(h | Qt::AlignVCenter), caption);
    }
};

// An image or a paint box: shows an image (the picture, or the paint box's canvas after OnPaint).
class ImageWidget : public QWidget {
public:
    std::function<void()> beforePaint;
    std::function<const QImage*()> image;
    bool stretch = false, center = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // For a paint box, beforePaint runs OnPaint into the buffer before the image is fetched.
        if (beforePaint)
            beforePaint();
        const QImage* img = image ? image() : nullptr;
        if (!img || img->isNull())
            return;
        QPainter p(this);
        // Stretch takes precedence over center. Centred, a 60x40 image in a 100x100 widget is
        // drawn at (20, 30).
        if (stretch)
            p.drawImage(rect(), *img);
        else if (center)
            p.drawImage(QPoint((width() - img->width()) / 2, (height() - img->height()) / 2), *img);
        else
            p.drawImage(QPoint(0, 0), *img);
    }
};

// A control's lines or items as a string list.
class WidgetStrings : public ItemStrings {
public:
    // Every call checks for a list widget, then a combo box, then a memo. After the widget is
    // deleted, list() and combo() give null and memo() throws, so every access ends in the
    // access-violation error.
    explicit WidgetStrings(QWidget* w) : widget_(w) {}
    int count() const override
    {
        if (auto* l = list())
            return l->count();
        if (auto* c = combo())
            return c->count();
        if (auto* m = memo())
            return memoLines(m).size();
        return 0;
    }
    QString get(int i) const override
    {
        if (auto* l = list())
            return l->item(i)->text();
        if (auto* c = combo())
            return c->itemText(i);
        // value(i) gives an empty string for a memo index outside its lines.
        return memoLines(memo()).value(i);
    }
    void put(int i, const QString& s) override
    {
        if (auto* l = list())
            l->item(i)->setText(s);
        else if (auto* c = combo())
            c->setItemText(i, s);
        else if (auto* m = memo()) {
            // A memo edit rewrites the whole text: it is split, changed and joined again with
            // "\n". setPlainText emits textChanged, which fires ONCHANGE through the constructor's
            // connection.
            QStringList lines = memoLines(m);
            lines[i] = s;
            m->setPlainText(lines.join(u'\n'));
        }
    }
    void insertItem(int i, const QString& s, TObject* o) override
    {
        if (auto* l = list()) {
            l->insertItem(i, s);
            // Items of a check list box start unchecked, so they show a check box.
            if (checkable)
                l->item(i)->setCheckState(Qt::Unchecked);
        } else if (auto* c = combo()) {
            c->insertItem(i, s);
        } else if (auto* m = memo()) {
            QStringList lines = memoLines(m);
            lines.insert(i, s);
            m->setPlainText(lines.join(u'\n'));
            // Memo lines carry no objects, so the object slots are left alone.
            return;
        }
        insertObject(i, o);
    }
    void deleteAt(int i) override
    {
        if (auto* l = list())
            delete l->takeItem(i);
        else if (auto* c = combo())
            c->removeItem(i);
        else if (auto* m = memo()) {
            QStringList lines = memoLines(m);
            lines.removeAt(i);
            m->setPlainText(lines.join(u'\n'));
            return;
        }
        eraseObject(i);
    }
    void clear() override
    {
        if (auto* l = list())
            l->clear();
        else if (auto* c = combo())
            c->clear();
        else if (auto* m = memo())
            m->clear();
        clearObjects();
    }
    int addObject(const QString& s, TObject* o) override
    {
        // Unsorted lists append. Sorted lists scan for the first item that compareStrings puts
        // after s, so an equal string goes after the existing ones: adding "b" to "a", "c" inserts
        // at 1.
        int at = count();
        if (sorted)
            for (at = 0; at < count() && compareStrings(get(at), s) <= 0; ++at) {
            }
        insertItem(at, s, o);
        return at;
    }
    // Set by ControlObject: sorted from SORTED, checkable for a TCheckListBox.
    bool sorted = false;
    bool checkable = false;

private:
    QListWidget* list() const { return qobject_cast<QListWidget*>(widget_.data()); }
    QComboBox* combo() const { return qobject_cast<QComboBox*>(widget_.data()); }
    QPlainTextEdit* memo() const
    {
        // A deleted widget becomes a script-level access violation instead of a null dereference.
        if (!widget_)
            throw ScriptError(QStringLiteral("Access violation: the control has been freed"),
                              QStringLiteral("EAccessViolation"));
        return qobject_cast<QPlainTextEdit*>(widget_.data());
    }
    // A memo's lines: its text split at line breaks; an empty memo has none.
    static QStringList memoLines(const QPlainTextEdit* m)
    {
        // An empty memo has zero lines, not one empty line. "a\nb" has two lines, and "a\n" also
        // has two, the last one empty.
        if (!m)
            return {};
        const QString text = m->toPlainText();
        if (text.isEmpty())
            return {};
        return text.split(u'\n');
    }
    QPointer<QWidget> widget_;
};

} // namespace

// Maps a class name to a new unparented widget with a default size. Unknown names give null.
QWidget* makeControlWidget(const QString& cls)
{
    QWidget* w = nullptr;
    QSize size(75, 25);
    if (cls == u"TButton" || cls == u"TBitBtn") {
        auto* b = new QPushButton;
        // Focus alone never makes the button a default; only the DEFAULT property does.
        b->setAutoDefault(false);
        w = b;
    } else if (cls == u"TSpeedButton" || cls == u"TToolButton") {
        w = new QToolButton;
        size = QSize(23, 22);
    } else if (cls == u"TLabel") {
        w = new QLabel;
        size = QSize(32, 16);
    } else if (cls == u"TEdit") {
        w = new QLineEdit;
        size = QSize(121, 24);
    } else if (cls == u"TMemo" || cls == u"TRichEdit" || cls == u"TCustomRichEdit") {
        w = new QPlainTextEdit;
        size = QSize(185, 89);
    } else if (cls == u"TCheckBox") {
        w = new QCheckBox;
        size = QSize(97, 20);
    } else if (cls == u"TRadioButton") {
        w = new QRadioButton;
        size = QSize(113, 20);
    } else if (cls == u"TListBox" || cls == u"TCustomListBox" || cls == u"TCheckListBox") {
        w = new QListWidget;
        size = QSize(121, 97);
    } else if (cls == u"TComboBox" || cls == u"TCustomComboBox") {
        auto* c = new QComboBox;
        // Editable with NoInsert, so typed text never adds an item. STYLE can later turn editing
        // off.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        w = c;
        size = QSize(145, 24);
    } else if (cls == u"TGroupBox") {
        w = new QGroupBox;
        size = QSize(185, 105);
    } else if (cls == u"TPanel" || cls == u"TCustomControl") {
        auto* p = new PanelWidget;
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        p->setAutoFillBackground(true);
        w = p;
        size = QSize(185, 41);
    } else if (cls == u"TImage" || cls == u"TPaintBox") {
        w = new ImageWidget;
        size = QSize(105, 105);
    } else if (cls == u"TProgressBar") {
        w = new QProgressBar;
        size = QSize(150, 17);
    } else if (cls == u"TTrackBar") {
        w = new QSlider(Qt::Horizontal);
        size = QSize(150, 45);
    } else if (cls == u"TBevel" || cls == u"TShape" || cls == u"TScrollBox" || cls == u"TGraphicControl"
               || cls == u"TWinControl" || cls == u"TControl" || cls == u"TScrollingWinControl"
               || cls == u"TSplitter") {
        auto* f = new QFrame;
        if (cls == u"TBevel")
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        else if (cls == u"TScrollBox")
            f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        w = f;
        size = QSize(50, 50);
    }
    if (w)
        w->resize(size);
    return w;
}

void endAllModalLoops()
{
    // A copy is iterated, so removals from g_modalForms during the calls cannot disturb the loop.
    const std::vector<FormObject*> forms = g_modalForms;
    for (FormObject* f : forms)
        f->endModal();
}

// --- component ---

ComponentObject::ComponentObject(const QString& className, TComponent* owner) : TComponent(owner), className_(className)
{
    ++g_live;
}

ComponentObject::~ComponentObject()
{
    --g_live;
}

int ComponentObject::liveCount()
{
    return g_live;
}

void ComponentObject::unsupported(const QString& member) const
{
    notSupported(className_, member);
}

// ComponentObject itself knows only TAG; every other name goes to unsupported.
Variant ComponentObject::getProperty(const QString& n)
{
    if (n == u"TAG")
        return Variant(tag_);
    unsupported(n);
}

void ComponentObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"TAG") {
        tag_ = v.toInt();
        return;
    }
    unsupported(n);
}

Variant ComponentObject::callMethod(const QString& n, TfsCallArgs)
{
    unsupported(n);
}

void ComponentObject::bindEvent(const QString& n, TfsEventKind kind, TfsCustomEvent* bridge)
{
    // A null bridge unbinds the name, and binding a name again replaces its earlier procedure.
    if (bridge)
        events_.insert(n, {bridge, kind});
    else
        events_.remove(n);
}

bool ComponentObject::fire(const QString& n, std::vector<Variant>& args)
{
    auto it = events_.constFind(n);
    if (it == events_.constEnd())
        return false;
    // The binding is copied before firing, so a procedure that rebinds or unbinds its own event
    // does not affect the call in progress.
    const Binding b = it.value();
    ++g_firing;
    // The destructor lowers g_firing on every exit, including when fsFireEvent throws.
    struct Leave {
        ~Leave() { --g_firing; }
    } leave;
    // false means no procedure is bound, so callers keep their default values in args.
    return fsFireEvent(b.bridge, b.kind, args);
}

bool ComponentObject::fireNotify(const QString& n)
{
    if (!events_.contains(n))
        return false;
    // Notify events take just one argument, the sender. The contains check avoids building it when
    // nothing is bound.
    std::vector<Variant> args{Variant(static_cast<TObject*>(this))};
    return fire(n, args);
}

// --- control ---

ControlObject::ControlObject(const QString& className, TComponent* owner, QWidget* widget)
    : ComponentObject(className, owner), widget_(widget), font_([this] {
          auto* f = new FontObject;
          if (widget_)
              f->font = widget_->font();
          f->changed = [this] { applyFont(); };
          return f;
      })
{
    // ControlObject::of reads this pointer back; the destructor clears it.
    widget->setProperty("ormivexObject", QVariant::fromValue<void*>(this));
    auto* relay = new Relay(this, widget);
    widget->installEventFilter(relay);
    // Scroll areas receive mouse input on their viewport, so the relay watches it too. Because
    // filterEvent compares watched with the widget, viewport events count only in the mouse cases.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(relay);

    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        QObject::connect(b, &QAbstractButton::clicked, widget, [this] {
            // The form's modal result is set before ONCLICK fires. setModalResult checks it later,
            // so the click procedure can still reset it.
            if (modalResult_ != mrNone)
                if (FormObject* f = parentForm())
                    f->setModalResult(modalResult_);
            fireNotify(QStringLiteral("ONCLICK"));
        });
    if (auto* e = qobject_cast<QLineEdit*>(widget))
        QObject::connect(e, &QLineEdit::textChanged, widget, [this] { fireNotify(QStringLiteral("ONCHANGE")); });
    if (auto* m = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(m, &QPlainTextEdit::textChanged, widget, [this] { fireNotify(QStringLiteral("ONCHANGE")); });
    // List clicks come from item signals, which is why filterEvent leaves list widgets out of its
    // own click and double-click handling.
    if (auto* l = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(l, &QListWidget::itemClicked, widget, [this] { fireNotify(QStringLiteral("ONCLICK")); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, widget,
                         [this] { fireNotify(QStringLiteral("ONDBLCLICK")); });
    }
    if (auto* c = qobject_cast<QComboBox*>(widget)) {
        // activated fires only for a user's choice and textEdited only for typing, so changes made
        // by a script fire no ONCHANGE here.
        QObject::connect(c, &QComboBox::activated, widget, [this] { fireNotify(QStringLiteral("ONCHANGE")); });
        if (c->lineEdit())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, widget,
                             [this] { fireNotify(QStringLiteral("ONCHANGE")); });
    }
    if (auto* s = qobject_cast<QSlider*>(widget))
        QObject::connect(s, &QSlider::valueChanged, widget, [this] { fireNotify(QStringLiteral("ONCHANGE")); });
    // The buffer is reallocated, transparent, whenever the widget's size changes. OnPaint then
    // draws into it, and the widget shows it.
    if (auto* i = dynamic_cast<ImageWidget*>(widget); i && className_ == u"TPaintBox") {
        Attached* a = attachedOf(widget, "buffer");
        i->beforePaint = [this, i, a] {
            if (a->buffer.size() != i->size()) {
                a->buffer = QImage(i->size(), QImage::Format_ARGB32);
                a->buffer.fill(Qt::transparent);
            }
            fireNotify(QStringLiteral("ONPAINT"));
        };
        i->image = [a] { return &a->buffer; };
    }
}

ControlObject::~ControlObject()
{
    QWidget* w = widget_;
    if (!w)
        return;
    // Everything that leads from the widget back to this object is cut before the widget goes: the
    // property, the relays' pointers, the widget's own signal connections, its filters and the
    // image callbacks.
    w->setProperty("ormivexObject", QVariant());
    for (QObject* child : w->children())
        if (auto* r = dynamic_cast<Relay*>(child))
            r->control_ = nullptr;
    w->disconnect();
    const auto relays = w->findChildren<Relay*>();
    for (Relay* r : relays) {
        w->removeEventFilter(r);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            area->viewport()->removeEventFilter(r);
    }
    if (auto* i = dynamic_cast<ImageWidget*>(w)) {
        i->beforePaint = nullptr;
        i->image = nullptr;
    }
    // Clearing form_ makes closeEvent, reject and paintEvent of a window that is still alive do
    // nothing.
    if (auto* f = dynamic_cast<FormWidget*>(w))
        f->form_ = nullptr;
    // Freed from its own event procedure: the widget goes once the event is over.
    if (g_firing > 0) {
        // Hiding it now makes it disappear at once, while the deletion waits for the event loop.
        w->hide();
        w->deleteLater();
    } else {
        delete w;
    }
}

ControlObject* ControlObject::of(const QObject* widget)
{
    // A null widget, or one without the property, gives null.
    return widget ? static_cast<ControlObject*>(widget->property("ormivexObject").value<void*>()) : nullptr;
}

QWidget* ControlObject::widget() const
{
    // Reached when the widget was deleted by other means, for example with its parent.
    if (!widget_)
        throw ScriptError(QStringLiteral("Access violation: the control's window has been destroyed"),
                          QStringLiteral("EAccessViolation"));
    return widget_;
}

FormObject* ControlObject::parentForm() const
{
    // Walks up to the nearest form window. Its form_ may already be null.
    for (QWidget* w = widget_; w; w = w->parentWidget())
        if (auto* f = dynamic_cast<FormWidget*>(w))
            return f->form_;
    return nullptr;
}

void ControlObject::setCaption(const QString& text)
{
    QWidget* w = widget();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        // Labels resize to their text unless AUTOSIZE was set false or a resize through
        // WIDTH/HEIGHT cleared the flag. A label that never had the property counts as auto-sized.
        if (l->property("ormivexAutoSize").toBool() || !l->property("ormivexAutoSize").isValid())
            l->adjustSize();
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* p = dynamic_cast<PanelWidget*>(w)) {
        p->caption = text;
        p->update();
    } else if (w->isWindow() || dynamic_cast<FormWidget*>(w))
        w->setWindowTitle(text);
    else
        unsupported(QStringLiteral("CAPTION"));
}

QString ControlObject::caption() const
{
    QWidget* w = widget();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* p = dynamic_cast<PanelWidget*>(w))
        return p->caption;
    return w->windowTitle();
}

void ControlObject::applyFont()
{
    QWidget* w = widget();
    w->setFont(font_->font);
    QPalette p = w->palette();
    // clWindowText and clDefault keep the palette's own text colours. Any other colour is set on
    // all three text roles, so labels, editors and buttons use it.
    if (font_->color != clWindowText && font_->color != clDefault) {
        p.setColor(QPalette::WindowText, toQColor(font_->color));
        p.setColor(QPalette::Text, toQColor(font_->color));
        p.setColor(QPalette::ButtonText, toQColor(font_->color));
    }
    w->setPalette(p);
}

void ControlObject::applyColor()
{
    QWidget* w = widget();
    QPalette p = w->palette();
    const QColor c = toQColor(color_);
    // A colour that toQColor cannot map to a valid QColor leaves the palette as it is.
    if (c.isValid()) {
        p.setColor(w->backgroundRole(), c);
        // Editors and lists paint their content from Base, not from the background role.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w))
            p.setColor(QPalette::Base, c);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// Children are placed by alignment group in the order top, bottom, left, right, client, each
// taking a strip from a shrinking rectangle. Within a group, child order decides. Example:
// contents 200x100, a top child 20 high gets (0,0,200,20), a bottom child 10 high gets y 90, and a
// client child gets (0,20,200,70).
void ControlObject::arrangeChildren()
{
    QWidget* w = widget_;
    if (!w)
        return;
    QRect free = w->contentsRect();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        free.setTop(free.top() + g->fontMetrics().height());
    std::vector<ControlObject*> byAlign[6];
    for (QObject* child : w->children())
        if (auto* c = ControlObject::of(child); c && c->align_ != alNone && c->widget_ && !c->widget_->isHidden())
            byAlign[c->align_].push_back(c);
    for (ControlObject* c : byAlign[alTop]) {
        c->widget_->setGeometry(free.left(), free.top(), free.width(), c->widget_->height());
        free.setTop(free.top() + c->widget_->height());
    }
    for (ControlObject* c : byAlign[alBottom]) {
        c->widget_->setGeometry(free.left(), free.bottom() + 1 - c->widget_->height(), free.width(),
                                c->widget_->height());
        free.setBottom(free.bottom() - c->widget_->height());
    }
    for (ControlObject* c : byAlign[alLeft]) {
        c->widget_->setGeometry(free.left(), free.top(), c->widget_->width(), free.height());
        free.setLeft(free.left() + c->widget_->width());
    }
    for (ControlObject* c : byAlign[alRight]) {
        c->widget_->setGeometry(free.right() + 1 - c->widget_->width(), free.top(), c->widget_->width(), free.height());
        free.setRight(free.right() - c->widget_->width());
    }
    for (ControlObject* c : byAlign[alClient])
        c->widget_->setGeometry(free);
}

void ControlObject::keepAnchors(const QSize& before, const QSize& now)
{
    // Runs only on a real size change. Example: when the parent grows by 40 in width, a child
    // anchored left and right widens by 40, one anchored right only moves 40, and one with neither
    // moves 20.
    if (!before.isValid() || before == now)
        return;
    const int dx = now.width() - before.width(), dy = now.height() - before.height();
    constexpr int akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;
    for (QObject* child : widget_->children()) {
        ControlObject* c = ControlObject::of(child);
        // Aligned children are placed by arrangeChildren, and the parent itself is skipped.
        if (!c || c->align_ != alNone || !c->widget_ || c->widget_.data() == widget_.data())
            continue;
        const int a = c->anchors_;
        // Left plus top, the usual pair, keeps a child where it is.
        if (a == (akLeft | akTop))
            continue;
        QRect g = c->widget_->geometry();
        // Anchored at both sides: stretches; at the far side only: moves; at neither: stays centred.
        if ((a & akLeft) && (a & akRight))
            g.setWidth(std::max(0, g.width() + dx));
        else if (a & akRight)
            g.moveLeft(g.left() + dx);
        else if (!(a & akLeft))
            g.moveLeft(g.left() + dx / 2);
        if ((a & akTop) && (a & akBottom))
            g.setHeight(std::max(0, g.height() + dy));
        else if (a & akBottom)
            g.moveTop(g.top() + dy);
        else if (!(a & akTop))
            g.moveTop(g.top() + dy / 2);
        c->widget_->setGeometry(g);
    }
}

void ControlObject::applyTabOrder()
{
    // The siblings in TabOrder (then creation) order make the focus chain.
    QWidget* parent = widget_ ? widget_->parentWidget() : nullptr;
    if (!parent)
        return;
    std::vector<std::pair<int, QWidget*>> order;
    int n = 0;
    for (QObject* child : parent->children())
        if (ControlObject* c = ControlObject::of(child); c && c->widget_ && c->widget_.data() != parent) {
            const QVariant t = c->widget_->property("ormivexTabOrder");
            // Children with no TabOrder get 1000000 + n, so they follow every child that has one,
            // in creation order. stable_sort keeps ties in child order, and the chain is set pair
            // by pair.
            order.push_back({t.isValid() ? t.toInt() : 1000000 + n, c->widget_});
            ++n;
        }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

bool ControlObject::filterEvent(QObject* watched, QEvent* event)
{
    QWidget* w = widget_;
    if (!w)
        return false;
    const bool self = watched == w;
    const ObjectRef alive(this); // an event procedure may free this control
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The global position is mapped to the control, so events from a viewport give coordinates
        // relative to the control, not to the viewport.
        const QPoint pos = w->mapFromGlobal(me->globalPosition().toPoint());
        const Variant sender(static_cast<TObject*>(this));
        // Right is 1, middle is 2, and left or any other button is 0.
        const int button = me->button() == Qt::RightButton ? 1 : me->button() == Qt::MiddleButton ? 2 : 0;
        if (event->type() == QEvent::MouseMove) {
            std::vector<Variant> a{sender, Variant(shiftState(me->modifiers(), me->buttons())), Variant(pos.x()),
                                   Variant(pos.y())};
            fire(QStringLiteral("ONMOUSEMOVE"), a);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // List widgets already fire ONDBLCLICK from itemDoubleClicked.
            if (!qobject_cast<QListWidget*>(w))
                fireNotify(QStringLiteral("ONDBLCLICK"));
        } else {
            const bool down = event->type() == QEvent::MouseButtonPress;
            Qt::MouseButtons buttons = me->buttons();
            // On release, buttons() no longer has the released button. It is added back, so
            // OnMouseUp's shift state still shows it.
            if (!down)
                buttons |= me->button();
            std::vector<Variant> a{sender, Variant(button), Variant(shiftState(me->modifiers(), buttons)),
                                   Variant(pos.x()), Variant(pos.y())};
            fire(down ? QStringLiteral("ONMOUSEDOWN") : QStringLiteral("ONMOUSEUP"), a);
            // If the procedure freed this control, nothing more may touch it.
            if (!alive.get())
                return false;
            // Controls without a click signal of their own click on release inside them.
            if (!down && me->button() == Qt::LeftButton && !qobject_cast<QAbstractButton*>(w)
                && !qobject_cast<QListWidget*>(w) && w->rect().contains(pos))
                fireNotify(QStringLiteral("ONCLICK"));
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only the control's own key events are handled. forwardingKey_ skips the replacement
        // event sent below, so it is not handled twice.
        if (!self || forwardingKey_)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // A key a child ignored comes up to the form again: the form saw it already (KeyPreview) or it
        // is not the form's key.
        if (dynamic_cast<FormWidget*>(w) && w->focusWidget() && w->focusWidget() != w)
            return false;
        // With KeyPreview the form's procedures see the key first, then the control's.
        std::vector<ControlObject*> targets;
        FormObject* form = parentForm();
        // With KEYPREVIEW true, the form's procedure runs first and passes its possibly changed
        // key on to the control's.
        if (form && form != this && form->getProperty(QStringLiteral("KEYPREVIEW")).toBool())
            targets.push_back(form);
        targets.push_back(this);
        const bool down = event->type() == QEvent::KeyPress;
        const int shift = shiftState(ke->modifiers());
        int vk = virtualKey(ke->key(), ke->modifiers());
        for (ControlObject* t : targets) {
            const ObjectRef target(t);
            std::vector<Variant> a{Variant(static_cast<TObject*>(t)), Variant(vk), Variant(shift)};
            if (t->fire(down ? QStringLiteral("ONKEYDOWN") : QStringLiteral("ONKEYUP"), a))
                vk = a[1].toInt();
            if (vk == 0)
                return true;
            // Stops if the control or the current target was freed by the procedure.
            if (!alive.get() || !target.get())
                return false;
        }
        const QString text = ke->text();
        // OnKeyPress fires only for printable characters, Enter, Esc and Backspace, and only with
        // the first character of the text.
        if (down && !text.isEmpty()
            && (text[0].isPrint() || text[0] == u'\r' || text[0] == u'\x1b' || text[0] == u'\b')) {
            QString key = text.left(1);
            for (ControlObject* t : targets) {
                const ObjectRef target(t);
                std::vector<Variant> k{Variant(static_cast<TObject*>(t)), Variant(key)};
                if (t->fire(QStringLiteral("ONKEYPRESS"), k))
                    key = k[1].toText().left(1);
                // An empty key or #0 swallows the keystroke.
                if (key.isEmpty() || key[0] == QChar(0))
                    return true;
                if (!alive.get() || !target.get())
                    return false;
            }
            if (key != text.left(1)) {
                // A procedure changed the character: the control receives the new one instead.
                QKeyEvent replaced(QEvent::KeyPress, 0, ke->modifiers(), key);
                forwardingKey_ = true;
                QCoreApplication::sendEvent(w, &replaced);
                forwardingKey_ = false;
                return true;
            }
        }
        return false;
    }
    case QEvent::FocusIn:
        if (self)
            fireNotify(QStringLiteral("ONENTER"));
        return false;
    case QEvent::FocusOut:
        if (self)
            fireNotify(QStringLiteral("ONEXIT"));
        return false;
    case QEvent::Resize:
        if (self) {
            // Anchors first, then alignment, then OnResize, so the procedure sees the final
            // layout.
            keepAnchors(static_cast<QResizeEvent*>(event)->oldSize(), w->size());
            arrangeChildren();
            fireNotify(QStringLiteral("ONRESIZE"));
        }
        return false;
    default: return false;
    }
}

Variant ControlObject::getProperty(const QString& n)
{
    // Every read starts here, so reading any property of a deleted widget raises the access
    // violation.
    QWidget* w = widget();
    if (n == u"LEFT")
        return Variant(w->x());
    if (n == u"TOP")
        return Variant(w->y());
    // CLIENTWIDTH and CLIENTHEIGHT give the same values as WIDTH and HEIGHT.
    if (n == u"WIDTH" || n == u"CLIENTWIDTH")
        return Variant(w->width());
    if (n == u"HEIGHT" || n == u"CLIENTHEIGHT")
        return Variant(w->height());
    if (n == u"VISIBLE")
        return Variant(w->isWindow() ? w->isVisible() : visible_);
    if (n == u"ENABLED")
        return Variant(w->isEnabled());
    if (n == u"HINT")
        return Variant(w->toolTip());
    if (n == u"SHOWHINT")
        return Variant(w->property("ormivexShowHint").toBool());
    if (n == u"FONT")
        return Variant(static_cast<TObject*>(font_.get()));
    if (n == u"COLOR")
        return Variant(color_ == clDefault ? fromQColor(w->palette().color(w->backgroundRole())) : color_);
    if (n == u"ALIGN")
        return Variant(align_);
    if (n == u"ANCHORS")
        return Variant(anchors_);
    if (n == u"PARENT")
        return objectOrNil(ControlObject::of(w->parentWidget()));
    if (n == u"TABSTOP")
        return Variant(bool(w->focusPolicy() & Qt::TabFocus));
    if (n == u"CURSOR")
        return Variant(w->property("ormivexCursor").toInt());
    if (n == u"CAPTION")
        return Variant(caption());
    if (n == u"TEXT") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->text());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            QString t = m->toPlainText();
            // Memo lines are returned joined with "\r\n"; the TEXT setter turns "\r\n" back into
            // "\n".
            t.replace(u'\n', QStringLiteral("\r\n"));
            return Variant(t);
        }
        if (auto* c = qobject_cast<QComboBox*>(w))
            return Variant(c->currentText());
        return Variant(caption());
    }
    if (n == u"CHECKED" || n == u"DOWN") {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return Variant(b->isChecked());
    }
    if (n == u"STATE") {
        if (auto* c = qobject_cast<QCheckBox*>(w))
            return Variant(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
    }
    if (n == u"ALLOWGRAYED") {
        if (auto* c = qobject_cast<QCheckBox*>(w))
            return Variant(c->isTristate());
    }
    if (n == u"ITEMS" || n == u"LINES" || n == u"TABS") {
        if (qobject_cast<QListWidget*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
            // ITEMS, LINES and TABS all give the same list object. It is made on first read and
            // again whenever the holder's get() gives null.
            Attached* a = attachedOf(w, "items");
            if (!a->ref.get()) {
                auto* list = new WidgetStrings(w);
                list->checkable = className_ == u"TCheckListBox";
                a->ref = ObjectRef(list);
            }
            auto* list = static_cast<WidgetStrings*>(a->ref.get());
            return Variant(static_cast<TObject*>(list));
        }
    }
    if (n == u"ITEMINDEX") {
        if (auto* l = qobject_cast<QListWidget*>(w))
            return Variant(l->currentRow());
        if (auto* c = qobject_cast<QComboBox*>(w))
            return Variant(c->currentIndex());
    }
    if (n == u"SELCOUNT") {
        if (auto* l = qobject_cast<QListWidget*>(w))
            return Variant(int(l->selectedItems().size()));
    }
    if (n == u"MULTISELECT") {
        if (auto* l = qobject_cast<QListWidget*>(w))
            return Variant(l->selectionMode() == QAbstractItemView::ExtendedSelection);
    }
    if (n == u"DROPPEDDOWN") {
        if (auto* c = qobject_cast<QComboBox*>(w))
            return Variant(c->view() && c->view()->isVisible());
    }
    if (n == u"STYLE") {
        if (auto* c = qobject_cast<QComboBox*>(w))
            return Variant(c->isEditable() ? 0 : 2);
    }
    if (n == u"READONLY") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->isReadOnly());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return Variant(m->isReadOnly());
    }
    if (n == u"MAXLENGTH") {
        // The line edit's default limit of 32767 reads as 0, meaning no limit. Other widgets give
        // the value the setter stored.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->maxLength() == 32767 ? 0 : e->maxLength());
        return Variant(w->property("ormivexMaxLength").toInt());
    }
    if (n == u"PASSWORDCHAR") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->echoMode() == QLineEdit::Password ? QStringLiteral("*") : QString(QChar(0)));
    }
    if (n == u"SELTEXT") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->selectedText());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return Variant(m->textCursor().selectedText());
    }
    if (n == u"SELSTART") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
    }
    if (n == u"SELLENGTH") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return Variant(int(e->selectedText().size()));
    }
    if (n == u"WORDWRAP") {
        if (auto* l = qobject_cast<QLabel*>(w))
            return Variant(l->wordWrap());
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return Variant(m->lineWrapMode() != QPlainTextEdit::NoWrap);
    }
    if (n == u"MODALRESULT")
        return Variant(modalResult_);
    if (n == u"DEFAULT") {
        if (auto* b = qobject_cast<QPushButton*>(w))
            return Variant(b->isDefault());
    }
    if (n == u"CANCEL")
        return Variant(w->property("ormivexCancel").toBool());
    if (n == u"POSITION") {
        if (auto* p = qobject_cast<QProgressBar*>(w))
            return Variant(p->value());
        if (auto* s = qobject_cast<QSlider*>(w))
            return Variant(s->value());
    }
    if (n == u"MIN" || n == u"MAX") {
        if (auto* p = qobject_cast<QProgressBar*>(w))
            return Variant(n == u"MIN" ? p->minimum() : p->maximum());
        if (auto* s = qobject_cast<QSlider*>(w))
            return Variant(n == u"MIN" ? s->minimum() : s->maximum());
    }
    if (n == u"FLAT") {
        if (auto* t = qobject_cast<QToolButton*>(w))
            return Variant(t->autoRaise());
    }
    if (auto* i = dynamic_cast<ImageWidget*>(w)) {
        if (n == u"STRETCH")
            return Variant(i->stretch);
        if (n == u"CENTER")
            return Variant(i->center);
        if (n == u"PICTURE" || n == u"CANVAS") {
            // The paint box canvas draws into the shared buffer. Its target resizes the buffer to
            // the widget and gives null once the widget is gone; changed repaints the widget.
            if (className_ == u"TPaintBox" && n == u"CANVAS") {
                Attached* a = attachedOf(w, "canvas");
                if (!a->ref.get()) {
                    auto* canvas = new CanvasObject;
                    Attached* buffer = attachedOf(w, "buffer");
                    QPointer<QWidget> guard(w);
                    canvas->target = [guard, buffer]() -> QImage* {
                        if (!guard)
                            return nullptr;
                        if (buffer->buffer.size() != guard->size()) {
                            buffer->buffer = QImage(guard->size(), QImage::Format_ARGB32);
                            buffer->buffer.fill(Qt::transparent);
                        }
                        return &buffer->buffer;
                    };
                    canvas->changed = [guard] {
                        if (guard)
                            guard->update();
                    };
                    a->ref = ObjectRef(canvas);
                }
                return Variant(a->ref.get());
            }
            // The picture is made on first read, and the widget's image callback is then switched
            // to show the picture's bitmap. On a paint box, this also changes what the widget
            // displays.
            Attached* a = attachedOf(w, "picture");
            if (!a->ref.get()) {
                auto* made = new PictureObject;
                QPointer<QWidget> guard(w);
                made->changed = [guard] {
                    if (guard)
                        guard->update();
                };
                a->ref = ObjectRef(made);
                i->image = [a]() -> const QImage* {
                    auto* p = static_cast<PictureObject*>(a->ref.get());
                    return p ? &p->bitmap->image : nullptr;
                };
            }
            auto* picture = static_cast<PictureObject*>(a->ref.get());
            if (n == u"PICTURE")
                return Variant(static_cast<TObject*>(picture));
            // An image's canvas draws on its picture, made as large as the image when empty.
            GraphicObject* bmp = picture->bitmap.get();
            // An empty bitmap is first sized to the widget, so its canvas has a surface to draw
            // on.
            if (bmp->image.isNull()) {
                bmp->setProperty(QStringLiteral("WIDTH"), Variant(w->width()));
                bmp->setProperty(QStringLiteral("HEIGHT"), Variant(w->height()));
            }
            return bmp->getProperty(QStringLiteral("CANVAS"));
        }
    }
    if (n == u"TABORDER")
        return Variant(w->property("ormivexTabOrder").toInt());
    if (n == u"TAG")
        return ComponentObject::getProperty(n);
    // A property that changes nothing on this control keeps the value a script gave it.
    if (auto it = extras_.constFind(n); it != extras_.constEnd())
        return it.value();
    // Unset, AUTOSIZE reads true; any other unknown name reads 0.
    if (n == u"AUTOSIZE")
        return Variant(true);
    return Variant(0);
}

void ControlObject::setProperty(const QString& n, const Variant& v)
{
    QWidget* w = widget();
    // OnCanResize may change the size or refuse it through the fourth argument. Negative sizes
    // become 0. An explicit size turns off a label's auto-size, and an aligned child makes its
    // parent rearrange.
    auto resizeTo = [&](int width, int height) {
        std::vector<Variant> a{Variant(static_cast<TObject*>(this)), Variant(width), Variant(height), Variant(true)};
        if (fire(QStringLiteral("ONCANRESIZE"), a)) {
            if (!a[3].toBool())
                return;
            width = a[1].toInt();
            height = a[2].toInt();
        }
        w->resize(std::max(0, width), std::max(0, height));
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setProperty("ormivexAutoSize", false);
        if (ControlObject* parent = ControlObject::of(w->parentWidget()); parent && align_ != alNone)
            parent->arrangeChildren();
    };
    if (n == u"LEFT")
        w->move(v.toInt(), w->y());
    else if (n == u"TOP")
        w->move(w->x(), v.toInt());
    else if (n == u"WIDTH" || n == u"CLIENTWIDTH")
        resizeTo(v.toInt(), w->height());
    else if (n == u"HEIGHT" || n == u"CLIENTHEIGHT")
        resizeTo(w->width(), v.toInt());
    else if (n == u"VISIBLE") {
        visible_ = v.toBool();
        if (w->isWindow() && !dynamic_cast<FormWidget*>(w))
            return; // a control without a parent has no window to show
        w->setVisible(visible_);
        if (ControlObject* parent = ControlObject::of(w->parentWidget()); parent && align_ != alNone)
            parent->arrangeChildren();
    } else if (n == u"ENABLED")
        w->setEnabled(v.toBool());
    else if (n == u"HINT")
        w->setToolTip(v.toText());
    else if (n == u"SHOWHINT")
        w->setProperty("ormivexShowHint", v.toBool());
    else if (n == u"FONT") {
        if (auto* f = dynamic_cast<FontObject*>(v.toObject())) {
            font_->font = f->font;
            font_->color = f->color;
            applyFont();
        }
    } else if (n == u"COLOR") {
        color_ = v.toInt();
        applyColor();
    } else if (n == u"ALIGN") {
        // Clamped so it always indexes arrangeChildren's groups.
        align_ = std::clamp(v.toInt(), 0, 5);
        if (ControlObject* parent = ControlObject::of(w->parentWidget()))
            parent->arrangeChildren();
    } else if (n == u"ANCHORS")
        anchors_ = v.toInt();
    else if (n == u"PARENT") {
        TObject* o = v.toObject();
        auto* parent = dynamic_cast<ControlObject*>(o);
        // nil is allowed; an object that is not a control is an invalid cast.
        if (o && !parent)
            throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        // A form stays a window of its own: no parent is what it has already.
        if (dynamic_cast<FormObject*>(this)) {
            if (!parent)
                return;
            throw ScriptError(QStringLiteral("A form cannot have a parent"), QStringLiteral("EInvalidOperation"));
        }
        const QPoint at = w->pos();
        ControlObject* before = ControlObject::of(w->parentWidget());
        if (parent) {
            // Walks up from the new parent; finding this widget on the way would make a cycle.
            for (QWidget* p = parent->widget(); p; p = p->parentWidget())
                if (p == w)
                    throw ScriptError(QStringLiteral("Control cannot have itself as parent"),
                                      QStringLiteral("EInvalidOperation"));
            // adoptChild gets the first chance. Otherwise the widget is reparented plainly, and
            // its position and visible flag are restored, because setParent hides a widget.
            if (!parent->adoptChild(this)) {
                w->setParent(parent->widget());
                w->move(at);
                w->setVisible(visible_);
            }
            parent->arrangeChildren();
            parent->childrenChanged();
        } else {
            // Hidden before unparenting, so it does not appear as a top-level window of its own.
            w->hide();
            w->setParent(nullptr);
        }
        // The old parent learns that it lost a child; the new parent was told above.
        if (before && before != parent)
            before->childrenChanged();
    } else if (n == u"TABSTOP")
        w->setFocusPolicy(v.toBool() ? Qt::StrongFocus : Qt::ClickFocus);
    else if (n == u"CURSOR") {
        w->setProperty("ormivexCursor", v.toInt());
        static const QHash<int, Qt::CursorShape> shapes{
            {-2, Qt::ArrowCursor},      {-3, Qt::CrossCursor},         {-4, Qt::IBeamCursor},
            {-6, Qt::SizeBDiagCursor},  {-7, Qt::SizeVerCursor},       {-8, Qt::SizeFDiagCursor},
            {-9, Qt::SizeHorCursor},    {-10, Qt::UpArrowCursor},      {-11, Qt::WaitCursor},
            {-13, Qt::ForbiddenCursor}, {-14, Qt::SplitHCursor},       {-15, Qt::SplitVCursor},
            {-17, Qt::WaitCursor},      {-18, Qt::ForbiddenCursor},    {-19, Qt::BusyCursor},
            {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
            {-1, Qt::BlankCursor}};
        // Codes not in the table, 0 among them, go back to the widget's default cursor.
        if (auto it = shapes.find(v.toInt()); it != shapes.end())
            w->setCursor(it.value());
        else
            w->unsetCursor();
    } else if (n == u"CAPTION")
        setCaption(v.toText());
    else if (n == u"TEXT") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(v.toText());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            QString t = v.toText();
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m->setPlainText(t);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // An editable combo takes any text. A fixed one selects only an item matching without
            // regard to case and ignores any other text.
            const int i = c->findText(v.toText(), Qt::MatchFixedString);
            if (c->isEditable())
                c->setEditText(v.toText());
            else if (i >= 0)
                c->setCurrentIndex(i);
        } else
            setCaption(v.toText());
    } else if ((n == u"CHECKED" || n == u"DOWN") && qobject_cast<QAbstractButton*>(w)) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        const bool was = b->isChecked();
        // A button that is not checkable is made checkable, so the state sticks.
        if (!b->isCheckable())
            b->setCheckable(true);
        b->setChecked(v.toBool());
        // Setting Checked clicks a check box or radio button, as a user would.
        if (was != b->isChecked() && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
            fireNotify(QStringLiteral("ONCLICK"));
    } else if (n == u"STATE" && qobject_cast<QCheckBox*>(w)) {
        const int s = v.toInt();
        qobject_cast<QCheckBox*>(w)->setCheckState(s == 1   ? Qt::Checked
                                                   : s == 2 ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
    } else if (n == u"ALLOWGRAYED" && qobject_cast<QCheckBox*>(w))
        qobject_cast<QCheckBox*>(w)->setTristate(v.toBool());
    else if (n == u"ITEMS" || n == u"LINES" || n == u"TABS") {
        auto* target = dynamic_cast<TStrings*>(getProperty(n).toObject());
        auto* source = dynamic_cast<TStrings*>(v.toObject());
        if (!target || !source)
            throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
        // Copies the source's strings into the widget's own list; the script cannot swap the
        // object itself.
        target->assign(*source);
    } else if (n == u"ITEMINDEX") {
        const int i = v.toInt();
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            // -1 is allowed and clears the selection; any other index outside the list raises the
            // list index error.
            if (i < -1 || i >= l->count())
                throw listIndexError(i);
            l->setCurrentRow(i);
            if (i < 0)
                l->clearSelection();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (i < -1 || i >= c->count())
                throw listIndexError(i);
            c->setCurrentIndex(i);
        } else
            unsupported(n);
    } else if (n == u"MULTISELECT" && qobject_cast<QListWidget*>(w))
        qobject_cast<QListWidget*>(w)->setSelectionMode(v.toBool() ? QAbstractItemView::ExtendedSelection
                                                                   : QAbstractItemView::SingleSelection);
    else if (n == u"SORTED" && (qobject_cast<QListWidget*>(w) || qobject_cast<QComboBox*>(w))) {
        auto* list = dynamic_cast<WidgetStrings*>(getProperty(QStringLiteral("ITEMS")).toObject());
        list->sorted = v.toBool();
        // Existing items are sorted once, case-insensitively, and added again through insertItem
        // with no object. Later additions go in sorted order through addObject.
        if (list->sorted) {
            QStringList items = list->toStringList();
            std::stable_sort(items.begin(), items.end(),
                             [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            list->clear();
            for (const QString& s : items)
                list->insertItem(list->count(), s, nullptr);
        }
    } else if (n == u"DROPPEDDOWN" && qobject_cast<QComboBox*>(w)) {
        if (v.toBool())
            qobject_cast<QComboBox*>(w)->showPopup();
        else
            qobject_cast<QComboBox*>(w)->hidePopup();
    } else if (n == u"STYLE" && qobject_cast<QComboBox*>(w))
        qobject_cast<QComboBox*>(w)->setEditable(v.toInt() == 0 || v.toInt() == 1);
    else if (n == u"READONLY" && qobject_cast<QLineEdit*>(w))
        qobject_cast<QLineEdit*>(w)->setReadOnly(v.toBool());
    else if (n == u"READONLY" && qobject_cast<QPlainTextEdit*>(w))
        qobject_cast<QPlainTextEdit*>(w)->setReadOnly(v.toBool());
    else if (n == u"MAXLENGTH") {
        // 0, or a negative value, means no limit and becomes 32767. The value is also stored on
        // the widget, so reading it back works on other widget types.
        const int m = std::max(0, v.toInt());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(m == 0 ? 32767 : m);
        else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->setMaxLength(m == 0 ? 32767 : m);
        w->setProperty("ormivexMaxLength", m);
    } else if (n == u"PASSWORDCHAR" && qobject_cast<QLineEdit*>(w)) {
        const QString c = v.toText();
        // Only whether the character is empty or #0 matters; any other character gives password
        // echo.
        qobject_cast<QLineEdit*>(w)->setEchoMode(c.isEmpty() || c[0] == QChar(0) ? QLineEdit::Normal
                                                                                 : QLineEdit::Password);
    } else if (n == u"SELTEXT" && qobject_cast<QLineEdit*>(w))
        qobject_cast<QLineEdit*>(w)->insert(v.toText());
    else if (n == u"SELTEXT" && qobject_cast<QPlainTextEdit*>(w))
        qobject_cast<QPlainTextEdit*>(w)->insertPlainText(v.toText());
    else if (n == u"SELSTART" && qobject_cast<QLineEdit*>(w))
        qobject_cast<QLineEdit*>(w)->setCursorPosition(v.toInt());
    else if (n == u"SELLENGTH" && qobject_cast<QLineEdit*>(w)) {
        auto* e = qobject_cast<QLineEdit*>(w);
        // The selection runs from the current cursor position.
        e->setSelection(e->cursorPosition(), v.toInt());
    } else if (n == u"WORDWRAP" && qobject_cast<QLabel*>(w))
        qobject_cast<QLabel*>(w)->setWordWrap(v.toBool());
    else if (n == u"WORDWRAP" && qobject_cast<QPlainTextEdit*>(w))
        qobject_cast<QPlainTextEdit*>(w)->setLineWrapMode(v.toBool() ? QPlainTextEdit::WidgetWidth
                                                                     : QPlainTextEdit::NoWrap);
    else if (n == u"AUTOSIZE" && qobject_cast<QLabel*>(w)) {
        w->setProperty("ormivexAutoSize", v.toBool());
        if (v.toBool())
            w->adjustSize();
    } else if (n == u"ALIGNMENT" && qobject_cast<QLabel*>(w)) {
        const int a = v.toInt();
        // 1 is right, 2 is centred, and any other value is left.
        qobject_cast<QLabel*>(w)->setAlignment(a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    } else if (n == u"ALIGNMENT" && dynamic_cast<PanelWidget*>(w)) {
        dynamic_cast<PanelWidget*>(w)->alignment = v.toInt();
        w->update();
    } else if (n == u"MODALRESULT")
        modalResult_ = v.toInt();
    else if (n == u"DEFAULT" && qobject_cast<QPushButton*>(w))
        qobject_cast<QPushButton*>(w)->setDefault(v.toBool());
    else if (n == u"CANCEL")
        w->setProperty("ormivexCancel", v.toBool());
    else if (n == u"POSITION" && qobject_cast<QProgressBar*>(w))
        qobject_cast<QProgressBar*>(w)->setValue(v.toInt());
    else if (n == u"POSITION" && qobject_cast<QSlider*>(w))
        qobject_cast<QSlider*>(w)->setValue(v.toInt());
    else if ((n == u"MIN" || n == u"MAX") && qobject_cast<QProgressBar*>(w)) {
        auto* p = qobject_cast<QProgressBar*>(w);
        n == u"MIN" ? p->setMinimum(v.toInt()) : p->setMaximum(v.toInt());
    } else if ((n == u"MIN" || n == u"MAX") && qobject_cast<QSlider*>(w)) {
        auto* s = qobject_cast<QSlider*>(w);
        n == u"MIN" ? s->setMinimum(v.toInt()) : s->setMaximum(v.toInt());
    } else if (n == u"FLAT" && qobject_cast<QToolButton*>(w))
        qobject_cast<QToolButton*>(w)->setAutoRaise(v.toBool());
    else if (n == u"GROUPINDEX" && qobject_cast<QToolButton*>(w)) {
        // A nonzero group makes the tool button checkable. The value is kept so that reading it
        // gives it back.
        qobject_cast<QToolButton*>(w)->setCheckable(v.toInt() != 0);
        extras_.insert(n, v);
    } else if (dynamic_cast<ImageWidget*>(w) && (n == u"STRETCH" || n == u"CENTER")) {
        auto* i = dynamic_cast<ImageWidget*>(w);
        (n == u"STRETCH" ? i->stretch : i->center) = v.toBool();
        w->update();
    } else if (dynamic_cast<ImageWidget*>(w) && n == u"PICTURE") {
        auto* picture = dynamic_cast<PictureObject*>(getProperty(n).toObject());
        // Assigned through the GRAPHIC property of the widget's own picture; the getProperty call
        // creates that picture if needed.
        picture->setProperty(QStringLiteral("GRAPHIC"), v);
    } else if (n == u"TABORDER") {
        w->setProperty("ormivexTabOrder", v.toInt());
        applyTabOrder();
    } else if (n == u"LAYOUT" && qobject_cast<QLabel*>(w)) {
        // tlTop, tlCenter, tlBottom
        auto* l = qobject_cast<QLabel*>(w);
        const int layout = v.toInt();
        // Keeps the horizontal alignment bits and replaces only the vertical ones.
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask)
                        | (layout == 1   ? Qt::AlignVCenter
                           : layout == 2 ? Qt::AlignBottom
                                         : Qt::AlignTop));
        extras_.insert(n, v);
    } else if (n == u"TAG")
        ComponentObject::setProperty(n, v);
    else
        // Declared, but with no counterpart in the widget: kept so that reading it gives it back.
        extras_.insert(n, v);
}

Variant ControlObject::callMethod(const QString& n, TfsCallArgs a)
{
    QWidget* w = widget();
    if (n == u"SHOW") {
        // Goes through VISIBLE, so parent rearrangement and the stored flag stay in step.
        setProperty(QStringLiteral("VISIBLE"), Variant(true));
        return Variant();
    }
    if (n == u"HIDE") {
        setProperty(QStringLiteral("VISIBLE"), Variant(false));
        return Variant();
    }
    if (n == u"SETBOUNDS") {
        // Moved directly, then sized through WIDTH and HEIGHT, so OnCanResize may fire twice.
        w->move(a[0].toInt(), a[1].toInt());
        setProperty(QStringLiteral("WIDTH"), a[2]);
        setProperty(QStringLiteral("HEIGHT"), a[3]);
        return Variant();
    }
    if (n == u"SETFOCUS") {
        if (!w->isEnabled() || !w->isVisible())
            throw ScriptError(QStringLiteral("Cannot focus a disabled or invisible window"),
                              QStringLiteral("EInvalidOperation"));
        w->setFocus(Qt::OtherFocusReason);
        return Variant();
    }
    if (n == u"FOCUSED")
        return Variant(w->hasFocus());
    if (n == u"REPAINT" || n == u"INVALIDATE") {
        w->update();
        return Variant();
    }
    if (n == u"BRINGTOFRONT") {
        w->raise();
        return Variant();
    }
    if (n == u"SENDTOBACK") {
        w->lower();
        return Variant();
    }
    if (n == u"CLICK") {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        return Variant();
    }
    if (n == u"CLEAR") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* l = dynamic_cast<TStrings*>(getProperty(QStringLiteral("ITEMS")).toObject()))
            l->clear();
        return Variant();
    }
    if (n == u"SELECTALL") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->selectAll();
        return Variant();
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        // Item methods come as "SELECTED.GET", "CHECKED.SET" and the like, with the index in the
        // first argument and, for setting, the value in the second.
        const int i = a.empty() ? 0 : a[0].toInt();
        if (n.startsWith(u"SELECTED.") || n.startsWith(u"CHECKED.")) {
            if (i < 0 || i >= l->count())
                throw listIndexError(i);
            QListWidgetItem* item = l->item(i);
            const bool checked = n.startsWith(u"CHECKED.");
            if (n.endsWith(u".GET"))
                return Variant(checked ? item->checkState() == Qt::Checked : item->isSelected());
            if (checked)
                item->setCheckState(a[1].toBool() ? Qt::Checked : Qt::Unchecked);
            else
                item->setSelected(a[1].toBool());
            return Variant();
        }
    }
    if (auto* p = qobject_cast<QProgressBar*>(w)) {
        if (n == u"STEPIT" || n == u"STEPBY") {
            // STEPIT uses the STEP value a script stored, at least 1; STEPBY uses its argument.
            // The result is capped at the maximum: 95 plus 10 with a maximum of 100 gives 100.
            const int step = n == u"STEPBY" ? a[0].toInt() : std::max(1, extras_.value(QStringLiteral("STEP")).toInt());
            p->setValue(std::min(p->maximum(), p->value() + step));
            return Variant();
        }
    }
    // Any other name reaches ComponentObject, which reports it as unsupported.
    return ComponentObject::callMethod(n, a);
}

// --- form ---

FormObject::FormObject(const QString& className, TComponent* owner)
    : ControlObject(className, owner, new FormWidget(this)), canvas_([this] {
          // The form canvas draws into canvasImage and repaints the window after each change.
          auto* c = new CanvasObject;
          c->target = [this] { return canvasImage(); };
          c->changed = [this] {
              if (widget_)
                  widget_->update();
          };
          return c;
      })
{
    // A new form has a size of 320x240 and an empty title.
    widget_->resize(320, 240);
    widget_->setWindowTitle(QString());
}

FormObject::~FormObject()
{
    // ONDESTROY fires only while the window exists. endModal makes a running ShowModal return
    // before the form is gone.
    if (widget_) {
        fireNotify(QStringLiteral("ONDESTROY"));
        endModal();
    }
    std::erase(g_modalForms, this);
}

QImage* FormObject::canvasImage()
{
    if (!widget_)
        return nullptr;
    // The image follows the window size and keeps the old drawing at the top left. Growing from
    // 320x240 to 400x300 leaves the new area transparent.
    if (canvasImage_.size() != widget_->size()) {
        QImage grown(widget_->size(), QImage::Format_ARGB32);
        grown.fill(Qt::transparent);
        QPainter p(&grown);
        p.drawImage(0, 0, canvasImage_);
        p.end();
        canvasImage_ = grown;
    }
    return &canvasImage_;
}

Variant FormObject::getProperty(const QString& n)
{
    if (n == u"MODALRESULT")
        return Variant(modalResult_);
    if (n == u"POSITION")
        return Variant(position_);
    if (n == u"BORDERSTYLE")
        return Variant(borderStyle_);
    if (n == u"CANVAS")
        return Variant(static_cast<TObject*>(canvas_.get()));
    if (n == u"WINDOWSTATE") {
        QWidget* w = widget();
        // 1 is minimized, 2 maximized, 0 normal.
        return Variant(w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0);
    }
    if (n == u"ACTIVECONTROL")
        return objectOrNil(ControlObject::of(widget()->focusWidget()));
    return ControlObject::getProperty(n);
}

void FormObject::setProperty(const QString& n, const Variant& v)
{
    QWidget* w = widget();
    if (n == u"MODALRESULT") {
        setModalResult(v.toInt());
    } else if (n == u"POSITION") {
        position_ = v.toInt();
    } else if (n == u"BORDERSTYLE") {
        borderStyle_ = std::clamp(v.toInt(), 0, 5);
        // 0 gives a frameless dialog, 4 and 5 a tool window, and any other value a normal dialog.
        // setWindowFlags hides a visible window, so it is shown again.
        Qt::WindowFlags flags = Qt::Dialog;
        if (borderStyle_ == 0)
            flags |= Qt::FramelessWindowHint;
        else if (borderStyle_ == 4 || borderStyle_ == 5)
            flags = Qt::Tool;
        const bool shown = w->isVisible();
        w->setWindowFlags(flags);
        if (shown)
            w->show();
    } else if (n == u"WINDOWSTATE") {
        const int s = v.toInt();
        w->setWindowState(s == 1 ? Qt::WindowMinimized : s == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    } else if (n == u"ACTIVECONTROL") {
        if (auto* c = dynamic_cast<ControlObject*>(v.toObject()))
            c->widget()->setFocus(Qt::OtherFocusReason);
    } else if (n == u"VISIBLE") {
        // Goes through the SHOW and HIDE methods, so placement and the end of a modal loop apply.
        callMethod(v.toBool() ? QStringLiteral("SHOW") : QStringLiteral("HIDE"), {});
    } else {
        ControlObject::setProperty(n, v);
    }
}

Variant FormObject::callMethod(const QString& n, TfsCallArgs a)
{
    auto* w = static_cast<QDialog*>(widget());
    auto place = [&] {
        // Styles 1 and 3 fix the current size. A position of 4 or more centres the window on its
        // screen, or on the primary screen.
        if (borderStyle_ == 1 || borderStyle_ == 3)
            w->setFixedSize(w->size());
        if (position_ >= 4) {
            const QRect screen = (w->screen() ? w->screen() : QGuiApplication::primaryScreen())->availableGeometry();
            w->move(screen.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    };
    if (n == u"SHOWMODAL") {
        // A form that is modal already or visible cannot start another modal loop.
        if (modal_ || w->isVisible())
            throw ScriptError(QStringLiteral("Cannot make a visible window modal"),
                              QStringLiteral("EInvalidOperation"));
        place();
        modalResult_ = mrNone;
        modal_ = true;
        g_modalForms.push_back(this);
        w->setModal(true);
        QPointer<QDialog> guard(w);
        const ObjectRef self(this);
        // exec runs a nested event loop until done is called by tryClose or endModal.
        w->exec();
        if (!self.get()) // freed by one of its event procedures
            return Variant(mrCancel);
        std::erase(g_modalForms, this);
        modal_ = false;
        if (guard)
            guard->hide();
        const int result = modalResult_;
        // An OnClose that chose caFree during the loop frees the form here, after its result has
        // been saved.
        if (freeOnClose_) // closed with caFree
            delete this;
        return Variant(result);
    }
    if (n == u"SHOW") {
        place();
        w->show();
        w->raise();
        return Variant();
    }
    if (n == u"HIDE") {
        if (modal_)
            endModal();
        w->hide();
        return Variant();
    }
    if (n == u"CLOSE") {
        tryClose();
        return Variant();
    }
    return ControlObject::callMethod(n, a);
}

bool FormObject::filterEvent(QObject* watched, QEvent* event)
{
    const ObjectRef alive(this);
    // The form's window events fire before the generic control handling; if a procedure freed the
    // form, that handling is skipped.
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::Show: fireNotify(QStringLiteral("ONSHOW")); break;
        case QEvent::Hide: fireNotify(QStringLiteral("ONHIDE")); break;
        case QEvent::WindowActivate: fireNotify(QStringLiteral("ONACTIVATE")); break;
        case QEvent::WindowDeactivate: fireNotify(QStringLiteral("ONDEACTIVATE")); break;
        default: break;
        }
    }
    return alive.get() && ControlObject::filterEvent(watched, event);
}

bool FormObject::tryClose()
{
    // closing_ blocks a second close from inside OnCloseQuery or OnClose, and Reset clears it on
    // every exit.
    if (closing_ || !widget_)
        return false;
    closing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{closing_};
    const Variant sender(static_cast<TObject*>(this));
    std::vector<Variant> query{sender, Variant(true)};
    // With no procedure bound, CanClose stays true.
    fire(QStringLiteral("ONCLOSEQUERY"), query);
    if (!query[1].toBool() || !widget_) {
        modalResult_ = mrNone;
        return false;
    }
    std::vector<Variant> close{sender, Variant(caHide)};
    fire(QStringLiteral("ONCLOSE"), close);
    const int action = close[1].toInt();
    // caNone, or a form freed by the procedure, cancels the close. modalResult_ goes back to
    // mrNone, so a modal loop keeps running.
    if (action == caNone || !widget_) {
        modalResult_ = mrNone;
        return false;
    }
    auto* w = static_cast<QDialog*>(widget_.data());
    // While modal, any action other than caNone ends the loop, caMinimize included, and mrNone
    // becomes mrCancel.
    if (modal_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        w->done(modalResult_);
        freeOnClose_ = action == caFree; // ShowModal frees the form once its loop is over
    } else if (action == caMinimize) {
        w->showMinimized();
    } else {
        w->hide();
        if (action == caFree) {
            // Freed once the current event is over; the script's references then read as freed.
            const ObjectRef self(this);
            // Deletion is deferred so the procedure now running does not lose its form under it.
            QTimer::singleShot(0, qApp, [self] { delete self.get(); });
        }
    }
    return true;
}

void FormObject::setModalResult(int result)
{
    modalResult_ = result;
    // mrNone never closes, and a form that is not modal just stores the value.
    if (result != mrNone && modal_) {
        // Checked once the current event is over, so a click procedure can still take it back.
        QPointer<QWidget> guard(widget_);
        // The timer uses the widget as its context, so it is dropped if the widget is deleted
        // first.
        QTimer::singleShot(0, widget_, [this, guard] {
            if (guard)
                checkModalResult();
        });
    }
}

void FormObject::checkModalResult()
{
    // tryClose may still refuse; OnCloseQuery then resets the result to mrNone.
    if (modal_ && modalResult_ != mrNone)
        tryClose();
}

void FormObject::escapePressed()
{
    // Escape clicks the form's Cancel button, if it has one.
    if (!widget_)
        return;
    // Takes the first enabled, visible button flagged with Cancel among all descendants, in
    // findChildren order.
    const auto buttons = widget_->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->property("ormivexCancel").toBool() && b->isEnabled() && b->isVisible()) {
            b->click();
            return;
        }
}

void FormObject::endModal()
{
    // Ends the loop without OnCloseQuery or OnClose; mrNone becomes mrCancel.
    if (modal_ && widget_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        static_cast<QDialog*>(widget_.data())->done(modalResult_);
    }
}

// --- timer ---

TimerObject::TimerObject(TComponent* owner) : ComponentObject(QStringLiteral("TTimer"), owner)
{
    // A new timer has a default interval of 1000 ms and does not start until update finds a
    // handler.
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fireNotify(QStringLiteral("ONTIMER")); });
}

void TimerObject::update()
{
    // The timer runs while enabled, with a positive interval and a handler.
    if (enabled_ && timer_.interval() > 0 && hasHandler(QStringLiteral("ONTIMER")))
        timer_.start();
    else
        timer_.stop();
}

Variant TimerObject::getProperty(const QString& n)
{
    if (n == u"ENABLED")
        return Variant(enabled_);
    if (n == u"INTERVAL")
        return Variant(timer_.interval());
    return ComponentObject::getProperty(n);
}

void TimerObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"ENABLED")
        enabled_ = v.toBool();
    else if (n == u"INTERVAL")
        timer_.setInterval(std::max(0, v.toInt()));
    else
        ComponentObject::setProperty(n, v);
    // Runs after every property write, so the running state always follows the current values.
    update();
}

void TimerObject::bindEvent(const QString& n, TfsEventKind kind, TfsCustomEvent* bridge)
{
    ComponentObject::bindEvent(n, kind, bridge);
    update();
}

// --- dialogs ---

DialogObject::DialogObject(const QString& className, TComponent* owner)
    : ComponentObject(className, owner), font_([] { return new FontObject; }), files_([] { return new TStringList; })
{
    // COLOR starts as clBlack; every other unset property reads as 0.
    values_.insert(QStringLiteral("COLOR"), Variant(clBlack));
}

Variant DialogObject::getProperty(const QString& n)
{
    if (n == u"FONT")
        return Variant(static_cast<TObject*>(font_.get()));
    if (n == u"FILES")
        return Variant(static_cast<TObject*>(files_.get()));
    if (n == u"TAG")
        return ComponentObject::getProperty(n);
    return values_.value(n, Variant(0));
}

void DialogObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"FONT") {
        if (auto* f = dynamic_cast<FontObject*>(v.toObject())) {
            font_->font = f->font;
            font_->color = f->color;
        }
    } else if (n == u"TAG") {
        ComponentObject::setProperty(n, v);
    } else {
        values_.insert(n, v);
    }
}

Variant DialogObject::callMethod(const QString& n, TfsCallArgs a)
{
    if (n != u"EXECUTE")
        return ComponentObject::callMethod(n, a);
    auto text = [&](const char* key) { return values_.value(QString::fromLatin1(key)).toText(); };
    if (className_ == u"TOpenDialog") {
        QString file;
        // The options go as raw bits to the open-file dialog. On success, FILES holds just the
        // chosen file.
        if (!uiServices().fileDialog(text("INITIALDIR"), text("FILENAME"), text("FILTER"),
                                     quint32(values_.value(QStringLiteral("OPTIONS")).toInt64()), file))
            return Variant(false);
        values_.insert(QStringLiteral("FILENAME"), Variant(file));
        files_->clear();
        files_->add(file);
        return Variant(true);
    }
    if (className_ == u"TSaveDialog") {
        QString filter;
        const QStringList parts = text("FILTER").split(u'|');
        // Builds Qt's ";;" filter list from the pairs. "Text|*.txt;*.log" gives "Text (*.txt
        // *.log)"; unlike the open dialog's filters, masks are not trimmed and "*.*" stays as it
        // is.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filter += (filter.isEmpty() ? QString() : QStringLiteral(";;")) + parts[i] + QStringLiteral(" (")
                      + QString(parts[i + 1]).replace(u';', u' ') + u')';
        QString start = text("FILENAME");
        // INITIALDIR is joined to FILENAME with "/".
        if (!text("INITIALDIR").isEmpty())
            start = text("INITIALDIR") + u'/' + start;
        QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), text("TITLE"), start, filter);
        if (file.isEmpty())
            return Variant(false);
        // DEFAULTEXT is added only when the chosen name has no suffix: with "txt", "report"
        // becomes "report.txt".
        if (!text("DEFAULTEXT").isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += u'.' + text("DEFAULTEXT");
        values_.insert(QStringLiteral("FILENAME"), Variant(file));
        files_->clear();
        files_->add(file);
        return Variant(true);
    }
    if (className_ == u"TColorDialog") {
        // The dialog starts at COLOR; a cancelled dialog leaves COLOR unchanged.
        const QColor c = QColorDialog::getColor(toQColor(values_.value(QStringLiteral("COLOR")).toInt()),
                                                QApplication::activeWindow());
        if (!c.isValid())
            return Variant(false);
        values_.insert(QStringLiteral("COLOR"), Variant(fromQColor(c)));
        return Variant(true);
    }
    if (className_ == u"TFontDialog") {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font_->font, QApplication::activeWindow());
        // Only the font changes; the font object's colour is kept.
        if (ok)
            font_->font = f;
        return Variant(ok);
    }
    if (className_ == u"TPrintDialog") {
        QPrinter printer;
        auto number = [&](const char* key, int fallback) {
            const Variant v = values_.value(QString::fromLatin1(key));
            // Unset or empty values fall back.
            return v.isNull() || v.isEmpty() ? fallback : v.toInt();
        };
        printer.setCopyCount(std::max(1, number("COPIES", 1)));
        printer.setCollateCopies(values_.value(QStringLiteral("COLLATE")).toBool());
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        const int minPage = number("MINPAGE", 0), maxPage = number("MAXPAGE", 0);
        // The page limits are passed only when MAXPAGE is above 0, with a minimum of at least 1.
        if (maxPage > 0)
            dialog.setMinMax(std::max(1, minPage), maxPage);
        // prAllPages, prSelection, prPageNums
        const int range = number("PRINTRANGE", 0);
        // PRINTRANGE 2 means pages, 1 the selection, and 0 all pages.
        if (range == 2) {
            dialog.setOption(QAbstractPrintDialog::PrintPageRange);
            printer.setFromTo(std::max(1, number("FROMPAGE", 1)), std::max(1, number("TOPAGE", 1)));
            dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        } else if (range == 1) {
            dialog.setOption(QAbstractPrintDialog::PrintSelection);
            dialog.setPrintRange(QAbstractPrintDialog::Selection);
        }
        if (values_.value(QStringLiteral("PRINTTOFILE")).toBool())
            printer.setOutputFileName(QDir::home().filePath(QStringLiteral("print.pdf")));
        if (dialog.exec() != QDialog::Accepted)
            return Variant(false);
        // After acceptance, the dialog's choices are written back, so a script reads what the user
        // picked.
        values_.insert(QStringLiteral("COPIES"), Variant(printer.copyCount()));
        values_.insert(QStringLiteral("COLLATE"), Variant(printer.collateCopies()));
        values_.insert(QStringLiteral("FROMPAGE"), Variant(printer.fromPage()));
        values_.insert(QStringLiteral("TOPAGE"), Variant(printer.toPage()));
        values_.insert(QStringLiteral("PRINTRANGE"),
                       Variant(dialog.printRange() == QAbstractPrintDialog::PageRange   ? 2
                               : dialog.printRange() == QAbstractPrintDialog::Selection ? 1
                                                                                        : 0));
        values_.insert(QStringLiteral("PRINTTOFILE"), Variant(!printer.outputFileName().isEmpty()));
        return Variant(true);
    }
    if (className_ == u"TPrinterSetupDialog") {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, QApplication::activeWindow());
        // Only the dialog result is returned; no printer setting is kept.
        return Variant(dialog.exec() == QDialog::Accepted);
    }
    // Any other dialog class name is reported as unsupported.
    unsupported(n);
}

} // namespace ormivex::forms
