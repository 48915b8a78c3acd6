#include "platform/pc/layout_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstddef>

namespace {
// Linux input codes 0 to 127, the keys of PC keyboards (the first 88 are the
// PC's own set 1 scan codes), and the USB HID usage of each.
constexpr std::array<uint8_t, 128> USAGE_OF_EVDEV_CODE = {
    0,  41,  30,  31,  32,  33,  34,  35, 36,  37,  38,  39,  45,  46,  42,  43,   // 0-15
    20, 26,  8,   21,  23,  28,  24,  12, 18,  19,  47,  48,  40,  224, 4,   22,   // 16-31
    7,  9,   10,  11,  13,  14,  15,  51, 52,  53,  225, 49,  29,  27,  6,   25,   // 32-47
    5,  17,  16,  54,  55,  56,  229, 85, 226, 44,  57,  58,  59,  60,  61,  62,   // 48-63
    63, 64,  65,  66,  67,  83,  71,  95, 96,  97,  86,  92,  93,  94,  87,  89,   // 64-79
    90, 91,  98,  99,  0,   148, 100, 68, 69,  135, 146, 147, 138, 136, 139, 140,  // 80-95
    88, 228, 84,  70,  230, 0,   74,  82, 75,  80,  79,  77,  81,  78,  73,  76,   // 96-111
    0,  127, 129, 128, 102, 103, 215, 72, 0,   133, 144, 145, 137, 227, 231, 101,  // 112-127
};

// Keysyms of keys that change other keys: they give no code of their own.
bool is_modifier_keysym(uint32_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Last_Group_Lock) ||
           (keysym >= XKB_KEY_ISO_Level5_Shift && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock ||
           keysym == XKB_KEY_Scroll_Lock;
}

// The Compose key and the keys that switch an input method's modes (kana,
// kanji, hangul, hanja and the like) lie between these two.
constexpr uint32_t FIRST_MODE_KEYSYM = XKB_KEY_Multi_key;
constexpr uint32_t LAST_MODE_KEYSYM = XKB_KEY_Hangul_Special;

// The set 1 codes that Japanese and Korean keyboards send for their mode
// keys, wherever a layout puts the keysym; the other mode keys give the scan
// code of the key they are on.
struct ModeKeyCode {
    uint32_t keysym;
    uint8_t scan;
};
constexpr ModeKeyCode MODE_KEY_CODES[] = {
    {XKB_KEY_Hiragana_Katakana, 0x70}, {XKB_KEY_Henkan_Mode, 0x79},
    {XKB_KEY_Muhenkan, 0x7B},          {XKB_KEY_Hangul, 0xF2},
    {XKB_KEY_Hangul_Hanja, 0xF1},
};

// The spacing forms of the accents that dead keys put on the next letter.
struct DeadKeyCharacter {
    uint32_t keysym;
    uint32_t character;
};
constexpr DeadKeyCharacter DEAD_KEY_CHARACTERS[] = {
    {XKB_KEY_dead_grave, 0x0060},        {XKB_KEY_dead_acute, 0x00B4},
    {XKB_KEY_dead_circumflex, 0x005E},   {XKB_KEY_dead_tilde, 0x007E},
    {XKB_KEY_dead_macron, 0x00AF},       {XKB_KEY_dead_breve, 0x02D8},
    {XKB_KEY_dead_abovedot, 0x02D9},     {XKB_KEY_dead_diaeresis, 0x00A8},
    {XKB_KEY_dead_abovering, 0x02DA},    {XKB_KEY_dead_doubleacute, 0x02DD},
    {XKB_KEY_dead_caron, 0x02C7},        {XKB_KEY_dead_cedilla, 0x00B8},
    {XKB_KEY_dead_ogonek, 0x02DB},       {XKB_KEY_dead_iota, 0x037A},
    {XKB_KEY_dead_voiced_sound, 0x309B}, {XKB_KEY_dead_semivoiced_sound, 0x309C},
    {XKB_KEY_dead_abovecomma, 0x1FBF},   {XKB_KEY_dead_abovereversedcomma, 0x1FFE},
    {XKB_KEY_dead_currency, 0x00A4},     {XKB_KEY_dead_lowline, 0x005F},
};

bool is_dead_keysym(uint32_t keysym) {
    return (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_currency) ||
           (keysym >= XKB_KEY_dead_a && keysym <= XKB_KEY_dead_longsolidusoverlay);
}

// Control characters (Enter, Tab, Backspace, Escape, Delete) come from the
// key's own row of the PC's table, as they do on the PC: Shift+Tab is not a
// tab.
uint32_t printable(uint32_t character) {
    return character < 0x20 || character == 0x7F ? 0 : character;
}

// A press that brings no character and that the PC's table has no code for:
// 0 and the scan code of its key, so that it still answers; nothing for a key
// the PC keyboard lacks.
DosKeyPress press_of_key_alone(int usage) {
    const uint8_t scan = pc_scan_code(usage);
    if (scan == 0) return NO_KEY_PRESS;
    return {2, {0, scan}};
}

DosKeyPress mode_key_press(uint32_t keysym, int usage) {
    for (const ModeKeyCode& mode : MODE_KEY_CODES) {
        if (mode.keysym == keysym) return {2, {0, mode.scan}};
    }
    return press_of_key_alone(usage);
}
}  // namespace

