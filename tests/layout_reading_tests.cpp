// Presses read off Debian's own keyboard layouts (xkb-data, compiled by
// libxkbcommon as an X server or compositor compiles them), then turned
// into DOS key codes: each layout's first press of a key answers at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/layout_reading.h"

namespace {
// Linux input codes of the keys pressed below.
constexpr int KEY_GRAVE = 41;
constexpr int KEY_Q = 16;
constexpr int KEY_Y = 21;
constexpr int KEY_A = 30;
constexpr int KEY_C = 46;
constexpr int KEY_EQUAL = 13;
constexpr int KEY_LEFTBRACE = 26;
constexpr int KEY_SEMICOLON = 39;
constexpr int KEY_APOSTROPHE = 40;
constexpr int KEY_SLASH = 53;
constexpr int KEY_HENKAN = 92;
constexpr int KEY_KATAKANAHIRAGANA = 93;
constexpr int KEY_MUHENKAN = 94;
constexpr int KEY_RIGHTCTRL = 97;
constexpr int KEY_RIGHTALT = 100;
constexpr int KEY_HANGEUL = 122;
constexpr int KEY_HANJA = 123;

struct Layout {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};

Layout compile(const char* layout, const char* variant, const char* options) {
    Layout compiled;
    compiled.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names = {"evdev", "pc105", layout, variant, options};
    compiled.keymap =
        xkb_keymap_new_from_names(compiled.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (compiled.keymap != nullptr) compiled.state = xkb_state_new(compiled.keymap);
    return compiled;
}

void release(Layout& compiled) {
    xkb_state_unref(compiled.state);
    xkb_keymap_unref(compiled.keymap);
    xkb_context_unref(compiled.context);
}

// The codes of one press with the named real modifiers held ("Shift",
// "Lock", "Control", "Mod1", "Mod5" ...) in layout group `group`, as an X
// server reports the state of a key event.
std::vector<int> press(Layout& compiled, int evdev_code, std::vector<const char*> held,
                       uint32_t group = 0) {
    xkb_mod_mask_t mods = 0;
    for (const char* name : held) {
        mods |= xkb_mod_mask_t{1} << xkb_keymap_mod_get_index(compiled.keymap, name);
    }
    xkb_state_update_mask(compiled.state, mods, 0, 0, 0, 0, group);
    const DosKeyPress codes = dos_key_for_layout_press(read_layout_press(
        compiled.state, static_cast<xkb_keycode_t>(evdev_code) + XKB_KEYCODE_OF_EVDEV_0));
    std::vector<int> result;
    for (int i = 0; i < codes.length; ++i) result.push_back(codes.codes[i]);
    return result;
}

struct ReadingCase {
    const char* layout;
    const char* variant;
    const char* options;
    int evdev_code;
    std::vector<const char*> held;
    uint32_t group;
    std::vector<int> expected;
};

TEST(LayoutReading, EachLayoutsPressesAnswerWithTheirOwnCodes) {
    const ReadingCase cases[] = {
        {"us", "", "", KEY_SLASH, {"Shift"}, 0, {63}},
        {"us", "", "", KEY_SLASH, {}, 0, {47}},
        {"us", "", "", KEY_A, {"Lock"}, 0, {65}},
        {"us", "", "", KEY_C, {"Control"}, 0, {}},
        {"us", "", "", KEY_A, {"Mod1"}, 0, {0, 30}},
        {"us", "", "compose:ralt", KEY_RIGHTALT, {}, 0, {0, 0x38}},
        {"de", "", "", KEY_Y, {}, 0, {'z'}},
        {"de", "", "", KEY_Q, {"Mod5"}, 0, {'@'}},
        {"de", "", "", KEY_EQUAL, {}, 0, {0, 13}},  // dead acute
        {"se", "", "", KEY_EQUAL, {}, 0, {0, 13}},  // dead acute
        {"se", "", "", KEY_APOSTROPHE, {}, 0, {132}},
        {"us", "intl", "", KEY_GRAVE, {}, 0, {96}},                 // dead grave
        {"us", "intl", "", KEY_APOSTROPHE, {}, 0, {0, 40}},         // dead acute
        {"us", "intl", "", KEY_APOSTROPHE, {"Shift"}, 0, {0, 40}},  // dead diaeresis
        {"fr", "", "", KEY_LEFTBRACE, {}, 0, {94}},                 // dead circumflex
        {"jp", "", "", KEY_HENKAN, {}, 0, {0, 0x79}},
        {"jp", "", "", KEY_MUHENKAN, {}, 0, {0, 0x7B}},
        {"jp", "", "", KEY_KATAKANAHIRAGANA, {}, 0, {0, 0x70}},
        {"jp", "", "", KEY_GRAVE, {}, 0, {0, 41}},             // Zenkaku_Hankaku
        {"kr", "kr104", "", KEY_RIGHTALT, {}, 0, {0, 0xF2}},   // Hangul
        {"kr", "kr104", "", KEY_RIGHTCTRL, {}, 0, {0, 0xF1}},  // Hanja
        {"kr", "", "", KEY_HANGEUL, {}, 0, {0, 0xF2}},
        {"kr", "", "", KEY_HANJA, {}, 0, {0, 0xF1}},
        {"ru", "", "", KEY_Q, {}, 0, {0, 16}},  // й is not in the code page
        {"ru", "", "", KEY_C, {"Control"}, 0, {}},
        {"gr", "", "", KEY_A, {}, 0, {224}},             // α
        {"gr", "", "", KEY_SEMICOLON, {}, 0, {0, 39}},   // dead tonos
        {"ara", "", "", KEY_SLASH, {"Shift"}, 0, {63}},  // ؟
        {"us,ru", "", "", KEY_Q, {}, 0, {'q'}},
        {"us,ru", "", "", KEY_Q, {}, 1, {0, 16}},          // the second layout, switched to
        {"us,ru", "", "", KEY_SLASH, {"Shift"}, 1, {44}},  // ru's Shift+/ is a comma
    };
    for (const ReadingCase& c : cases) {
        Layout compiled = compile(c.layout, c.variant, c.options);
        const std::string name = std::string(c.layout) + "(" + c.variant + ") " + c.options +
                                 " key " + std::to_string(c.evdev_code);
        ASSERT_NE(compiled.state, nullptr) << name;
        EXPECT_EQ(press(compiled, c.evdev_code, c.held, c.group), c.expected) << name;
        release(compiled);
    }
}
}  // namespace
