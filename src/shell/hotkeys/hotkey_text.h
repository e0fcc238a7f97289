// The texts of the hot key list: a line is the key text, two blanks, a TAB, two blanks and the script's
// full path; the key text ("ctrl+alt+F5") names the modifiers and one key, which the grammar below turns
// into a modifier sum and a Windows virtual-key code. Needs no window and no display.
#pragma once

#include <QString>

namespace ormivex {

// Modifier values of a hot key (the old system's values, summed).
enum HotKeyModifier { kModAlt = 1, kModCtrl = 2, kModShift = 4 };

struct HotKeyCombo {
    int modifiers = 0; // sum of HotKeyModifier values
    int keyCode = 0;   // Windows virtual-key code; 0 when the text names no key
    bool hasKey() const { return keyCode != 0; }
};

// The grammar of the hot key list. The text is upper-cased and split at "+" (runs of "+" count as one);
// only the first four parts are looked at, each trimmed, empty ones skipped. SHIFT, ALT and CTRL are the
// modifiers; any other part is the key name, and a later key name replaces an earlier one (so Alt+Q+W binds
// W). F1..F12 are the function keys 112..123; any other name gives the code of its first character, so
// SPACE gives the key S. A text of modifiers only binds nothing.
HotKeyCombo HotKey_Parse(const QString& keyText);

// The stop key's grammar: as HotKey_Parse, except that the names of keys without a character of their own
// (PAUSE, BREAK, ESC, SPACE, INSERT, DELETE, HOME, END, PGUP, PGDN, the arrows, TAB, ENTER, BACKSPACE and
// F1..F24) give those keys.
HotKeyCombo HotKey_ParseNamed(const QString& keyText);

// Field 1 of a line: the text before the first TAB, trimmed. Field 2: the text after it up to the next TAB,
// trimmed (a run of TABs counts as one).
QString HotKey_Field1(const QString& line);
QString HotKey_Field2(const QString& line);
// The line for a key text and a script path.
QString HotKey_MakeLine(const QString& keyText, const QString& scriptPath);

// A number as the identifier list holds it: the trimmed text read as an integer, 0 when it is none.
long long HotKey_IdOf(const QString& text);

} // namespace ormivex
