// Making the scripts' visual objects: each class name to its C++ object.
#include "shell/forms/forms_backend.h"

#include <QApplication>
#include <QWidget>

#include "shell/forms/controls.h"
#include "shell/forms/ext_controls.h"
#include "shell/forms/graphics.h"

namespace ormivex::forms {

TObject* QtFormsBackend::create(const QString& cls, TComponent* owner)
{
    // Only a QApplication can host widgets, so under a plain QCoreApplication, or with no
    // application object at all, every class fails with EInvalidOperation before any object is
    // made. This includes fonts and bitmaps.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw ScriptError(QStringLiteral("Cannot create %1: no windows in this program").arg(cls),
                          QStringLiteral("EInvalidOperation"));
    if (cls == u"TFont")
        return new FontObject;
    if (cls == u"TPen")
        return new PenObject;
    if (cls == u"TBrush")
        return new BrushObject;
    // A metafile canvas is an ordinary canvas here. TGraphic, TBitmap and TMetafile share one
    // image-backed class, which keeps the requested name as its class name.
    if (cls == u"TCanvas" || cls == u"TMetafileCanvas")
        return new CanvasObject;
    if (cls == u"TGraphic" || cls == u"TBitmap" || cls == u"TMetafile")
        return new GraphicObject(cls);
    if (cls == u"TPicture")
        return new PictureObject;
    if (cls == u"TForm" || cls == u"TCustomForm")
        return new FormObject(cls, owner);
    if (cls == u"TTimer")
        return new TimerObject(owner);
    if (cls == u"TCommonDialog" || cls == u"TOpenDialog" || cls == u"TSaveDialog" || cls == u"TColorDialog"
        || cls == u"TFontDialog" || cls == u"TPrintDialog" || cls == u"TPrinterSetupDialog")
        return new DialogObject(cls, owner);
    if (cls == u"TDataModule")
        return new ComponentObject(cls, owner);
    // Extended controls are tried before the plain list, so any name that makeExtendedControl
    // accepts never reaches the table below.
    if (ControlObject* extended = makeExtendedControl(cls, owner))
        return extended;
    // The plain controls.
    static const char* const controls[] = {
        "TButton",        "TBitBtn",       "TSpeedButton",    "TToolButton",     "TLabel",       "TEdit",
        "TMemo",          "TRichEdit",     "TCustomRichEdit", "TCheckBox",       "TRadioButton", "TListBox",
        "TCustomListBox", "TCheckListBox", "TComboBox",       "TCustomComboBox", "TGroupBox",    "TPanel",
        "TCustomControl", "TImage",        "TPaintBox",       "TProgressBar",    "TTrackBar",    "TBevel",
        "TShape",         "TScrollBox",    "TGraphicControl", "TWinControl",     "TControl",     "TScrollingWinControl",
        "TSplitter"};
    // A linear scan with exact, case-sensitive comparison. The widget comes from makeControlWidget
    // for the same name.
    for (const char* c : controls)
        if (cls == QLatin1String(c))
            return new ControlObject(cls, owner, makeControlWidget(cls));
    // Any other name, including a mis-cased one, raises ENotSupportedException instead of
    // returning null.
    throw ScriptError(QStringLiteral("Cannot create %1: the desktop program has no such class").arg(cls),
                      QStringLiteral("ENotSupportedException"));
}

void QtFormsBackend::abortModalLoops()
{
    endAllModalLoops();
}

void QtFormsBackend::minimize()
{
    // Only visible top-level windows are minimized, so hidden forms stay hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

void QtFormsBackend::restore()
{
    // Brings back only the windows that are minimized at the moment of the call.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized())
            w->showNormal();
}

void installFormsBackend()
{
    // A function-local static: it lives until the process exits, and a second call registers the
    // same object again.
    static QtFormsBackend backend;
    fsSetVisualBackend(&backend);
}

} // namespace ormivex::forms
