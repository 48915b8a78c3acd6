// A Wayland client that types into the compositor's seat through one virtual
// keyboard (zwp_virtual_keyboard_v1) with the ordinary evdev "us" keymap, so
// that Wayland and X11 (Xwayland) clients both read the key codes they expect.
// One keyboard lives for the whole sequence: after it is created the keys
// wait a lead-in, so a client's reaction to the new keyboard (a new keymap,
// its shortcut inhibitor) is in place before the first key.
//
//   virtual_keyboard STEP...
//     text:ab???          types the characters (Shift where the keymap needs it)
//     key:Escape          presses and releases one key, by its keysym name
//     chord:super+Return  holds the modifiers (super, alt, ctrl, shift) around a key
//     sleep:300           waits 300 ms
//     pace:8              from here on 8 ms from one key's press to the next
//                         (37 unless set)
//   virtual_keyboard -
//     one keyboard until standard input ends or says "end": sequences of
//     steps, one step a line, each ended by an empty line; "done" on standard
//     output once a sequence has reached the compositor ("bad step" when a
//     step cannot be typed, and nothing of that sequence is).
//
// Exit code 0 when every key went out and the compositor took them, 2 on a
// bad step, 3 when the compositor offers no seat or no virtual keyboards, or
// refuses the keys.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wayland_virtual_keyboard.h"

namespace {
constexpr int LEAD_IN_MS = 250;
constexpr int DEFAULT_PACE_MS = 37;  // from one key's press to the next
// The pace the keys are typed at: a third of it from a key's press to its
// release, the rest before the next press. pace:N changes it.
int hold_ms = DEFAULT_PACE_MS / 3;
int between_ms = DEFAULT_PACE_MS - DEFAULT_PACE_MS / 3;
constexpr uint32_t KEY_RELEASED = 0;
constexpr uint32_t KEY_PRESSED = 1;
constexpr uint32_t KEYMAP_FORMAT_XKB_V1 = 1;
constexpr int EVDEV_OFFSET = 8;  // xkb key codes are evdev codes plus 8

struct Event {
    bool is_pause;
    xkb_keycode_t keycode;  // when not a pause
    bool pressed;
    int pause_ms;  // when a pause
};
constexpr int MAX_LINE = 4096;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void pause_ms(int ms) {
    const timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

uint32_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The key and shift level that give `keysym` in the first layout; false when
// the keymap has it on no key or only beyond Shift.
bool find_key(xkb_keymap* keymap, xkb_keysym_t keysym, xkb_keycode_t& keycode, bool& shifted) {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap);
             key <= xkb_keymap_max_keycode(keymap); ++key) {
            if (level >= xkb_keymap_num_levels_for_key(keymap, key, 0)) continue;
            const xkb_keysym_t* syms = nullptr;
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

bool keycode_of(xkb_keymap* keymap, const char* keysym_name, xkb_keycode_t& keycode) {
    bool shifted = false;
    const xkb_keysym_t keysym = xkb_keysym_from_name(keysym_name, XKB_KEYSYM_NO_FLAGS);
    return keysym != XKB_KEY_NoSymbol && find_key(keymap, keysym, keycode, shifted) && !shifted;
}

// Presses the modifiers in order, then the key, and lets go in reverse.
void add_chord(std::vector<Event>& events, const std::vector<xkb_keycode_t>& keys) {
    for (xkb_keycode_t key : keys) {
        events.push_back({false, key, true, 0});
        events.push_back({true, 0, false, hold_ms});
    }
    for (std::size_t i = keys.size(); i-- > 0;) {
        events.push_back({false, keys[i], false, 0});
        events.push_back({true, 0, false, i == 0 ? between_ms : hold_ms});
    }
}

bool add_text(std::vector<Event>& events, xkb_keymap* keymap, const char* text) {
    xkb_keycode_t shift = 0;
    if (!keycode_of(keymap, "Shift_L", shift)) return false;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80) return false;  // plain ASCII is all the tests type
        xkb_keycode_t key = 0;
        bool shifted = false;
        if (!find_key(keymap, xkb_utf32_to_keysym(byte), key, shifted)) return false;
        if (shifted) {
            add_chord(events, {shift, key});
        } else {
            add_chord(events, {key});
        }
    }
    return true;
}

bool add_step(std::vector<Event>& events, xkb_keymap* keymap, const std::string& step) {
    const std::size_t colon = step.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = step.substr(0, colon);
    const std::string value = step.substr(colon + 1);
    if (kind == "text") return add_text(events, keymap, value.c_str());
    if (kind == "sleep" || kind == "pace") {
        char* end = nullptr;
        const long ms = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || ms < 0 || ms > 600000) return false;
        if (kind == "sleep") {
            events.push_back({true, 0, false, static_cast<int>(ms)});
        } else {
            hold_ms = static_cast<int>(ms) / 3;
            between_ms = static_cast<int>(ms) - hold_ms;
        }
        return true;
    }
    if (kind != "key" && kind != "chord") return false;
    std::vector<xkb_keycode_t> keys;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = value.find('+', start);
        std::string name = value.substr(start, plus == std::string::npos ? plus : plus - start);
        const bool last = plus == std::string::npos;
        if (!last) {
            if (name == "super") name = "Super_L";
            if (name == "alt") name = "Alt_L";
            if (name == "ctrl") name = "Control_L";
            if (name == "shift") name = "Shift_L";
        }
        xkb_keycode_t key = 0;
        if (!keycode_of(keymap, name.c_str(), key)) return false;
        keys.push_back(key);
        if (last) break;
        if (kind == "key") return false;
        start = plus + 1;
    }
    add_chord(events, keys);
    return true;
}

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t /*version*/) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

