// Graphics objects: fonts, pens, brushes, canvases over QPainter, bitmaps over QImage.
#include "shell/forms/graphics.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "platform/atomic_file.h"

namespace ormivex::forms {

namespace {

// Font styles as the set TFontStyles: fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeout 8.
int fontStyles(const QFont& f)
{
    // Example: a bold, underlined font gives 1 | 4 = 5. setFontStyles reads the same bits back.
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

void setFontStyles(QFont& f, int styles)
{
    f.setBold(styles & 1);
    f.setItalic(styles & 2);
    f.setUnderline(styles & 4);
    f.setStrikeOut(styles & 8);
}

// Converts between points and pixels: 12 pt is 12 * 96 / 72 = 16 px.
constexpr int kScreenDpi = 96;
// The largest bitmap a script may make: 16384 x 16384 pixels, 1 GiB.
constexpr qint64 kMaxBitmapPixels = qint64(16384) * 16384;

} // namespace

QColor toQColor(int color)
{
    // clNone becomes fully transparent and clDefault an invalid QColor. fromQColor turns these two
    // back into the same constants.
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const unsigned c = unsigned(color);
    // A set high byte marks a system colour, and its low byte picks a role of the application's
    // current palette, so the result follows the palette at call time. Example: clBtnFace
    // (0xFF00000F) has low byte 15 and gives the Button colour. Indices not listed fall back to
    // Window.
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const QPalette p = QApplication::palette();
        switch (c & 0xFF) {
        case 5: return p.color(QPalette::Base);
        case 6:
        case 8:
        case 7: return p.color(QPalette::Text);
        case 9: return p.color(QPalette::BrightText);
        case 13:
        case 29: return p.color(QPalette::Highlight);
        case 14: return p.color(QPalette::HighlightedText);
        case 16: return p.color(QPalette::Dark);
        case 17: return p.color(QPalette::Disabled, QPalette::Text);
        case 18: return p.color(QPalette::ButtonText);
        case 20:
        case 22: return p.color(QPalette::Light);
        case 21: return p.color(QPalette::Shadow);
        case 23: return p.color(QPalette::ToolTipText);
        case 24: return p.color(QPalette::ToolTipBase);
        case 15: return p.color(QPalette::Button);
        default: return p.color(QPalette::Window);
        }
    }
    // Otherwise the value is read as 0x00BBGGRR: 0x0000FF gives red 255, green 0, blue 0. The high
    // byte is masked away.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int fromQColor(const QColor& color)
{
    if (!color.isValid())
        return clDefault;
    // Any fully transparent colour maps to clNone whatever its RGB, and partial alpha is dropped.
    // A palette colour comes back as plain RGB, not as its system value.
    if (color.alpha() == 0)
        return clNone;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

[[noreturn]] void notSupported(const QString& className, const QString& member)
{
    throw ScriptError(QStringLiteral("%1.%2 is not supported").arg(className, member),
                      QStringLiteral("ENotSupportedException"));
}

// --- base ---

Variant GraphicsBase::getProperty(const QString& upperName)
{
    // notSupported always throws, so these bodies never return. Subclasses call them last, for
    // names they don't handle.
    notSupported(className_, upperName);
}

void GraphicsBase::setProperty(const QString& upperName, const Variant&)
{
    notSupported(className_, upperName);
}

Variant GraphicsBase::callMethod(const QString& upperName, TfsCallArgs)
{
    notSupported(className_, upperName);
}

void GraphicsBase::bindEvent(const QString& upperName, TfsEventKind, TfsCustomEvent*)
{
    notSupported(className_, upperName);
}

// --- font, pen, brush ---

Variant FontObject::getProperty(const QString& n)
{
    if (n == u"COLOR")
        return Variant(color);
    if (n == u"SIZE")
        return Variant(font.pointSize() > 0 ? font.pointSize() : font.pixelSize() * 72 / kScreenDpi);
    if (n == u"HEIGHT")
        return Variant(-(font.pointSize() > 0 ? font.pointSize() * kScreenDpi / 72 : font.pixelSize()));
    if (n == u"NAME")
        return Variant(font.family());
    if (n == u"STYLE")
        return Variant(fontStyles(font));
    if (n == u"PITCH")
        return Variant(font.fixedPitch() ? 2 : 0);
    return GraphicsBase::getProperty(n);
}

void FontObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"COLOR")
        color = v.toInt();
    else if (n == u"SIZE")
        font.setPointSize(std::max(1, v.toInt()));
    else if (n == u"HEIGHT") {
        // Negative: the character height in pixels; positive: the cell height.
        const int h = std::abs(v.toInt());
        // Zero is ignored. -16 and 16 both set a pixel size of 16.
        if (h > 0)
            font.setPixelSize(h);
    } else if (n == u"NAME")
        font.setFamily(v.toText());
    else if (n == u"STYLE")
        setFontStyles(font, v.toInt());
    else if (n == u"PITCH")
        font.setFixedPitch(v.toInt() == 2);
    else
        GraphicsBase::setProperty(n, v);
    // Reached only when a property was set, because the base call throws for unknown names.
    notify();
}

std::span<const FieldRow<PenObject>> PenObject::fields()
{
    // STYLE indexes the seven-entry table in pen(), and its range 0..6 keeps that index in bounds.
    // WIDTH is at least 1, and COLOR is unlimited.
    static const FieldRow<PenObject> rows[] = {{u"COLOR", &PenObject::color},
                                               {u"STYLE", &PenObject::style, 0, 6},
                                               {u"MODE", &PenObject::mode, 0, 15},
                                               {u"WIDTH", &PenObject::width, 1}};
    return rows;
}

QPen PenObject::pen() const
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    // Example: style 5 gives Qt::NoPen, which the canvas treats as drawing no outline.
    QPen p(toQColor(color), width, styles[style]);
    // Flat caps end a line exactly at its points instead of extending it by half the pen width.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

std::span<const FieldRow<BrushObject>> BrushObject::fields()
{
    // STYLE 0..7 indexes the eight Qt patterns in brush(). Style 1 is Qt::NoBrush, which TextOut
    // checks to skip the background.
    static const FieldRow<BrushObject> rows[] = {{u"COLOR", &BrushObject::color},
                                                 {u"STYLE", &BrushObject::style, 0, 7}};
    return rows;
}

QBrush BrushObject::brush() const
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(toQColor(color), styles[style]);
}

