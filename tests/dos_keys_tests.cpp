/*
 * Checks how key presses and typed characters become the codes a DOS program reads from the
 * keyboard. A press takes one of two paths: keys with a code of their own, and combinations with
 * Ctrl or Alt, are answered at key down, while plain text gives nothing there and arrives as a
 * character to be put into code page 437. Codes come as one number, or as 0 followed by a second
 * one for keys without a character. Interrupt and modifier keys are recognised by separate
 * questions.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "key_press_fixture.h"
#include "platform/pc/dos_keys.h"

namespace {

struct KeyDownCase {
    const char* name;
    int usage;
    // The layout's character for the key without the modifiers: Shift+slash still has '/' here. It
    // is 0 for keys that have none.
    uint32_t key_character;
    unsigned modifiers;
    // Empty when the key down yields no code, either because the text path delivers the key or
    // because it has none.
    std::vector<int> expected;
};

// Ctrl with a Latin letter gives the letter's place in the alphabet, so 'a' is 1 and 'z' is 26,
// wherever the layout puts it. If the character is not Latin, the key itself decides: 0x0439 on
// the Q key gives 17. Alt goes by the key's place instead, and wins over Ctrl when both are held.
TEST(DosKeys, KeyDownsGiveTheCodesOfThePcKeyboard) {
    const KeyDownCase cases[] = {
        {"Enter", HID_USAGE_RETURN, '\r', 0, {13}},
        {"keypad Enter", USAGE_KEYPAD_ENTER, 0, 0, {13}},
        {"Backspace", HID_USAGE_BACKSPACE, '\b', 0, {8}},
        {"Tab", HID_USAGE_TAB, '\t', 0, {9}},
        {"Shift+Tab", HID_USAGE_TAB, '\t', SHIFT, {0, 15}},
        {"Esc", HID_USAGE_ESCAPE, 27, 0, {27}},
        {"F1", HID_USAGE_F1, 0, 0, {0, 59}},
        {"F10", USAGE_F10, 0, 0, {0, 68}},
        {"F11", USAGE_F11, 0, 0, {0, 133}},
        {"F12", HID_USAGE_F12, 0, 0, {0, 134}},
        {"Shift+F1", HID_USAGE_F1, 0, SHIFT, {0, 84}},
        {"Ctrl+F1", HID_USAGE_F1, 0, CTRL, {0, 94}},
        {"Alt+F1", HID_USAGE_F1, 0, ALT, {0, 104}},
        {"Alt+F12", HID_USAGE_F12, 0, ALT, {0, 140}},
        {"Home", HID_USAGE_HOME, 0, 0, {0, 71}},
        {"Up", HID_USAGE_UP, 0, 0, {0, 72}},
        {"Page Up", USAGE_PAGE_UP, 0, 0, {0, 73}},
        {"Left", HID_USAGE_LEFT, 0, 0, {0, 75}},
        {"Right", HID_USAGE_RIGHT, 0, 0, {0, 77}},
        {"End", USAGE_END, 0, 0, {0, 79}},
        {"Down", HID_USAGE_DOWN, 0, 0, {0, 80}},
        {"Page Down", USAGE_PAGE_DOWN, 0, 0, {0, 81}},
        {"Insert", USAGE_INSERT, 0, 0, {0, 82}},
        {"Delete", USAGE_DELETE, 127, 0, {0, 83}},
        {"Shift+Up stays Up", HID_USAGE_UP, 0, SHIFT, {0, 72}},
        {"Ctrl+Left", HID_USAGE_LEFT, 0, CTRL, {0, 115}},
        {"Alt+Down", HID_USAGE_DOWN, 0, ALT, {0, 160}},
        {"keypad 1 without Num Lock is End", HID_USAGE_KEYPAD_1, 0, 0, {0, 79}},
        {"keypad 5 without Num Lock", USAGE_KEYPAD_5, 0, 0, {0, 76}},
        {"Ctrl+A", HID_USAGE_A, 'a', CTRL, {1}},
        {"Ctrl+Z", HID_USAGE_Z, 'z', CTRL, {26}},
        {"Ctrl+Shift+Z", HID_USAGE_Z, 'z', CTRL | SHIFT, {26}},
        {"Ctrl+A on a layout with A on the Q key", USAGE_Q, 'a', CTRL, {1}},
        {"Ctrl+letter on a non-Latin layout uses the key", USAGE_Q, 0x0439, CTRL, {17}},
        {"Ctrl+Enter", HID_USAGE_RETURN, '\r', CTRL, {10}},
        {"Ctrl+Backspace", HID_USAGE_BACKSPACE, '\b', CTRL, {127}},
        {"Ctrl+2 is the NUL key", USAGE_2, '2', CTRL, {0, 3}},
        {"Ctrl+6", USAGE_6, '6', CTRL, {30}},
        {"Ctrl+1 has no code", USAGE_1, '1', CTRL, {}},
        {"Alt+A", HID_USAGE_A, 'a', ALT, {0, 30}},
        {"Alt+X", USAGE_X, 'x', ALT, {0, 45}},
        {"Alt follows the key's place, not its letter", USAGE_Q, 'a', ALT, {0, 16}},
        {"Alt before Ctrl", USAGE_E, 'e', ALT | CTRL, {0, 18}},
        {"Alt+1", USAGE_1, '1', ALT, {0, 120}},
        {"Alt+Esc", HID_USAGE_ESCAPE, 27, ALT, {0, 1}},
        {"Alt+Tab", HID_USAGE_TAB, '\t', ALT, {0, 165}},
        {"a types its letter as text", HID_USAGE_A, 'a', 0, {}},
        {"Shift+slash types its question mark as text", HID_USAGE_SLASH, '/', SHIFT, {}},
        {"Space types as text", HID_USAGE_SPACE, ' ', 0, {}},
        {"a key the PC lacks", USAGE_VOLUME_UP, 0, 0, {}},
        {"no key at all", 0, 0, 0, {}},
    };
    for (const KeyDownCase& c : cases) {
        EXPECT_EQ(codes_of(dos_key_for_key_down(c.usage, c.key_character, c.modifiers)), c.expected)
            << c.name;
    }
}

// The letter is found as for the other Ctrl combinations, by the layout's character first and by
// the key only when that character is not Latin. Ctrl is required; Shift beside it changes
// nothing.
TEST(DosKeys, InterruptKeysAreCtrlCAndCtrlBreak) {
    EXPECT_TRUE(is_interrupt_key(HID_USAGE_C, 'c', CTRL));
    EXPECT_TRUE(is_interrupt_key(HID_USAGE_C, 'c', CTRL | SHIFT));
    EXPECT_TRUE(is_interrupt_key(HID_USAGE_PAUSE, 0, CTRL));
    EXPECT_TRUE(is_interrupt_key(HID_USAGE_SCROLL_LOCK, 0, CTRL));
    // The layout's C counts, wherever it lies; on a non-Latin layout the key.
    EXPECT_TRUE(is_interrupt_key(USAGE_J, 'c', CTRL));
    // The key in C's place types j on this layout, so it must not interrupt.
    EXPECT_FALSE(is_interrupt_key(HID_USAGE_C, 'j', CTRL));
    EXPECT_TRUE(is_interrupt_key(HID_USAGE_C, 0x0441, CTRL));

    EXPECT_FALSE(is_interrupt_key(HID_USAGE_C, 'c', 0));
    EXPECT_FALSE(is_interrupt_key(HID_USAGE_C, 'c', SHIFT));
    EXPECT_FALSE(is_interrupt_key(HID_USAGE_C, 'c', ALT));
    EXPECT_FALSE(is_interrupt_key(HID_USAGE_PAUSE, 0, 0));
    EXPECT_FALSE(is_interrupt_key(USAGE_2, '2', CTRL));  // 0 and 3, not the character 3
}

TEST(DosKeys, ModifierAndLockKeysAreModifiers) {
    // The left and right Ctrl, Shift, Alt and GUI keys have consecutive usages, which lets the
    // loop cover all eight.
    for (int usage = HID_USAGE_LEFT_CTRL; usage <= HID_USAGE_RIGHT_GUI; ++usage) {
        EXPECT_TRUE(is_modifier_key(usage)) << usage;
    }
    EXPECT_TRUE(is_modifier_key(HID_USAGE_CAPS_LOCK));
    EXPECT_TRUE(is_modifier_key(HID_USAGE_NUM_LOCK));
    // Scroll Lock is a modifier here and, with Ctrl, also an interrupt key. Code that drops
    // modifiers before asking is_interrupt_key would lose that interrupt.
    EXPECT_TRUE(is_modifier_key(HID_USAGE_SCROLL_LOCK));
    EXPECT_FALSE(is_modifier_key(HID_USAGE_A));
    EXPECT_FALSE(is_modifier_key(HID_USAGE_SPACE));
    EXPECT_FALSE(is_modifier_key(HID_USAGE_F1));
}

struct CharacterCase {
    uint32_t code_point;
    // The key that typed the character, or 0 for none. It matters only when the code page lacks
    // the character, because its scan code then follows the 0.
    int usage;
    std::vector<int> expected;
};

// A euro sign typed with the E key gives 0 and 18, the same pair as Alt+E. Without a key the 0
// stands alone.
TEST(DosKeys, CharactersComeOutInCodePage437) {
    const CharacterCase cases[] = {
        {'a', HID_USAGE_A, {97}},
        {'?', HID_USAGE_SLASH, {63}},
        {' ', HID_USAGE_SPACE, {32}},
        {'~', 0, {126}},
        {0x00E5, 0, {134}},  // å
        {0x00E4, 0, {132}},  // ä
        {0x00F6, 0, {148}},  // ö
        {0x00C5, 0, {143}},  // Å
        {0x00C4, 0, {142}},  // Ä
        {0x00D6, 0, {153}},  // Ö
        {0x00E9, 0, {130}},  // é
        {0x00FC, 0, {129}},  // ü
        {0x00DF, 0, {225}},  // ß
        {0x00BD, 0, {171}},  // ½
        {0x00A0, 0, {255}},  // no-break space
        {0x263A, 0, {1}},    // the smiling face of code 1
        {0x2302, 0, {127}},  // the house of code 127
        // Characters the code page lacks: 0 and the key's scan code, or a
        // lone 0 when no key typed them.
        {0x20AC, USAGE_E, {0, 18}},  // € with AltGr+E
        {0x1F600, HID_USAGE_A, {0, 30}},
        {0x1F600, 0, {0}},
        {0x00F8, 0x80, {0}},  // ø from a key the PC lacks
        // The question marks of scripts without ? count as ?.
        {0x061F, HID_USAGE_SLASH, {63}},  // Arabic
        {0xFF1F, 0, {63}},                // full-width
    };
    for (const CharacterCase& c : cases) {
        EXPECT_EQ(codes_of(dos_key_for_character(c.code_point, c.usage)), c.expected)
            << "U+" << std::hex << c.code_point;
    }
}

// Starts at 1 because code 0 has no character to come back from. The round trip also proves that
// no two codes share a code point, since one of them would return as the other.
TEST(DosKeys, EveryCodeOfTheCodePageRoundTrips) {
    for (int code = 1; code < 256; ++code) {
        const uint32_t code_point = unicode_from_cp437(static_cast<uint8_t>(code));
        EXPECT_EQ(cp437_from_unicode(code_point), code) << code;
    }
    EXPECT_EQ(unicode_from_cp437(0x80), 0x00C7u);  // Ç
    EXPECT_EQ(unicode_from_cp437(0xB0), 0x2591u);  // ░
    EXPECT_EQ(unicode_from_cp437(0xC9), 0x2554u);  // ╔
    EXPECT_EQ(unicode_from_cp437(0xE3), 0x03C0u);  // π
    EXPECT_EQ(unicode_from_cp437(0xFB), 0x221Au);  // √
    // Control characters are not characters of the code page.
    EXPECT_EQ(cp437_from_unicode(0), -1);
    // Code 13 has a picture in the code page and round-trips through that, but the control
    // character U+000D does not map to it. Enter gets its 13 at key down instead.
    EXPECT_EQ(cp437_from_unicode(0x0D), -1);
    EXPECT_EQ(cp437_from_unicode(0x1B), -1);
    EXPECT_EQ(cp437_from_unicode(0x7F), -1);
    EXPECT_EQ(cp437_from_unicode(0x00F8), -1);  // ø
    EXPECT_EQ(cp437_from_unicode(0xFFFD), -1);
}
}  // namespace
