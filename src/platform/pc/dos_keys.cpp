#include "platform/pc/dos_keys.h"

#include <array>
#include <cstddef>

namespace {
// A cell of the key table: NONE, a character code 1 to 255, or EXT | n for an
// extended key that reads as 0 and then n.
constexpr uint16_t NONE = 0;
constexpr uint16_t EXT = 0x100;

// One key of the PC keyboard as its BIOS reports it. Keys that type a
// character leave `normal` and `shift` as NONE: that character comes from the
// text the keyboard layout produces.
struct KeyRow {
    uint8_t usage;
    uint8_t scan;
    uint16_t normal;
    uint16_t shift;
    uint16_t ctrl;
    uint16_t alt;
};

constexpr KeyRow character_key(uint8_t usage, uint8_t scan, uint16_t ctrl, uint16_t alt) {
    return {usage, scan, NONE, NONE, ctrl, alt};
}

constexpr KeyRow letter(uint8_t usage, uint8_t scan) {
    // Ctrl+A is 1 through Ctrl+Z 26; Alt+letter is 0 and the letter's scan code.
    return character_key(usage, scan, static_cast<uint16_t>(usage - HID_USAGE_A + 1),
                         static_cast<uint16_t>(EXT | scan));
}

constexpr KeyRow function_key(uint8_t usage, uint8_t scan, uint8_t normal, uint8_t shift,
                              uint8_t ctrl, uint8_t alt) {
    return {usage,
            scan,
            static_cast<uint16_t>(EXT | normal),
            static_cast<uint16_t>(EXT | shift),
            static_cast<uint16_t>(EXT | ctrl),
            static_cast<uint16_t>(EXT | alt)};
}

// The cursor block and the keypad without Num Lock share their scan codes;
// only the gray keys have Alt codes.
constexpr KeyRow cursor_key(uint8_t usage, uint8_t scan, uint8_t ctrl, uint8_t alt) {
    return {usage,
            scan,
            static_cast<uint16_t>(EXT | scan),
            static_cast<uint16_t>(EXT | scan),
            static_cast<uint16_t>(EXT | ctrl),
            alt == 0 ? NONE : static_cast<uint16_t>(EXT | alt)};
}

constexpr KeyRow key_alone(uint8_t usage, uint8_t scan) {
    return {usage, scan, NONE, NONE, NONE, NONE};
}

constexpr uint16_t ext(uint8_t scan) {
    return static_cast<uint16_t>(EXT | scan);
}

// Scan codes are those of the PC's set 1; the F11 and F12 codes 133 to 140 are
// what the enhanced keyboard services report for those two keys.
constexpr KeyRow KEY_TABLE[] = {
    letter(4, 30),
    letter(5, 48),
    letter(6, 46),
    letter(7, 32),
    letter(8, 18),
    letter(9, 33),
    letter(10, 34),
    letter(11, 35),
    letter(12, 23),
    letter(13, 36),
    letter(14, 37),
    letter(15, 38),
    letter(16, 50),
    letter(17, 49),
    letter(18, 24),
    letter(19, 25),
    letter(20, 16),
    letter(21, 19),
    letter(22, 31),
    letter(23, 20),
    letter(24, 22),
    letter(25, 47),
    letter(26, 17),
    letter(27, 45),
    letter(28, 21),
    letter(29, 44),
    // Digits 1 to 9 and 0: Alt gives 120 to 129; Ctrl+2 is the NUL key, Ctrl+6 code 30.
    character_key(30, 2, NONE, ext(120)),
    character_key(31, 3, ext(3), ext(121)),
    character_key(32, 4, NONE, ext(122)),
    character_key(33, 5, NONE, ext(123)),
    character_key(34, 6, NONE, ext(124)),
    character_key(35, 7, 30, ext(125)),
    character_key(36, 8, NONE, ext(126)),
    character_key(37, 9, NONE, ext(127)),
    character_key(38, 10, NONE, ext(128)),
    character_key(39, 11, NONE, ext(129)),
    {HID_USAGE_RETURN, 28, 13, 13, 10, ext(28)},
    {HID_USAGE_ESCAPE, 1, 27, 27, 27, ext(1)},
    {HID_USAGE_BACKSPACE, 14, 8, 8, 127, ext(14)},
    {HID_USAGE_TAB, 15, 9, ext(15), ext(148), ext(165)},
    character_key(HID_USAGE_SPACE, 57, 32, 32),
    character_key(45, 12, 31, ext(130)),                // - _
    character_key(46, 13, NONE, ext(131)),              // = +
    character_key(47, 26, 27, ext(26)),                 // [ {
    character_key(48, 27, 29, ext(27)),                 // ] }
    character_key(49, 43, 28, ext(43)),                 // backslash |
    character_key(50, 43, 28, ext(43)),                 // the key left of Enter on ISO keyboards
    character_key(51, 39, NONE, ext(39)),               // ; :
    character_key(52, 40, NONE, ext(40)),               // ' "
    character_key(53, 41, NONE, ext(41)),               // ` ~
    character_key(54, 51, NONE, ext(51)),               // , <
    character_key(55, 52, NONE, ext(52)),               // . >
    character_key(HID_USAGE_SLASH, 53, NONE, ext(53)),  // / ?
    function_key(58, 59, 59, 84, 94, 104),
    function_key(59, 60, 60, 85, 95, 105),
    function_key(60, 61, 61, 86, 96, 106),
    function_key(61, 62, 62, 87, 97, 107),
    function_key(62, 63, 63, 88, 98, 108),
    function_key(63, 64, 64, 89, 99, 109),
    function_key(64, 65, 65, 90, 100, 110),
    function_key(65, 66, 66, 91, 101, 111),
    function_key(66, 67, 67, 92, 102, 112),
    function_key(67, 68, 68, 93, 103, 113),
    function_key(68, 87, 133, 135, 137, 139),
    function_key(69, 88, 134, 136, 138, 140),
    cursor_key(73, 82, 146, 162),  // Insert
    cursor_key(HID_USAGE_HOME, 71, 119, 151),
    cursor_key(75, 73, 132, 153),  // Page Up
    cursor_key(76, 83, 147, 163),  // Delete
    cursor_key(77, 79, 117, 159),  // End
    cursor_key(78, 81, 118, 161),  // Page Down
    cursor_key(HID_USAGE_RIGHT, 77, 116, 157),
    cursor_key(HID_USAGE_LEFT, 75, 115, 155),
    cursor_key(HID_USAGE_DOWN, 80, 145, 160),
    cursor_key(HID_USAGE_UP, 72, 141, 152),
    character_key(84, 53, ext(149), ext(164)),  // keypad /
    character_key(85, 55, ext(150), ext(55)),   // keypad *
    character_key(86, 74, ext(142), ext(74)),   // keypad -
    character_key(87, 78, ext(144), ext(78)),   // keypad +
    {88, 28, 13, 13, 10, ext(166)},             // keypad Enter
    // Keypad 1 to 9, 0 and the point; with Num Lock on they type digits instead.
    cursor_key(89, 79, 117, 0),
    cursor_key(90, 80, 145, 0),
    cursor_key(91, 81, 118, 0),
    cursor_key(92, 75, 115, 0),
    cursor_key(93, 76, 143, 0),
    cursor_key(94, 77, 116, 0),
    cursor_key(95, 71, 119, 0),
    cursor_key(96, 72, 141, 0),
    cursor_key(97, 73, 132, 0),
    cursor_key(98, 82, 146, 0),
    cursor_key(99, 83, 147, 0),
    character_key(100, 86, NONE, NONE),   // the extra key beside left Shift on ISO keyboards
    character_key(135, 115, NONE, NONE),  // Japanese ro
    character_key(137, 125, NONE, NONE),  // Japanese yen
    // Keys with no code of their own: only their scan codes, for the presses
    // that must still answer (a Compose or Hangul key where a layout puts one).
    key_alone(70, 0x37),   // Print Screen
    key_alone(72, 0x45),   // Pause
    key_alone(101, 0x5D),  // the menu key
    key_alone(136, 0x70),  // Japanese katakana/hiragana
    key_alone(138, 0x79),  // Japanese henkan
    key_alone(139, 0x7B),  // Japanese muhenkan
    key_alone(144, 0xF2),  // Korean hangul
    key_alone(145, 0xF1),  // Korean hanja
    key_alone(146, 0x78),  // Japanese katakana
    key_alone(147, 0x77),  // Japanese hiragana
    key_alone(148, 0x76),  // Japanese zenkaku/hankaku
    key_alone(HID_USAGE_CAPS_LOCK, 0x3A),
    key_alone(HID_USAGE_SCROLL_LOCK, 0x46),
    key_alone(HID_USAGE_NUM_LOCK, 0x45),
    key_alone(HID_USAGE_LEFT_CTRL, 0x1D),
    key_alone(HID_USAGE_LEFT_SHIFT, 0x2A),
    key_alone(HID_USAGE_LEFT_ALT, 0x38),
    key_alone(227, 0x5B),  // left Windows key
    key_alone(228, 0x1D),  // right Ctrl
    key_alone(229, 0x36),  // right Shift
    key_alone(230, 0x38),  // right Alt
    key_alone(HID_USAGE_RIGHT_GUI, 0x5C),
};

const KeyRow* find_key(int usage) {
    for (const KeyRow& row : KEY_TABLE) {
        if (row.usage == usage) return &row;
    }
    return nullptr;
}

DosKeyPress press_from_cell(uint16_t cell) {
    if (cell == NONE) return NO_KEY_PRESS;
    if ((cell & EXT) != 0) return {2, {0, static_cast<uint8_t>(cell & 0xFF)}};
    return {1, {static_cast<uint8_t>(cell), 0}};
}

bool is_layout_letter(uint32_t key_character) {
    return key_character >= 'a' && key_character <= 'z';
}

// What code page 437 shows for each code: ASCII from 32 to 126, symbols below
// and at 127, accented letters, box drawing and mathematics above.
constexpr std::array<uint16_t, 256> CP437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Layouts without a ? of their own put one of these in its place: Arabic's
// question mark (Debian's ara layout has no U+003F at all) and the full-width
// one of Chinese and Japanese. They count as ?, so that three of them end the
// toy on every layout.
constexpr uint32_t QUESTION_MARK_STAND_INS[] = {0x061F, 0xFF1F};
}  // namespace

