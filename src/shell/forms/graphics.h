// The scripts' graphics objects over Qt: font, pen, brush, canvas (a QPainter on an image), bitmap and
// picture. Colours are the class library's TColor values (0x00BBGGRR, system colours with the high byte
// set, clNone, clDefault).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <algorithm>
#include <functional>
#include <limits>
#include <span>
#include <variant>

#include "engine/class_library.h"
#include "engine/visual_classes.h"

namespace ormivex::forms {

constexpr int clBlack = 0x000000;
constexpr int clWhite = 0xFFFFFF;
constexpr int clNone = 0x1FFFFFFF;
constexpr int clDefault = 0x20000000;
constexpr int clWindowText = int(0xFF000008u);
constexpr int clBtnFace = int(0xFF00000Fu);

QColor toQColor(int color);
int fromQColor(const QColor& color);

// A member object (a control's font, a canvas's pen) that a script may free by mistake: it is made again
// on the next use instead of leaving a dangling pointer.
template <typename T>
class Owned {
public:
    explicit Owned(std::function<T*()> make) : make_(std::move(make)) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { delete static_cast<T*>(ref_.get()); }
    T* get()
    {
        if (!ref_.get())
            ref_ = ObjectRef(make_());
        return static_cast<T*>(ref_.get());
    }
    T* operator->() { return get(); }
    bool made() const { return ref_.get() != nullptr; }

private:
    std::function<T*()> make_;
    ObjectRef ref_;
};

// The base of the graphics objects: members not handled raise a clear script error.
class GraphicsBase : public TPersistent, public TVisualObject {
public:
    explicit GraphicsBase(QString className) : className_(std::move(className)) {}
    QString className() const override { return className_; }
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    void bindEvent(const QString& upperName, TfsEventKind kind, TfsCustomEvent* bridge) override;
    std::function<void()> changed; // told after every change

protected:
    void notify()
    {
        if (changed)
            changed();
    }
    QString className_;
};

[[noreturn]] void notSupported(const QString& className, const QString& member);

// A property kept in a plain field of a small object: an Integer within [low, high] or a String.
template <typename T>
struct FieldRow {
    const char16_t* name; // upper case, as members reach the objects
    std::variant<int T::*, QString T::*> field;
    int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
};

// A small object whose properties are the fields its table lists (`static std::span<const FieldRow<T>>
// fields()`): reading gives the field, writing converts to the field's type, keeps an Integer within its
// row's range and tells the owner (`changed`).
template <typename T>
class FieldObject : public GraphicsBase {
public:
    using GraphicsBase::GraphicsBase;
    Variant getProperty(const QString& upperName) override
    {
        if (const FieldRow<T>* row = find(upperName))
            return std::visit([this](auto member) { return Variant(self().*member); }, row->field);
        return GraphicsBase::getProperty(upperName);
    }
    void setProperty(const QString& upperName, const Variant& value) override
    {
        const FieldRow<T>* row = find(upperName);
        if (!row)
            return GraphicsBase::setProperty(upperName, value);
        if (auto number = std::get_if<int T::*>(&row->field))
            self().** number = std::clamp(value.toInt(), row->low, row->high);
        else
            self().*std::get<QString T::*>(row->field) = value.toText();
        notify();
    }

private:
    T& self() { return static_cast<T&>(*this); }
    static const FieldRow<T>* find(const QString& upperName)
    {
        for (const FieldRow<T>& row : T::fields())
            if (upperName == QStringView(row.name))
                return &row;
        return nullptr;
    }
};

class FontObject : public GraphicsBase {
public:
    FontObject() : GraphicsBase(QStringLiteral("TFont")) {}
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    QFont font;
    int color = clWindowText;
};

class PenObject : public FieldObject<PenObject> {
public:
    PenObject() : FieldObject(QStringLiteral("TPen")) {}
    static std::span<const FieldRow<PenObject>> fields();
    QPen pen() const;
    int color = clBlack, style = 0, mode = 4, width = 1;
};

class BrushObject : public FieldObject<BrushObject> {
public:
    BrushObject() : FieldObject(QStringLiteral("TBrush")) {}
    static std::span<const FieldRow<BrushObject>> fields();
    QBrush brush() const;
    int color = clWhite, style = 0;
};

class GraphicObject;

// Draws on the image that `target` gives (null: nothing to draw on, a script error).
class CanvasObject : public GraphicsBase {
public:
    CanvasObject();
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    std::function<QImage*()> target;
    Owned<FontObject> font;
    Owned<PenObject> pen;
    Owned<BrushObject> brush;
    QPoint position;

private:
    QImage& image();
};

// TGraphic, TBitmap and TMetafile: an image with a canvas.
class GraphicObject : public GraphicsBase {
public:
    explicit GraphicObject(const QString& className);
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    QImage image;
    QSize size; // as set; the image exists once both sides are positive
    bool transparent = false;
    Owned<CanvasObject> canvas;
};

class PictureObject : public GraphicsBase {
public:
    PictureObject();
    Variant getProperty(const QString& upperName) override;
    void setProperty(const QString& upperName, const Variant& value) override;
    Variant callMethod(const QString& upperName, TfsCallArgs args) override;
    Owned<GraphicObject> bitmap;
};

// The image a graphic argument draws (a bitmap or a picture's bitmap); a script error for anything else.
const QImage& graphicImage(const Variant& v);

} // namespace ormivex::forms