// --- canvas ---

CanvasObject::CanvasObject()
    : GraphicsBase(QStringLiteral("TCanvas")), font([] { return new FontObject; }), pen([] { return new PenObject; }),
      brush([] { return new BrushObject; })
{}

QImage& CanvasObject::image()
{
    // target is set only by the owning bitmap. A bare canvas made by the back end has none, so
    // every drawing call on it raises EInvalidOperation.
    QImage* img = target ? target() : nullptr;
    if (!img || img->isNull())
        throw ScriptError(QStringLiteral("Canvas does not allow drawing"), QStringLiteral("EInvalidOperation"));
    return *img;
}

Variant CanvasObject::getProperty(const QString& n)
{
    // Returns the canvas's own objects. Owned makes one again with default values if a script has
    // freed it.
    if (n == u"FONT")
        return Variant(static_cast<TObject*>(font.get()));
    if (n == u"PEN")
        return Variant(static_cast<TObject*>(pen.get()));
    if (n == u"BRUSH")
        return Variant(static_cast<TObject*>(brush.get()));
    return GraphicsBase::getProperty(n);
}

void CanvasObject::setProperty(const QString& n, const Variant& v)
{
    // Assigning a font, pen or brush copies its values.
    TObject* o = v.toObject();
    // Only values are copied, so later changes to the source object don't reach the canvas. A
    // value of another type falls through to the base error. No change is reported.
    if (n == u"FONT") {
        if (auto* f = dynamic_cast<FontObject*>(o)) {
            font->font = f->font;
            font->color = f->color;
            return;
        }
    } else if (n == u"PEN") {
        if (auto* p = dynamic_cast<PenObject*>(o)) {
            pen->color = p->color, pen->style = p->style, pen->mode = p->mode, pen->width = p->width;
            return;
        }
    } else if (n == u"BRUSH") {
        if (auto* b = dynamic_cast<BrushObject*>(o)) {
            brush->color = b->color, brush->style = b->style;
            return;
        }
    }
    GraphicsBase::setProperty(n, v);
}

