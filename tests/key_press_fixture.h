/*
 * Gives the key press tables a form of press that can be compared directly, along with the
 * modifier bits and key numbers their rows are written in.
 */
#pragma once
#include <vector>

#include "platform/pc/dos_keys.h"

// What the tables of key presses share: the codes of a press as a list, the
// modifiers by short names, and the HID usages of the keys they press.

inline std::vector<int> codes_of(DosKeyPress press) {
    // Only the codes within the length are copied. The unused second slot of a one-code press may
    // hold 0, which would otherwise look like a real code; a press of length 0 becomes an empty
    // list, the tables' way of saying that the key gives nothing.
    std::vector<int> codes;
    for (int i = 0; i < press.length; ++i) codes.push_back(press.codes[i]);
    return codes;
}

// These are mask bits, so a row can combine them, as in CTRL | ALT.
inline constexpr unsigned SHIFT = KEY_MOD_SHIFT;
inline constexpr unsigned CTRL = KEY_MOD_CTRL;
inline constexpr unsigned ALT = KEY_MOD_ALT;

// Usages are neither scan codes nor Linux input codes: Q is usage 20 here, but its DOS scan code
// is 16.
inline constexpr int USAGE_E = 8;
inline constexpr int USAGE_J = 13;
inline constexpr int USAGE_Q = 20;
inline constexpr int USAGE_X = 27;
inline constexpr int USAGE_1 = 30;
inline constexpr int USAGE_2 = 31;
inline constexpr int USAGE_6 = 35;
inline constexpr int USAGE_EQUAL = 46;
inline constexpr int USAGE_LEFT_BRACKET = 47;
inline constexpr int USAGE_APOSTROPHE = 52;
inline constexpr int USAGE_GRAVE = 53;
inline constexpr int USAGE_F10 = 67;
inline constexpr int USAGE_F11 = 68;
inline constexpr int USAGE_INSERT = 73;
inline constexpr int USAGE_PAGE_UP = 75;
inline constexpr int USAGE_DELETE = 76;
inline constexpr int USAGE_END = 77;
inline constexpr int USAGE_PAGE_DOWN = 78;
inline constexpr int USAGE_KEYPAD_ENTER = 88;
inline constexpr int USAGE_KEYPAD_1 = 89;
inline constexpr int USAGE_KEYPAD_5 = 93;
inline constexpr int USAGE_MENU = 101;
inline constexpr int USAGE_VOLUME_UP = 128;
inline constexpr int USAGE_KATAKANA_HIRAGANA = 136;
inline constexpr int USAGE_HENKAN = 138;
inline constexpr int USAGE_MUHENKAN = 139;
inline constexpr int USAGE_HANGUL = 144;
inline constexpr int USAGE_HANJA = 145;
inline constexpr int USAGE_RIGHT_CTRL = 228;
inline constexpr int USAGE_RIGHT_ALT = 230;
