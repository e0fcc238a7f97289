// Windows virtual-key codes as X11 keys. The hot key list names keys by the old system's virtual-key codes
// (the grammar gives letters and digits their codes, F1..F12 112..123, and other characters the codes they
// happen to share: 45 Insert, 46 Delete, 36 Home, 37..40 the arrows, 32 Space). Each code maps to a key
// symbol, and the keys that have a fixed place on the keyboard also to that place (an XKB key name), so a
// letter still finds its key under a layout without Latin letters, as it did on the old system.
#pragma once

namespace ormivex {

// The X key symbol of a virtual-key code; 0 (NoSymbol) for a code with no key (a Cyrillic letter's code).
unsigned long VirtualKey_KeySym(int keyCode);

// The XKB name of the key that carries the code on a US keyboard ("AC08" for K), or null when the code has
// no fixed place of that kind.
const char* VirtualKey_Position(int keyCode);

} // namespace ormivex
