// The scripts' forms, controls, timers and common dialogs over Qt widgets. Each script object is a C++
// component (owned as the class library owns: the owner frees what it owns) holding its widget; the
// script's members arrive by name through TVisualObject.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "engine/visual_classes.h"
#include "shell/forms/graphics.h"

namespace ormivex::forms {

class FormObject;

// What every script object of this module shares: its class name, events and Tag.
class ComponentObject : public TComponent, public TVisualObject {
public:
    ComponentObject(const QString& className, TComponent* owner);
    ~ComponentObject() override;
    QString className() const override { return className_; }
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    void bindEvent(const QString& upperName, TfsEventKind kind, TfsCustomEvent* bridge) override;

    // Runs the script procedure of the event, if one is bound; args[0] is this object. False when none
    // ran.
    bool fire(const QString& upperName, std::vector<Variant>& args);
    bool fireNotify(const QString& upperName);
    bool hasHandler(const QString& upperName) const { return events_.contains(upperName); }

    // Script objects alive now (checked by the leak test).
    static int liveCount();

protected:
    [[noreturn]] void unsupported(const QString& member) const;
    QString className_;
    int tag_ = 0;

private:
    struct Binding {
        TfsCustomEvent* bridge;
        TfsEventKind kind;
    };
    QHash<QString, Binding> events_;
};

// A control: a widget, its font, colour, alignment and the mouse, key, focus and size events.
class ControlObject : public ComponentObject {
public:
    ControlObject(const QString& className, TComponent* owner, QWidget* widget);
    ~ControlObject() override;
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;

    QWidget* widget() const; // a script error once the window is gone
    QWidget* widgetOrNull() const { return widget_; }
    static ControlObject* of(const QObject* widget);
    FormObject* parentForm() const;

    // Places the children with Align (top, bottom, left, right, then the client one) in the widget.
    void arrangeChildren();
    int align() const { return align_; }

    // The event filter's work; true swallows the event.
    virtual bool filterEvent(QObject* watched, QEvent* event);

    // A control becomes a child of this one (Parent := this): true when this control placed it itself
    // (a page control takes a tab sheet as a page).
    virtual bool adoptChild(ControlObject*) { return false; }
    // A child came or went (a tool bar lines its buttons up again).
    virtual void childrenChanged() {}

protected:
    // Children anchored to the right or bottom keep their distance from those sides.
    void keepAnchors(const QSize& before, const QSize& now);
    void applyTabOrder();
    void setCaption(const QString& text);
    QString caption() const;
    void applyFont();
    void applyColor();
    QPointer<QWidget> widget_;
    Owned<FontObject> font_;
    int color_ = clDefault;
    int align_ = 0;
    int anchors_ = 3;
    bool visible_ = true;
    int modalResult_ = 0; // buttons
    bool forwardingKey_ = false;
    QHash<QString, Variant> extras_; // declared properties without a counterpart in the widget
};

// A form: a Qt dialog, shown modally or not.
class FormObject : public ControlObject {
public:
    FormObject(const QString& className, TComponent* owner);
    ~FormObject() override;
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    bool filterEvent(QObject* watched, QEvent* event) override;

    // Asks OnCloseQuery and OnClose; true when the form closed (a modal form ends with ModalResult).
    bool tryClose();
    // A button with a modal result was clicked, or the script set ModalResult.
    void setModalResult(int result);
    bool inModalLoop() const { return modal_; }
    void endModal(); // the modal loop ends at once (an event procedure failed)
    QImage* canvasImage();
    void escapePressed();
    int modalResult() const { return modalResult_; }

private:
    void checkModalResult();
    bool modal_ = false;
    bool closing_ = false;
    bool freeOnClose_ = false;
    int position_ = 0;
    int borderStyle_ = 2;
    QImage canvasImage_;
    Owned<CanvasObject> canvas_;
};

// A control's items as a string list. The widget keeps only the texts; the objects scripts attach to
// the items (`AddObject`, `Objects[i]`) are kept here, beside them, and read as nil once freed.
class ItemStrings : public TStrings {
public:
    QString className() const override { return QStringLiteral("TStrings"); }
    TObject* getObject(int i) const override
    {
        return size_t(i) < objects_.size() ? objects_[size_t(i)].get() : nullptr;
    }
    void putObject(int i, TObject* o) override
    {
        if (size_t(i) < objects_.size())
            objects_[size_t(i)] = ObjectRef(o);
    }

protected:
    void insertObject(int i, TObject* o)
    {
        objects_.insert(objects_.begin() + std::min<size_t>(size_t(i), objects_.size()), ObjectRef(o));
    }
    void eraseObject(int i)
    {
        if (size_t(i) < objects_.size())
            objects_.erase(objects_.begin() + i);
    }
    void clearObjects() { objects_.clear(); }

private:
    std::vector<ObjectRef> objects_;
};

// A timer: fires OnTimer every Interval milliseconds while Enabled and an event loop runs.
class TimerObject : public ComponentObject {
public:
    explicit TimerObject(TComponent* owner);
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    void bindEvent(const QString& upperName, TfsEventKind kind, TfsCustomEvent* bridge) override;

private:
    void update();
    QTimer timer_;
    bool enabled_ = true;
};

// Open, save, colour and font dialogs.
class DialogObject : public ComponentObject {
public:
    DialogObject(const QString& className, TComponent* owner);
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;

private:
    QHash<QString, Variant> values_;
    Owned<FontObject> font_;
    Owned<TStringList> files_;
};

// A new control's widget of the class (null for a class without one).
QWidget* makeControlWidget(const QString& className);

// Ends every modal loop of a script form (an event procedure's error must reach the script).
void endAllModalLoops();

} // namespace ormivex::forms
