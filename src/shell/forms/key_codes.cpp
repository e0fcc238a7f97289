// The virtual-key table: Qt keys to the Windows codes scripts compare with VK_... constants.
#include "shell/forms/key_codes.h"

#include <QHash>

namespace ormivex::forms {

int virtualKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad modifier separates number-pad keys from main keys that Qt reports with the same
    // key code.
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Shifted symbols give the code of the key that types them: '!' gives 49 like '1', and ':'
    // gives 186 like ';'.
    static const QHash<int, int> table{{Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
                                       {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
                                       {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
                                       {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},
                                       {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
                                       {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},
                                       {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
                                       {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},
                                       {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
                                       {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
                                       {Qt::Key_Down, 40},        {Qt::Key_Print, 44},
                                       {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
                                       {Qt::Key_Help, 47},        {Qt::Key_Meta, 91},
                                       {Qt::Key_Super_L, 91},     {Qt::Key_Super_R, 92},
                                       {Qt::Key_Menu, 93},        {Qt::Key_NumLock, 144},
                                       {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
                                       {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
                                       {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},
                                       {Qt::Key_Less, 188},       {Qt::Key_Minus, 189},
                                       {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
                                       {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},
                                       {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},
                                       {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
                                       {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},
                                       {Qt::Key_Bar, 220},        {Qt::Key_BracketRight, 221},
                                       {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
                                       {Qt::Key_QuoteDbl, 222},   {Qt::Key_Exclam, 49},
                                       {Qt::Key_At, 50},          {Qt::Key_NumberSign, 51},
                                       {Qt::Key_Dollar, 52},      {Qt::Key_Percent, 53},
                                       {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},
                                       {Qt::Key_Asterisk, 56},    {Qt::Key_ParenLeft, 57},
                                       {Qt::Key_ParenRight, 48}};
    static const QHash<int, int> keypadTable{{Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
                                             {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
                                             {Qt::Key_Enter, 13}};
    // Consulted first, and only for keypad keys. Keypad '+' gives 107, while the main '+' gives
    // 187 from the table above.
    if (keypad)
        if (auto it = keypadTable.find(key); it != keypadTable.end())
            return it.value();
    if (auto it = table.find(key); it != table.end())
        return it.value();
    // Russian letters sit on the Latin keys of the standard layout.
    static const char16_t cyrillic[] = u"йцукенгшщзхъфывапролджэячсмитьбюё";
    static const char latin[] = "QWERTYUIOP\xDB\xDD"
                                "ASDFGHJKL\xBA\xDE"
                                "ZXCVBNM\xBC\xBE\xC0";
    // The key is lower-cased so both cases of a Russian letter match. The i-th character of the
    // Russian string maps to the i-th byte of the Latin one.
    const char16_t lower = char16_t(QChar::toLower(char32_t(key)));
    for (int i = 0; cyrillic[i]; ++i)
        if (cyrillic[i] == lower)
            return static_cast<unsigned char>(latin[i]);
    // Any key not matched above gives 0.
    return 0;
}

int shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Only the three modifiers and three mouse buttons are mapped, and ssDouble is never set here.
    // Example: Ctrl with the left button down gives 4 | 8 = 12.
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace ormivex::forms
