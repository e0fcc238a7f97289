// The virtual-key table (see virtual_keys.h).
#include "shell/hotkeys/virtual_keys.h"

#include <X11/keysym.h>

namespace ormivex {

unsigned long VirtualKey_KeySym(int vk)
{
    // Letter codes map to the lower-case keysyms: 'K' (0x4B) is 10 past 'A' and gives XK_a + 10,
    // which is XK_k.
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    // These ranges rely on the X keysyms of the keypad digits and of F1..F24 being consecutive.
    if (vk >= 0x60 && vk <= 0x69) // the numeric keypad's digits
        return XK_KP_0 + (vk - 0x60);
    // The grammar's F5 is 116 (0x74), which is 4 past 0x70 and gives XK_F1 + 4, which is XK_F5.
    if (vk >= 0x70 && vk <= 0x87) // F1..F24
        return XK_F1 + (vk - 0x70);
    switch (vk) {
    case 0x03: return XK_Cancel;
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0C: return XK_Clear;
    case 0x0D: return XK_Return;
    case 0x13: return XK_Pause;
    case 0x14: return XK_Caps_Lock;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x29: return XK_Select;
    case 0x2A: return XK_Print; // VK_PRINT
    case 0x2B: return XK_Execute;
    case 0x2C: return XK_Print; // VK_SNAPSHOT, the key of ","
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x2F: return XK_Help;
    case 0x5B: return XK_Super_L;
    case 0x5C: return XK_Super_R;
    case 0x5D: return XK_Menu;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6C: return XK_KP_Separator;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0x90: return XK_Num_Lock;
    case 0x91: return XK_Scroll_Lock;
    case 0xBA: return XK_semicolon;
    case 0xBB: return XK_equal;
    case 0xBC: return XK_comma;
    case 0xBD: return XK_minus;
    case 0xBE: return XK_period;
    case 0xBF: return XK_slash;
    case 0xC0: return XK_grave;
    case 0xDB: return XK_bracketleft;
    case 0xDC: return XK_backslash;
    case 0xDD: return XK_bracketright;
    case 0xDE: return XK_apostrophe;
    // Codes not listed here give 0. keycodesFor then finds no key, so the grab fails.
    default: return 0; // NoSymbol
    }
}

// Only letters, digits and the punctuation codes below get a place. Other keys are found by their
// keysym alone.
const char* VirtualKey_Position(int vk)
{
    // The US layout's rows, by XKB key name.
    static const char* const letters[26] = {"AC01", "AB05", "AB03", "AC03", "AD03", "AC04", "AC05", "AC06", "AD08",
                                            "AC07", "AC08", "AC09", "AB07", "AB06", "AD09", "AD10", "AD01", "AD04",
                                            "AC02", "AD05", "AD07", "AB04", "AD02", "AB02", "AD06", "AB01"};
    static const char* const digits[10] = {"AE10", "AE01", "AE02", "AE03", "AE04",
                                           "AE05", "AE06", "AE07", "AE08", "AE09"};
    // The table is indexed from 'A': 'K' is index 10, which gives "AC08".
    if (vk >= 'A' && vk <= 'Z')
        return letters[vk - 'A'];
    // The digits table is indexed from '0', and '0' gives "AE10".
    if (vk >= '0' && vk <= '9')
        return digits[vk - '0'];
    switch (vk) {
    case 0xBA: return "AC10";
    case 0xBB: return "AE12";
    case 0xBC: return "AB08";
    case 0xBD: return "AE11";
    case 0xBE: return "AB09";
    case 0xBF: return "AB10";
    case 0xC0: return "TLDE";
    case 0xDB: return "AD11";
    case 0xDC: return "BKSL";
    case 0xDD: return "AD12";
    case 0xDE: return "AC11";
    // Null tells the caller there is no position to try when no key on the current layout carries
    // the keysym.
    default: return nullptr;
    }
}

} // namespace ormivex
