// Qt keys and modifiers as scripts see them: Windows virtual-key codes and TShiftState bits.
#pragma once

#include <Qt>

namespace ormivex::forms {

// TShiftState: ssShift 1, ssAlt 2, ssCtrl 4, ssLeft 8, ssRight 16, ssMiddle 32, ssDouble 64.
constexpr int ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// The virtual-key code of a Qt key (with the keypad modifier for the number pad); letters of the
// Russian layout give the code of the Latin key they share; 0 for a key without a code.
int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
int shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

} // namespace ormivex::forms