Variant CanvasObject::callMethod(const QString& n, TfsCallArgs a)
{
    // Missing numeric arguments read as 0.
    auto arg = [&](size_t i) { return i < a.size() ? a[i].toInt() : 0; };
    if (n == u"PIXELS.GET") {
        QImage& img = image();
        const int x = arg(0), y = arg(1);
        // Pixels outside the image read as clNone instead of raising.
        if (!img.valid(x, y))
            return Variant(clNone);
        return Variant(fromQColor(img.pixelColor(x, y)));
    }
    if (n == u"PIXELS.SET") {
        QImage& img = image();
        const int x = arg(0), y = arg(1);
        // Writes outside the image are ignored, but the owner is still told of a change.
        if (img.valid(x, y))
            img.setPixelColor(x, y, toQColor(a[2].toInt()));
        notify();
        return Variant();
    }
    // TextWidth and TextHeight measure with the canvas font and need no image, so they also work
    // on a canvas that cannot draw.
    if (n == u"TEXTWIDTH")
        return Variant(QFontMetrics(font->font).horizontalAdvance(a[0].toText()));
    if (n == u"TEXTHEIGHT")
        return Variant(QFontMetrics(font->font).height());
    if (n == u"MOVETO") {
        // Only moves the point that LineTo starts from. Nothing is drawn and no change is
        // reported.
        position = QPoint(arg(0), arg(1));
        return Variant();
    }

    // Every remaining name needs an image, and this throws before a painter exists if there is
    // none.
    QImage& img = image();
    {
        QPainter p(&img);
        const QPen qpen = pen->pen();
        const QBrush qbrush = brush->brush();
        p.setPen(qpen);
        p.setBrush(qbrush);
        // Pen mode 14 combines the drawing with the existing pixels by XOR. Other modes draw
        // normally.
        if (pen->mode == 14)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Shapes take the right and bottom edges as exclusive, as the platform does. Only the shapes'
        // arguments are four numbers: TextOut and Draw take a text or a graphic third.
        const bool outline = qpen.style() != Qt::NoPen;
        auto shape = [&] {
            // Example: Rectangle(10, 10, 20, 20) gives the QRect from (10,10) to (19,19). With a
            // pen, that rectangle is inset half a pixel so a one-pixel stroke lands on the pixel
            // centres within it. Without a pen, the QRect is grown by one pixel right and bottom
            // before use.
            const QRect r(QPoint(arg(0), arg(1)), QPoint(arg(2) - 1, arg(3) - 1));
            return outline ? QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(r.adjusted(0, 0, 1, 1));
        };
        if (n == u"LINETO") {
            const QPoint to(arg(0), arg(1));
            p.drawLine(position, to);
            position = to;
        } else if (n == u"RECTANGLE") {
            if (outline)
                p.drawRect(shape());
            else
                p.fillRect(shape(), qbrush);
        } else if (n == u"FILLRECT") {
            // FillRect uses the same exclusive corners but never draws an outline, whatever the
            // pen.
            p.fillRect(QRect(QPoint(arg(0), arg(1)), QPoint(arg(2) - 1, arg(3) - 1)), qbrush);
        } else if (n == u"ELLIPSE") {
            // Ellipses are drawn without antialiasing, in the same bounds that Rectangle uses.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawEllipse(shape());
        } else if (n == u"ROUNDRECT") {
            // The fifth and sixth arguments are the corner ellipse's width and height, halved into
            // radii: 20 and 10 give radii 10 and 5.
            p.drawRoundedRect(shape(), arg(4) / 2.0, arg(5) / 2.0);
        } else if (n == u"TEXTOUT") {
            p.setFont(font->font);
            const QString text = a[2].toText();
            const QFontMetrics m(font->font);
            const QRect box(arg(0), arg(1), m.horizontalAdvance(text), m.height());
            // Brush style 1 (Qt::NoBrush) leaves the background under the text. Any other style
            // first fills the text box with the brush.
            if (brush->style != 1)
                p.fillRect(box, qbrush);
            // Text is drawn in the font colour, not the pen colour.
            p.setPen(toQColor(font->color));
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
            // The pen position moves just past the text: TextOut(10, 5, s) with s 40 pixels wide
            // leaves it at (50, 5).
            position = QPoint(box.right() + 1, arg(1));
        } else if (n == u"DRAW") {
            // Draw places the graphic unscaled at its top-left corner. StretchDraw scales the
            // fifth argument into the exclusive rectangle given by the first four.
            p.drawImage(QPoint(arg(0), arg(1)), graphicImage(a[2]));
        } else if (n == u"STRETCHDRAW") {
            p.drawImage(QRect(QPoint(arg(0), arg(1)), QPoint(arg(2) - 1, arg(3) - 1)), graphicImage(a[4]));
        } else {
            // The painter is ended before the base call, which always throws, so the image is not
            // left with an active painter. An unknown method reports no change.
            p.end();
            GraphicsBase::callMethod(n, a);
        }
    }
    // Reached only after a drawing call succeeds. The painter has already been destroyed at the
    // closing brace, so the image is complete when the owner is told.
    notify();
    return Variant();
}