int usage_from_evdev_code(int evdev_code) {
    if (evdev_code < 0 || static_cast<std::size_t>(evdev_code) >= USAGE_OF_EVDEV_CODE.size()) {
        return 0;
    }
    return USAGE_OF_EVDEV_CODE[static_cast<std::size_t>(evdev_code)];
}

uint32_t dead_key_character(uint32_t keysym) {
    for (const DeadKeyCharacter& dead : DEAD_KEY_CHARACTERS) {
        if (dead.keysym == keysym) return dead.character;
    }
    return 0;
}

DosKeyPress dos_key_for_layout_press(const LayoutKeyPress& press) {
    // The keysym counts before the key's place: a layout may put Compose,
    // Hangul or Hanja where a modifier key sits (Right Alt, Right Ctrl).
    if (press.keysym >= FIRST_MODE_KEYSYM && press.keysym <= LAST_MODE_KEYSYM) {
        return mode_key_press(press.keysym, press.usage);
    }
    if (is_modifier_keysym(press.keysym) ||
        (press.keysym == XKB_KEY_NoSymbol && is_modifier_key(press.usage))) {
        return NO_KEY_PRESS;
    }
    const uint32_t character = printable(press.character);
    const uint32_t base_character = printable(press.base_character);
    // Ctrl+C and Ctrl+Break would interrupt a DOS program; here they are
    // swallowed whole.
    if (is_interrupt_key(press.usage, base_character, press.modifiers)) return NO_KEY_PRESS;

    // A DOS keyboard driver made a dead key wait for the next key; here it
    // answers at once with its accent, which may not be in the code page.
    if (is_dead_keysym(press.keysym)) {
        const uint32_t accent = dead_key_character(press.keysym);
        return accent != 0 ? dos_key_for_character(accent, press.usage)
                           : press_of_key_alone(press.usage);
    }
    // AltGr is how many layouts type @, { or the euro sign: when it typed a
    // character, that character is the key.
    if (press.typed_with_altgr && character != 0) {
        return dos_key_for_character(character, press.usage);
    }
    if ((press.modifiers & (KEY_MOD_CTRL | KEY_MOD_ALT)) != 0) {
        const DosKeyPress combination =
            dos_key_for_key_down(press.usage, base_character, press.modifiers);
        if (combination.length != 0) return combination;
        // Where the PC has no code for the combination, the character typed
        // still answers, so that no key is dead.
        if (character != 0) return dos_key_for_character(character, press.usage);
        return press_of_key_alone(press.usage);
    }
    if (character != 0) return dos_key_for_character(character, press.usage);
    const DosKeyPress key_down = dos_key_for_key_down(press.usage, base_character, press.modifiers);
    if (key_down.length != 0) return key_down;
    return press_of_key_alone(press.usage);
}
