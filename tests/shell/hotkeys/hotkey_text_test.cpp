// The key text grammar, the fields of a list line and the virtual-key table.
#include "shell/hotkeys/hotkey_text.h"
#include "shell/hotkeys/virtual_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace ormivex;

namespace {

struct GrammarCase {
    const char* text;
    int modifiers;
    int keyCode; // 0: binds nothing
};

TEST(HotKeyGrammar, KeyTexts)
{
    const GrammarCase cases[] = {
        {"ctrl+alt+F5", 3, 116},
        {"Ctrl+Shift+1", 6, 49},
        {"Alt+Q+W", 1, 'W'},      // a later key name replaces an earlier one
        {"A+B+C+D+Ctrl", 0, 'D'}, // only four parts are looked at
        {"Ctrl", 2, 0},           // modifiers only bind nothing
        {"ctrl+shift+K", 6, 'K'},
        {"ctrl+shift+k", 6, 'K'},
        {"Shift+Alt+Ctrl+F12", 7, 123},
        {"F1", 0, 112},
        {"F13", 0, 'F'},        // only F1..F12 are function keys
        {"Ctrl+SPACE", 2, 'S'}, // a longer name gives its first letter
        {"Ctrl+Pause", 2, 'P'},
        {" ctrl + alt + x ", 3, 'X'}, // parts are trimmed
        {"ctrl++alt+++x", 3, 'X'},    // runs of "+" count as one
        {"+ctrl+x+", 2, 'X'},
        {"ctrl+ +x", 2, 'X'}, // a blank part is skipped, yet counts among the four
        {"ctrl+ +alt+ +x", 3, 0},
        {"Ctrl+.", 2, 46},     // "." has the code of Delete
        {"Ctrl+-", 2, 45},     // "-" that of Insert
        {"Ctrl+я", 2, 0x042F}, // upper-cased; a code with no key
        {"", 0, 0},
        {"+", 0, 0},
        {"shift+shift", 4, 0},
    };
    for (const GrammarCase& c : cases) {
        const HotKeyCombo combo = HotKey_Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(combo.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(combo.keyCode, c.keyCode) << c.text;
        EXPECT_EQ(combo.hasKey(), c.keyCode != 0) << c.text;
    }
}

TEST(HotKeyGrammar, StopKeyNamesKeysWithoutCharacters)
{
    const GrammarCase cases[] = {
        {"Ctrl+Shift+Pause", 6, 0x13}, {"ctrl+break", 2, 0x13}, {"Alt+Esc", 1, 0x1B},
        {"Ctrl+Space", 2, 0x20},       {"Ctrl+Home", 2, 0x24},  {"Shift+F13", 4, 124},
        {"Ctrl+F5", 2, 116},           {"Ctrl+Q", 2, 'Q'},      {"Ctrl+Shift", 6, 0},
    };
    for (const GrammarCase& c : cases) {
        const HotKeyCombo combo = HotKey_ParseNamed(QString::fromUtf8(c.text));
        EXPECT_EQ(combo.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(combo.keyCode, c.keyCode) << c.text;
    }
}

TEST(HotKeyLineFields, SplitAtTabs)
{
    struct {
        const char* line;
        const char* field1;
        const char* field2;
    } const cases[] = {
        {"ctrl+K  \t  /s/a.pas", "ctrl+K", "/s/a.pas"},
        {"ctrl+K\t\t\t/s/a.pas\tmore", "ctrl+K", "/s/a.pas"}, // a run of TABs counts as one
        {"ctrl+K", "ctrl+K", ""},
        {"\t/s/a.pas", "", "/s/a.pas"},
        {"  Alt+F1  \t  /s/with blank.pas  ", "Alt+F1", "/s/with blank.pas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HotKey_Field1(QString::fromUtf8(c.line)), QString::fromUtf8(c.field1)) << c.line;
        EXPECT_EQ(HotKey_Field2(QString::fromUtf8(c.line)), QString::fromUtf8(c.field2)) << c.line;
    }
    EXPECT_EQ(HotKey_MakeLine("Alt+X", "/s/x.pas"), QStringLiteral("Alt+X  \t  /s/x.pas"));
    EXPECT_EQ(HotKey_IdOf(" 42 "), 42);
    EXPECT_EQ(HotKey_IdOf("x"), 0);
    EXPECT_EQ(HotKey_IdOf(""), 0);
}

TEST(VirtualKeys, CodesToKeys)
{
    struct {
        int code;
        unsigned long sym;
    } const cases[] = {
        {'K', XK_k},     {'1', XK_1},    {112, XK_F1},     {123, XK_F12}, {45, XK_Insert},
        {46, XK_Delete}, {36, XK_Home},  {37, XK_Left},    {38, XK_Up},   {39, XK_Right},
        {40, XK_Down},   {32, XK_space}, {0x13, XK_Pause}, {0x042F, 0},   {'@', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKey_KeySym(c.code), c.sym) << c.code;
    EXPECT_STREQ(VirtualKey_Position('K'), "AC08");
    EXPECT_STREQ(VirtualKey_Position('Q'), "AD01");
    EXPECT_STREQ(VirtualKey_Position('0'), "AE10");
    EXPECT_EQ(VirtualKey_Position(112), nullptr);
}

} // namespace
