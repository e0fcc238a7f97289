// The built-in library every script sees (TfsSysFunctions, the first module of the global program): the
// standard type names, constants, the exception variables and the built-in functions; and the registry
// of automation classes behind CreateOleObject.
#pragma once

#include <QString>
#include <functional>

#include "engine/script.h"

namespace ormivex {

class TfsSysFunctions : public TfsRTTIModule {
public:
    explicit TfsSysFunctions(TfsScript* script);
};

// Automation classes by program identifier ("Excel.Application"): CreateOleObject creates one through its
// factory; an unknown identifier raises "Invalid class string". Registering a name again replaces it.
using TfsAutomationFactory = std::function<TfsAutomationObject*()>;
void fsRegisterAutomationClass(const QString& progId, TfsAutomationFactory factory);
TfsAutomationObject* fsCreateAutomationObject(const QString& progId);

// Registers the engine's library modules into the global program's module list, in order: the built-in
// functions, the class library, then the names of the graphics, forms, extended controls and dialogs
// modules (with the dialogs module's functions). Safe to call more than once.
void fsRegisterBuiltinModules();

} // namespace ormivex
