#pragma once
#include <cstdint>

// Translation of keyboard input into the key codes a DOS program reads: one
// character code for a key with a character, or 0 and then the PC scan code
// for a key without one. Keys are named by their USB HID usage (the number the
// keyboard itself sends), characters by their Unicode code point; characters
// come out in code page 437.

// Modifier keys held during a key press.
inline constexpr unsigned KEY_MOD_SHIFT = 1u << 0;
inline constexpr unsigned KEY_MOD_CTRL = 1u << 1;
inline constexpr unsigned KEY_MOD_ALT = 1u << 2;

// What one key press puts into the keyboard buffer: nothing, one code, or the
// two codes of an extended key (0, then its scan code).
struct DosKeyPress {
    uint8_t length;  // 0, 1 or 2
    uint8_t codes[2];
};

inline constexpr DosKeyPress NO_KEY_PRESS = {0, {0, 0}};

// Some HID usages the rest of the platform refers to.
inline constexpr int HID_USAGE_A = 4;
inline constexpr int HID_USAGE_C = 6;
inline constexpr int HID_USAGE_Z = 29;
inline constexpr int HID_USAGE_RETURN = 40;
inline constexpr int HID_USAGE_ESCAPE = 41;
inline constexpr int HID_USAGE_BACKSPACE = 42;
inline constexpr int HID_USAGE_TAB = 43;
inline constexpr int HID_USAGE_SPACE = 44;
inline constexpr int HID_USAGE_SLASH = 56;
inline constexpr int HID_USAGE_CAPS_LOCK = 57;
inline constexpr int HID_USAGE_F1 = 58;
inline constexpr int HID_USAGE_F12 = 69;
inline constexpr int HID_USAGE_SCROLL_LOCK = 71;
inline constexpr int HID_USAGE_PAUSE = 72;
inline constexpr int HID_USAGE_HOME = 74;
inline constexpr int HID_USAGE_RIGHT = 79;
inline constexpr int HID_USAGE_LEFT = 80;
inline constexpr int HID_USAGE_DOWN = 81;
inline constexpr int HID_USAGE_UP = 82;
inline constexpr int HID_USAGE_NUM_LOCK = 83;
inline constexpr int HID_USAGE_KEYPAD_1 = 89;
inline constexpr int HID_USAGE_LEFT_CTRL = 224;
inline constexpr int HID_USAGE_LEFT_SHIFT = 225;
inline constexpr int HID_USAGE_LEFT_ALT = 226;
inline constexpr int HID_USAGE_RIGHT_GUI = 231;

// The PC (set 1) scan code of the key at `usage`, 0 where a PC keyboard has no
// such key.
uint8_t pc_scan_code(int usage);

// Shift, Ctrl, Alt, the Windows keys and the lock keys: held or toggled to
// change other keys, they give no key code of their own.
bool is_modifier_key(int usage);

// Ctrl+C and Ctrl+Break, which DOS turns into the interrupt signal rather than
// a key. `key_character` is the character the keyboard layout puts on the key
// unshifted (SDL's keycode), 0 when it has none.
bool is_interrupt_key(int usage, uint32_t key_character, unsigned modifiers);

// The codes of a key press that brings no character of its own: Enter, Esc,
// the function and cursor keys, and every key with Ctrl or Alt held, as the
// PC's keyboard services give them. Ctrl+letter follows the layout's letter
// when `key_character` is one; Alt+key follows the key's position. Nothing for
// a key whose character can only come from the text it types.
DosKeyPress dos_key_for_key_down(int usage, uint32_t key_character, unsigned modifiers);

// The press for one typed character: its code page 437 code (the question
// marks of scripts without ? count as ?), or when that code page lacks it, 0
// and the scan code of the key that typed it (`usage`, 0 when no key is
// known), or a lone 0 without a key.
DosKeyPress dos_key_for_character(uint32_t code_point, int usage);

// Code page 437 code of a Unicode character, -1 when the code page lacks it.
// Codes 1 to 31 and 127 stand for the code page's symbols there (the smiling
// faces, card suits, arrows and so on), not for control characters.
int16_t cp437_from_unicode(uint32_t code_point);

// The Unicode character that code page 437 shows for `code`; 0 for code 0.
uint32_t unicode_from_cp437(uint8_t code);