// --- bitmap, picture ---

GraphicObject::GraphicObject(const QString& className)
    : GraphicsBase(className), canvas([this] {
          auto* c = new CanvasObject;
          // The canvas asks for this bitmap's image on every call, so a later resize or load is
          // seen. A null image means there is nothing to draw on.
          c->target = [this] {
              if (image.isNull())
                  return static_cast<QImage*>(nullptr);
              return &image;
          };
          // Drawing through the canvas is reported as a change of the bitmap itself, and from
          // there to any picture that holds it.
          c->changed = [this] { notify(); };
          return c;
      })
{}

Variant GraphicObject::getProperty(const QString& n)
{
    if (n == u"WIDTH")
        return Variant(size.width());
    if (n == u"HEIGHT")
        return Variant(size.height());
    if (n == u"CANVAS")
        return Variant(static_cast<TObject*>(canvas.get()));
    if (n == u"TRANSPARENT")
        return Variant(transparent);
    return GraphicsBase::getProperty(n);
}

void GraphicObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"WIDTH" || n == u"HEIGHT") {
        QSize wanted = size;
        (n == u"WIDTH" ? wanted.rwidth() : wanted.rheight()) = std::clamp(v.toInt(), 0, 32768);
        // A new bitmap is white; growing keeps what was drawn. Until both sides are set there is
        // nothing to draw on. A size beyond what memory can sensibly hold is refused, the old bitmap kept.
        QImage grown;
        if (wanted.width() > 0 && wanted.height() > 0) {
            // Example: 20000 x 20000 is 400,000,000 pixels, above 16384 * 16384 = 268,435,456, so
            // it throws before allocating. A failed allocation throws the same error. Both cases
            // leave size and image unchanged.
            if (qint64(wanted.width()) * wanted.height() > kMaxBitmapPixels
                || (grown = QImage(wanted, QImage::Format_ARGB32)).isNull())
                throw ScriptError(QStringLiteral("Out of memory: a bitmap of %1 x %2 pixels is too large")
                                      .arg(wanted.width())
                                      .arg(wanted.height()),
                                  QStringLiteral("EOutOfMemory"));
            // The new image starts white and the old one is painted at the origin. Growing keeps
            // the drawing, and shrinking crops its right and bottom.
            grown.fill(Qt::white);
            QPainter p(&grown);
            p.drawImage(0, 0, image);
        }
        // With either side 0 the image becomes null, so the canvas cannot draw until both sides
        // are positive.
        size = wanted;
        image = grown;
    } else if (n == u"TRANSPARENT") {
        transparent = v.toBool();
    } else {
        GraphicsBase::setProperty(n, v);
    }
    notify();
}

