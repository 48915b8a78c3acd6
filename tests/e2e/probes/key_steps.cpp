/*
 * Turns written steps into a flat list of key presses, releases and pauses, and runs a line-based
 * loop that hands each finished list to a caller's sender. Opening compiles the keymap that every
 * key lookup searches, so it comes before adding or serving steps. Each step appends to the
 * caller's list, except a pace step, which only changes the timings kept in the shared state;
 * these last into later sequences. A failed step may leave events behind, which the serving loop
 * discards with the rest of its sequence.
 */
#include "key_steps.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int DEFAULT_PACE_MS = 37;
constexpr int MAX_LINE = 4096;

// A third of the pace from a key's press to its release, the rest before the
// next press.
void set_pace(KeySteps& steps, int pace_ms) {
    // The division rounds down and the rest goes to the gap, so the two add up to the pace: 37
    // gives 12 and 25.
    steps.hold_ms = pace_ms / 3;
    steps.between_ms = pace_ms - steps.hold_ms;
}

// The key and shift level that give `keysym` in the first layout; false when
// the keymap has it on no key or only beyond Shift.
bool find_key(xkb_keymap* keymap, xkb_keysym_t keysym, xkb_keycode_t& keycode, bool& shifted) {
    // Level is the outer loop so that a key giving the keysym without Shift wins over a lower key
    // code that needs Shift.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap);
             key <= xkb_keymap_max_keycode(keymap); ++key) {
            if (level >= xkb_keymap_num_levels_for_key(keymap, key, 0)) continue;
            const xkb_keysym_t* syms = nullptr;
            // The count must be 1 before syms[0] is read; levels with no keysym or several are
            // passed over.
            if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) == 1 &&
                syms[0] == keysym) {
                keycode = key;
                shifted = level == 1;
                return true;
            }
        }
    }
    return false;
}

// Refuses keysyms that need Shift, since callers press the bare key: "a" passes, "A" does not.
bool keycode_of(xkb_keymap* keymap, const char* keysym_name, xkb_keycode_t& keycode) {
    bool shifted = false;
    const xkb_keysym_t keysym = xkb_keysym_from_name(keysym_name, XKB_KEYSYM_NO_FLAGS);
    return keysym != XKB_KEY_NoSymbol && find_key(keymap, keysym, keycode, shifted) && !shifted;
}

// Presses the modifiers in order, then the key, and lets go in reverse.
void add_chord(const KeySteps& steps, std::vector<KeyEvent>& events,
               const std::vector<xkb_keycode_t>& keys) {
    // For {shift, key} at pace 37: shift down, 12 ms, key down, 12 ms, key up, 12 ms, shift up, 25
    // ms.
    for (xkb_keycode_t key : keys) {
        events.push_back({false, key, true, 0});
        events.push_back({true, 0, false, steps.hold_ms});
    }
    // The index is unsigned, so it is tested before it is decremented; the body sees size - 1 down
    // to 0.
    for (std::size_t i = keys.size(); i-- > 0;) {
        events.push_back({false, keys[i], false, 0});
        events.push_back({true, 0, false, i == 0 ? steps.between_ms : steps.hold_ms});
    }
}

bool add_text(const KeySteps& steps, std::vector<KeyEvent>& events, const char* text) {
    xkb_keycode_t shift = 0;
    if (!keycode_of(steps.keymap, "Shift_L", shift)) return false;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80) return false;  // plain ASCII is all the tests type
        xkb_keycode_t key = 0;
        bool shifted = false;
        if (!find_key(steps.keymap, xkb_utf32_to_keysym(byte), key, shifted)) return false;
        if (shifted) {
            add_chord(steps, events, {shift, key});
        } else {
            add_chord(steps, events, {key});
        }
    }
    return true;
}