// The keymap as the compositor wants it: a file to map, ending in a zero.
int keymap_file(xkb_keymap* keymap, uint32_t& size) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == nullptr) return -1;
    size = static_cast<uint32_t>(std::strlen(text) + 1);
    const int fd = memfd_create("vorta-keymap", MFD_CLOEXEC);
    bool written = fd >= 0;
    for (uint32_t done = 0; written && done < size;) {
        const ssize_t n = write(fd, text + done, size - done);
        written = n > 0;
        if (written) done += static_cast<uint32_t>(n);
    }
    std::free(text);
    if (!written && fd >= 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the events; the modifiers follow the keys through a state of the
// same keymap, as the compositor does not work them out from the keys.
void type_events(zwp_virtual_keyboard_v1* keyboard, wl_display* display, xkb_keymap* keymap,
                 const std::vector<Event>& events) {
    xkb_state* state = xkb_state_new(keymap);
    uint32_t sent_mods = 0;
    for (const Event& event : events) {
        if (event.is_pause) {
            wl_display_flush(display);
            pause_ms(event.pause_ms);
            continue;
        }
        zwp_virtual_keyboard_v1_key(keyboard, now_ms(), event.keycode - EVDEV_OFFSET,
                                    event.pressed ? KEY_PRESSED : KEY_RELEASED);
        xkb_state_update_key(state, event.keycode, event.pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
        const uint32_t depressed = xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED);
        const uint32_t latched = xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED);
        const uint32_t locked = xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED);
        const uint32_t mods = depressed | latched | locked;
        if (mods != sent_mods) {
            zwp_virtual_keyboard_v1_modifiers(keyboard, depressed, latched, locked,
                                              xkb_state_serialize_layout(state,
                                                                         XKB_STATE_LAYOUT_EFFECTIVE));
            sent_mods = mods;
        }
    }
    xkb_state_unref(state);
}

// Sequences from standard input, each answered on standard output.
bool type_from_input(zwp_virtual_keyboard_v1* keyboard, wl_display* display, xkb_keymap* keymap) {
    char line[MAX_LINE];
    std::vector<Event> events;
    bool good = true;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        if (std::strcmp(line, "end") == 0) break;
        if (line[0] != '\0') {
            good = add_step(events, keymap, line) && good;
            continue;
        }
        if (good) {
            type_events(keyboard, display, keymap, events);
            if (wl_display_roundtrip(display) < 0) return false;
        }
        std::puts(good ? "done" : "bad step");
        std::fflush(stdout);
        events.clear();
        good = true;
    }
    return true;
}

// Types the events given on the command line, or sequences from standard
// input when there are none, through one keyboard.
int run(xkb_keymap* keymap, const std::vector<Event>& events, bool from_input) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_keyboard: no Wayland display\n");
        return 3;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display);
    int code = 0;
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "virtual_keyboard: the compositor offers %s\n",
                     globals.seat == nullptr ? "no seat" : "no virtual keyboards");
        code = 3;
    } else {
        uint32_t size = 0;
        const int fd = keymap_file(keymap, size);
        zwp_virtual_keyboard_v1* keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
        bool typed = fd >= 0;
        if (typed) {
            zwp_virtual_keyboard_v1_keymap(keyboard, KEYMAP_FORMAT_XKB_V1, fd, size);
            close(fd);
            wl_display_roundtrip(display);
            pause_ms(LEAD_IN_MS);
            if (from_input) {
                typed = type_from_input(keyboard, display, keymap);
            } else {
                type_events(keyboard, display, keymap, events);
            }
        }
        // Everything typed has reached the compositor before the keyboard goes.
        if (!typed || wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "virtual_keyboard: the compositor refused the keys\n");
            code = 3;
        }
        zwp_virtual_keyboard_v1_destroy(keyboard);
        wl_display_roundtrip(display);
    }
    if (globals.manager != nullptr) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.manager));
    if (globals.seat != nullptr) wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr) return 2;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    int code = keymap == nullptr ? 2 : 0;
    std::vector<Event> events;
    const bool from_input = argc == 2 && std::strcmp(argv[1], "-") == 0;
    for (int i = 1; i < argc && code == 0 && !from_input; ++i) {
        if (!add_step(events, keymap, argv[i])) {
            std::fprintf(stderr, "virtual_keyboard: cannot type '%s'\n", argv[i]);
            code = 2;
        }
    }
    if (code == 0) code = run(keymap, events, from_input);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return code;
}
