// The visual classes scripts reach (graphics objects, forms and controls, extended controls, common
// dialogs, the application object) as declarations: every class with its published properties, members
// and events, registered alike in the headless runner and the desktop program so that a script compiles
// in both. The classes' work is done by a visual back end that the desktop program installs; without one,
// creating such an object raises a script error. The non-visual parts (event argument rules, the
// application object's calls) live here so that both programs share them.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "engine/script.h"

namespace ormivex {

// The event bridges: which arguments an event passes and which ones it takes back.
enum class TfsEventKind { Notify, Mouse, MouseMove, Key, KeyPress, Close, CloseQuery, CanResize };

// "TfsNotifyEvent" ... "TfsCanResizeEvent".
QString fsEventBridgeName(TfsEventKind kind);

// What the back end's objects implement: the script's members arrive by their upper-case names.
class TVisualObject {
public:
    virtual ~TVisualObject() = default;
    virtual Variant getProperty(const QString& upperName) = 0;
    virtual void setProperty(const QString& upperName, const Variant& value) = 0;
    // Methods and indexed properties (NAME.GET / NAME.SET, the value last); by-reference arguments are
    // written into `args`.
    virtual Variant callMethod(const QString& upperName, TfsCallArgs args) = 0;
    // Installs `bridge` as the handler of the event, or clears it when null.
    virtual void bindEvent(const QString& upperName, TfsEventKind kind, TfsCustomEvent* bridge) = 0;
};

class TVisualBackend {
public:
    virtual ~TVisualBackend() = default;
    // A new object of the class; `owner` frees it unless the script does first.
    virtual TObject* create(const QString& className, TComponent* owner) = 0;
    // Ends the modal loops that run, so that a failed event handler's error reaches the script.
    virtual void abortModalLoops() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
};

// The desktop program installs its back end at start-up (null removes it).
void fsSetVisualBackend(TVisualBackend* backend);
TVisualBackend* fsVisualBackend();

// Runs the event's script procedure: the procedure receives the first arguments (null for parameters
// beyond them); afterwards the by-reference arguments of the kind are copied back into `args` from the
// procedure's `var` parameters (an argument the procedure has no `var` parameter for keeps its value).
// A firing while the procedure runs is ignored (false). A script error in the procedure does not leave
// through the widget's event: it is kept, the modal loops end, and fsRaiseEventError throws it; when
// the script has already ended, the error is shown in a message box.
bool fsFireEvent(TfsCustomEvent* bridge, TfsEventKind kind, std::vector<Variant>& args);
// Throws the kept error of an event procedure, if any (the visual members call it after their work).
void fsRaiseEventError();
// Drops a kept error (a new run starts clean).
void fsClearEventError();

class TfsVisualClasses : public TfsRTTIModule {
public:
    explicit TfsVisualClasses(TfsScript* script);

private:
    // A class is declared when its name (or a descendant's) is first looked up; the application object
    // with its class.
    TfsCustomVariable* supply(TfsScript& s, const QString& upperName);
    void declareClass(TfsScript& s, int row);
    void declareApplication(TfsScript& s);
    std::unique_ptr<TComponent> application_;
};

// One class of the catalogue: its name, ancestor, published properties and further members as the
// registration declares them (for the help page).
struct TfsVisualClassInfo {
    QString name, ancestor, module;
    QStringList published; // "Caption: String"
    QStringList members;   // declarations, "property ...", "event OnClick (TfsNotifyEvent)"
};
std::vector<TfsVisualClassInfo> fsVisualClassCatalogue();

} // namespace ormivex