bool add_keys(const KeySteps& steps, std::vector<KeyEvent>& events, const std::string& value,
              bool chord) {
    std::vector<xkb_keycode_t> keys;
    for (std::size_t start = 0;;) {
        const std::size_t plus = value.find('+', start);
        // Without `chord` the whole value is one name. "super+Return" splits into "super", which
        // becomes Super_L, and "Return", which is looked up as written.
        const bool last = plus == std::string::npos || !chord;
        std::string name = last ? value.substr(start) : value.substr(start, plus - start);
        if (!last) {
            if (name == "super") name = "Super_L";
            if (name == "alt") name = "Alt_L";
            if (name == "ctrl") name = "Control_L";
            if (name == "shift") name = "Shift_L";
        }
        xkb_keycode_t key = 0;
        if (!keycode_of(steps.keymap, name.c_str(), key)) return false;
        keys.push_back(key);
        if (last) break;
        start = plus + 1;
    }
    add_chord(steps, events, keys);
    return true;
}
// "a:1500": presses the key, lets go 1500 ms later.
bool add_hold(const KeySteps& steps, std::vector<KeyEvent>& events, const std::string& value) {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos) return false;
    xkb_keycode_t key = 0;
    char* end = nullptr;
    const long ms = std::strtol(value.c_str() + colon + 1, &end, 10);
    // The bounds also catch numbers too big for a long, which strtol clamps, and keep the cast to
    // int in range.
    if (*end != '\0' || ms < 0 || ms > 60000 ||
        !keycode_of(steps.keymap, value.substr(0, colon).c_str(), key)) {
        return false;
    }
    events.push_back({false, key, true, 0});
    events.push_back({true, 0, false, static_cast<int>(ms)});
    events.push_back({false, key, false, 0});
    events.push_back({true, 0, false, steps.between_ms});
    return true;
}
}  // namespace

bool key_steps_open(KeySteps& steps) {
    set_pace(steps, DEFAULT_PACE_MS);
    // Keeps XKB_DEFAULT_* environment variables from altering the layout.
    steps.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (steps.context == nullptr) return false;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    steps.keymap = xkb_keymap_new_from_names(steps.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return steps.keymap != nullptr;
}

void key_steps_close(KeySteps& steps) {
    // Both unref calls accept null, so closing also works after a failed open.
    xkb_keymap_unref(steps.keymap);
    xkb_context_unref(steps.context);
    steps.keymap = nullptr;
    steps.context = nullptr;
}

bool key_steps_add(KeySteps& steps, std::vector<KeyEvent>& events, const std::string& step) {
    const std::size_t colon = step.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = step.substr(0, colon);
    // Splits at the first colon only: "hold:9:1500" leaves "9:1500" for add_hold.
    const std::string value = step.substr(colon + 1);
    if (kind == "text") return add_text(steps, events, value.c_str());
    if (kind == "key" || kind == "chord") return add_keys(steps, events, value, kind == "chord");
    if (kind == "hold") return add_hold(steps, events, value);
    if (kind != "sleep" && kind != "pace") return false;
    char* end = nullptr;
    const long ms = std::strtol(value.c_str(), &end, 10);
    // An empty value needs its own test, because strtol would return 0 with `end` on the
    // terminator.
    if (value.empty() || *end != '\0' || ms < 0 || ms > 600000) return false;
    if (kind == "sleep") {
        events.push_back({true, 0, false, static_cast<int>(ms)});
    } else {
        set_pace(steps, static_cast<int>(ms));
    }
    return true;
}

bool key_steps_serve(KeySteps& steps, KeyTyper type, void* context) {
    char line[MAX_LINE];
    std::vector<KeyEvent> events;
    bool good = true;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        if (std::strcmp(line, "end") == 0) break;
        if (line[0] != '\0') {
            // The step is added before `good` is tested, so a pace step after a bad one still
            // takes effect.
            good = key_steps_add(steps, events, line) && good;
            continue;
        }
        if (good && !type(events, context)) return false;
        std::puts(good ? "done" : "bad step");
        // Output to a pipe is buffered, and a caller waiting for the answer would hang without the
        // flush.
        std::fflush(stdout);
        events.clear();
        good = true;
    }
    return true;
}

void key_steps_pause(int ms) {
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    const timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}
