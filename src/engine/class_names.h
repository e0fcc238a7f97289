// The names of the graphics, forms, extended controls and dialogs modules that are not classes: colour
// constants, modal results, cursors, border styles, alignments, virtual-key codes, enumerations, set
// types and Integer type names, registered alike in the headless runner and the desktop program so a
// script compiles in both. The dialogs module also brings MessageDlg, InputBox and InputQuery, which
// work through the UI services.
#pragma once

#include "engine/script.h"

namespace ormivex {

class TfsGraphicsNames : public TfsRTTIModule {
public:
    explicit TfsGraphicsNames(TfsScript* script);
};

class TfsFormsNames : public TfsRTTIModule {
public:
    explicit TfsFormsNames(TfsScript* script);
};

class TfsExtCtrlsNames : public TfsRTTIModule {
public:
    explicit TfsExtCtrlsNames(TfsScript* script);
};

class TfsDialogsNames : public TfsRTTIModule {
public:
    explicit TfsDialogsNames(TfsScript* script);
};

} // namespace ormivex
