/*
 * Checks how one key press, as a keyboard layout describes it, becomes the codes a DOS program
 * reads, and how Linux input codes become the key numbers used in that description. Each row is
 * converted by a single call with no following key, so even a dead key has to answer by itself.
 * The results take three forms: one character code, a 0 followed by a second code, or nothing. The
 * second table covers the earlier step, where a Linux code without a counterpart must give usage
 * 0.
 */
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

#include "key_press_fixture.h"
#include "platform/pc/layout_keys.h"

namespace {

// One row of the conversion table. An empty expected list means the press must produce no code at
// all, which differs from {0}, a real code.
struct PressCase {
    const char* name;
    // The rows fill this in order with the key's usage, its keysym, the character typed, the
    // character without modifiers, the modifier mask and a flag. The flag is true in the AltGr
    // rows but also for Ctrl+Alt+F1 and Ctrl+Break, so it does not by itself mean that a character
    // was typed.
    LayoutKeyPress press;
    std::vector<int> expected;
};

// A typed character with a code in the PC's code page gives that code: ä, 0xE4, becomes 132. One
// without it falls back on the key's place, so the Cyrillic letter on Q gives 0 and scan code 16.
// The two numbers must be read together: {0, 13} is the key right of the minus, while {13} alone
// is Enter.
TEST(LayoutKeys, EveryPressGivesItsOwnCodesAtOnce) {
    // Neither the key's place nor its symbol decides everywhere. Ctrl+a on the Q key gives 1,
    // following the letter, yet Ctrl+C on a Cyrillic layout is swallowed, following the place.
    // Right Alt gives nothing as AltGr or Alt, {0, 0x38} as Compose and {0, 0xF2} as Hangul. A
    // change to one rule should be checked against these neighbouring rows.
    const PressCase cases[] = {
        {"a", {HID_USAGE_A, XKB_KEY_a, 'a', 'a', 0, false}, {97}},
        {"Shift+a", {HID_USAGE_A, XKB_KEY_A, 'A', 'a', SHIFT, false}, {65}},
        {"Shift+/ is the question mark",
         {HID_USAGE_SLASH, XKB_KEY_question, '?', '/', SHIFT, false},
         {63}},
        {"Space", {HID_USAGE_SPACE, XKB_KEY_space, ' ', ' ', 0, false}, {32}},
        {"the layout's letter, not the key's place",
         {USAGE_Q, XKB_KEY_a, 'a', 'a', 0, false},
         {97}},
        {"ä from its own key", {USAGE_APOSTROPHE, XKB_KEY_adiaeresis, 0xE4, 0xE4, 0, false}, {132}},
        {"a Cyrillic letter: 0 and the key's scan code",
         {USAGE_Q, XKB_KEY_Cyrillic_shorti, 0x439, 0x439, 0, false},
         {0, 16}},
        {"AltGr+q typing @", {USAGE_Q, XKB_KEY_at, '@', 'q', 0, true}, {64}},
        {"AltGr+e typing the euro sign",
         {USAGE_E, XKB_KEY_EuroSign, 0x20AC, 'e', 0, true},
         {0, 18}},
        // Control characters come from the key's row of the PC's table.
        {"Enter", {HID_USAGE_RETURN, XKB_KEY_Return, '\r', '\r', 0, false}, {13}},
        {"Shift+Tab", {HID_USAGE_TAB, XKB_KEY_ISO_Left_Tab, 0, '\t', SHIFT, false}, {0, 15}},
        {"Escape", {HID_USAGE_ESCAPE, XKB_KEY_Escape, 27, 27, 0, false}, {27}},
        {"F5 counts as a question mark's code", {62, XKB_KEY_F5, 0, 0, 0, false}, {0, 63}},
        {"Up", {HID_USAGE_UP, XKB_KEY_Up, 0, 0, 0, false}, {0, 72}},
        {"keypad 1 with Num Lock", {USAGE_KEYPAD_1, XKB_KEY_KP_1, '1', 0, 0, false}, {49}},
        {"keypad 1 without Num Lock", {USAGE_KEYPAD_1, XKB_KEY_KP_End, 0, 0, 0, false}, {0, 79}},
        {"Ctrl+a", {HID_USAGE_A, XKB_KEY_a, 'a', 'a', CTRL, false}, {1}},
        {"Ctrl+a on a layout with a on the Q key",
         {USAGE_Q, XKB_KEY_a, 'a', 'a', CTRL, false},
         {1}},
        {"Alt+x", {USAGE_X, XKB_KEY_x, 'x', 'x', ALT, false}, {0, 45}},
        {"Alt+Tab", {HID_USAGE_TAB, XKB_KEY_Tab, '\t', '\t', ALT, false}, {0, 165}},
        {"Ctrl+1 has no code: its character answers",
         {USAGE_1, XKB_KEY_1, '1', '1', CTRL, false},
         {49}},
        {"Ctrl+Alt+F1", {HID_USAGE_F1, XKB_KEY_XF86Switch_VT_1, 0, 0, CTRL | ALT, true}, {0, 104}},
        // Ctrl+C and Ctrl+Break are swallowed whole.
        {"Ctrl+C", {HID_USAGE_C, XKB_KEY_c, 'c', 'c', CTRL, false}, {}},
        {"Ctrl+C on a Cyrillic layout",
         {HID_USAGE_C, XKB_KEY_Cyrillic_es, 0x441, 0x441, CTRL, false},
         {}},
        {"Ctrl+Break", {HID_USAGE_PAUSE, XKB_KEY_Break, 0, 0, CTRL, true}, {}},
        // Keys that change other keys give nothing of their own.
        {"Shift", {HID_USAGE_LEFT_SHIFT, XKB_KEY_Shift_L, 0, 0, SHIFT, false}, {}},
        {"AltGr", {USAGE_RIGHT_ALT, XKB_KEY_ISO_Level3_Shift, 0, 0, 0, false}, {}},
        {"Right Alt as Alt", {USAGE_RIGHT_ALT, XKB_KEY_Alt_R, 0, 0, ALT, false}, {}},
        {"Windows key", {HID_USAGE_RIGHT_GUI, XKB_KEY_Super_R, 0, 0, 0, false}, {}},
        {"Caps Lock", {HID_USAGE_CAPS_LOCK, XKB_KEY_Caps_Lock, 0, 0, 0, false}, {}},
        {"Num Lock", {HID_USAGE_NUM_LOCK, XKB_KEY_Num_Lock, 0, 0, 0, false}, {}},
        {"the layout switch", {HID_USAGE_LEFT_SHIFT, XKB_KEY_ISO_Next_Group, 0, 0, ALT, false}, {}},
        {"a modifier key without a keysym",
         {HID_USAGE_LEFT_CTRL, XKB_KEY_NoSymbol, 0, 0, 0, false},
         {}},
        // A dead key answers at once with the accent it stands for.
        {"dead acute: ´ is not in the code page",
         {USAGE_EQUAL, XKB_KEY_dead_acute, 0, 0, 0, false},
         {0, 13}},
        {"dead grave", {USAGE_EQUAL, XKB_KEY_dead_grave, 0, 0, SHIFT, false}, {96}},
        {"dead circumflex", {USAGE_LEFT_BRACKET, XKB_KEY_dead_circumflex, 0, 0, 0, false}, {94}},
        {"dead tilde", {USAGE_APOSTROPHE, XKB_KEY_dead_tilde, 0, 0, 0, false}, {126}},
        {"dead diaeresis: ¨ is not in the code page",
         {USAGE_LEFT_BRACKET, XKB_KEY_dead_diaeresis, 0, 0, SHIFT, false},
         {0, 26}},
        {"a dead key without a spacing accent",
         {USAGE_Q, XKB_KEY_dead_hook, 0, 0, 0, false},
         {0, 16}},
        // The Compose key and the mode keys of Japanese and Korean keyboards.
        {"Compose on the menu key", {USAGE_MENU, XKB_KEY_Multi_key, 0, 0, 0, false}, {0, 0x5D}},
        {"Compose on Right Alt", {USAGE_RIGHT_ALT, XKB_KEY_Multi_key, 0, 0, 0, false}, {0, 0x38}},
        {"the menu key", {USAGE_MENU, XKB_KEY_Menu, 0, 0, 0, false}, {0, 0x5D}},
        {"Henkan", {USAGE_HENKAN, XKB_KEY_Henkan_Mode, 0, 0, 0, false}, {0, 0x79}},
        {"Muhenkan", {USAGE_MUHENKAN, XKB_KEY_Muhenkan, 0, 0, 0, false}, {0, 0x7B}},
        {"Hiragana_Katakana",
         {USAGE_KATAKANA_HIRAGANA, XKB_KEY_Hiragana_Katakana, 0, 0, 0, false},
         {0, 0x70}},
        {"Zenkaku_Hankaku on the key left of 1",
         {USAGE_GRAVE, XKB_KEY_Zenkaku_Hankaku, 0, 0, 0, false},
         {0, 41}},
        {"Hangul", {USAGE_HANGUL, XKB_KEY_Hangul, 0, 0, 0, false}, {0, 0xF2}},
        {"Hanja", {USAGE_HANJA, XKB_KEY_Hangul_Hanja, 0, 0, 0, false}, {0, 0xF1}},
        {"Hangul on Right Alt", {USAGE_RIGHT_ALT, XKB_KEY_Hangul, 0, 0, ALT, false}, {0, 0xF2}},
        {"Hanja on Right Ctrl",
         {USAGE_RIGHT_CTRL, XKB_KEY_Hangul_Hanja, 0, 0, CTRL, false},
         {0, 0xF1}},
        // The question marks of layouts without U+003F count as ?.
        {"Arabic question mark",
         {HID_USAGE_SLASH, XKB_KEY_Arabic_question_mark, 0x61F, 0x61F, SHIFT, false},
         {63}},
        {"full-width question mark",
         {HID_USAGE_SLASH, XKB_KEY_NoSymbol, 0xFF1F, 0, 0, false},
         {63}},
        {"a key the PC lacks", {USAGE_VOLUME_UP, XKB_KEY_XF86AudioRaiseVolume, 0, 0, 0, false}, {}},
        {"no key at all", {0, XKB_KEY_NoSymbol, 0, 0, 0, false}, {}},
    };
    for (const PressCase& c : cases) {
        // Comparing lists checks the length as well as the codes, and a failing row is named
        // without stopping the rows after it.
        EXPECT_EQ(codes_of(dos_key_for_layout_press(c.press)), c.expected) << c.name;
    }
}

// The two numberings differ even for common keys: Linux code 30 is A, whereas usage 30 is the
// digit 1. Passing one where the other is expected would therefore pick another key instead of
// failing visibly.
TEST(LayoutKeys, LinuxInputCodesNameThePcKeys) {
    const struct {
        int evdev_code;
        // Zero stands for no key. The last four rows expect it for code 0, for the gap at 84, for
        // 128 just above the highest code mapped here, and for a negative code, so the lookup has
        // to check both ends of its range.
        int usage;
    } cases[] = {
        {1, HID_USAGE_ESCAPE},
        {30, HID_USAGE_A},
        {53, HID_USAGE_SLASH},
        {57, HID_USAGE_SPACE},
        {88, HID_USAGE_F12},
        {93, 136},
        {97, 228},
        {100, 230},
        {103, HID_USAGE_UP},
        {119, HID_USAGE_PAUSE},
        {122, 144},
        {127, 101},
        {0, 0},
        {84, 0},
        {128, 0},
        {-1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage_from_evdev_code(c.evdev_code), c.usage) << c.evdev_code;
}
}  // namespace