uint8_t pc_scan_code(int usage) {
    const KeyRow* row = find_key(usage);
    return row == nullptr ? 0 : row->scan;
}

bool is_modifier_key(int usage) {
    return (usage >= HID_USAGE_LEFT_CTRL && usage <= HID_USAGE_RIGHT_GUI) ||
           usage == HID_USAGE_CAPS_LOCK || usage == HID_USAGE_NUM_LOCK ||
           usage == HID_USAGE_SCROLL_LOCK;
}

bool is_interrupt_key(int usage, uint32_t key_character, unsigned modifiers) {
    if ((modifiers & KEY_MOD_CTRL) == 0) return false;
    // Break is Ctrl with Pause on the enhanced keyboard, Ctrl with Scroll Lock
    // on the older one.
    if (usage == HID_USAGE_PAUSE || usage == HID_USAGE_SCROLL_LOCK) return true;
    if ((modifiers & KEY_MOD_ALT) != 0) return false;
    if (is_layout_letter(key_character)) return key_character == 'c';
    return usage == HID_USAGE_C;
}

DosKeyPress dos_key_for_key_down(int usage, uint32_t key_character, unsigned modifiers) {
    const KeyRow* row = find_key(usage);
    if (row == nullptr) return NO_KEY_PRESS;
    // The BIOS looks at Alt first, then Ctrl, then Shift.
    if ((modifiers & KEY_MOD_ALT) != 0) return press_from_cell(row->alt);
    if ((modifiers & KEY_MOD_CTRL) != 0) {
        const bool is_letter_key = usage >= HID_USAGE_A && usage <= HID_USAGE_Z;
        if (is_letter_key && is_layout_letter(key_character)) {
            return {1, {static_cast<uint8_t>(key_character - 'a' + 1), 0}};
        }
        return press_from_cell(row->ctrl);
    }
    if ((modifiers & KEY_MOD_SHIFT) != 0) return press_from_cell(row->shift);
    return press_from_cell(row->normal);
}

DosKeyPress dos_key_for_character(uint32_t code_point, int usage) {
    for (const uint32_t stand_in : QUESTION_MARK_STAND_INS) {
        if (code_point == stand_in) return {1, {'?', 0}};
    }
    const int16_t code = cp437_from_unicode(code_point);
    if (code >= 0) return {1, {static_cast<uint8_t>(code), 0}};
    const uint8_t scan = pc_scan_code(usage);
    if (scan != 0) return {2, {0, scan}};
    return {1, {0, 0}};
}

int16_t cp437_from_unicode(uint32_t code_point) {
    if (code_point == 0) return -1;
    if (code_point >= 0x20 && code_point <= 0x7E) return static_cast<int16_t>(code_point);
    for (std::size_t code = 1; code < CP437.size(); ++code) {
        if (CP437[code] == code_point) return static_cast<int16_t>(code);
    }
    return -1;
}

uint32_t unicode_from_cp437(uint8_t code) {
    return CP437[code];
}