Variant GraphicObject::callMethod(const QString& n, TfsCallArgs a)
{
    if (n == u"LOADFROMFILE") {
        // QImage picks the decoder from the file's contents. On failure the current image is kept.
        QImage loaded(a[0].toText());
        if (loaded.isNull())
            throw ScriptError(QStringLiteral("Cannot open file \"%1\"").arg(a[0].toText()),
                              QStringLiteral("EFOpenError"));
        // Converted to the same 32-bit ARGB format that resizing makes, and the requested size
        // follows the file.
        image = loaded.convertToFormat(QImage::Format_ARGB32);
        size = image.size();
        notify();
        return Variant();
    }
    if (n == u"SAVETOFILE") {
        const QString file = a[0].toText();
        // The format comes from the lower-cased extension: "pic.PNG" saves as png, and a name
        // without an extension saves as bmp.
        QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
        if (format.isEmpty())
            format = "bmp";
        QByteArray bytes;
        {
            // Encoding into memory first means an unknown format or failed encoding throws before
            // the file on disk is touched.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, format.constData()))
                throw ScriptError(QStringLiteral("Cannot create file \"%1\"").arg(file),
                                  QStringLiteral("EFCreateError"));
        }
        QString error;
        // The encoded bytes then go through writeFileAtomically, and its error text is appended to
        // the script error.
        if (!writeFileAtomically(file, bytes, &error))
            throw ScriptError(QStringLiteral("Cannot create file \"%1\". %2").arg(file, error),
                              QStringLiteral("EFCreateError"));
        return Variant();
    }
    return GraphicsBase::callMethod(n, a);
}

PictureObject::PictureObject()
    : GraphicsBase(QStringLiteral("TPicture")), bitmap([this] {
          auto* b = new GraphicObject(QStringLiteral("TBitmap"));
          // Changes to the bitmap, including drawing on its canvas, are reported as changes of the
          // picture.
          b->changed = [this] { notify(); };
          return b;
      })
{}

Variant PictureObject::getProperty(const QString& n)
{
    if (n == u"BITMAP" || n == u"GRAPHIC")
        return Variant(static_cast<TObject*>(bitmap.get()));
    if (n == u"WIDTH")
        return Variant(bitmap->image.width());
    if (n == u"HEIGHT")
        return Variant(bitmap->image.height());
    return GraphicsBase::getProperty(n);
}

void PictureObject::setProperty(const QString& n, const Variant& v)
{
    if (n == u"BITMAP" || n == u"GRAPHIC") {
        // A nil value clears the bitmap. Any other value must be a bitmap or a picture, and its
        // image is copied in. Anything else makes graphicImage raise an access violation.
        bitmap->image = v.toObject() ? graphicImage(v) : QImage();
        bitmap->size = bitmap->image.size();
        notify();
        return;
    }
    GraphicsBase::setProperty(n, v);
}

Variant PictureObject::callMethod(const QString& n, TfsCallArgs a)
{
    // Every method is forwarded to the bitmap, including LoadFromFile and SaveToFile. Unknown
    // names therefore raise the error under the name TBitmap.
    return bitmap->callMethod(n, a);
}

const QImage& graphicImage(const Variant& v)
{
    // The result refers to the object's own image, so it is only good while that object lives
    // unchanged.
    TObject* o = v.toObject();
    if (auto* g = dynamic_cast<GraphicObject*>(o))
        return g->image;
    // A picture gives its bitmap's image, making the bitmap on first use if needed.
    if (auto* p = dynamic_cast<PictureObject*>(o))
        return p->bitmap->image;
    throw ScriptError(QStringLiteral("Access violation: the object is nil or not a graphic"),
                      QStringLiteral("EAccessViolation"));
}

} // namespace ormivex::forms
