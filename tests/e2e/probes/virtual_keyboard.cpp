// A Wayland client that types into the compositor's seat through one virtual
// keyboard (zwp_virtual_keyboard_v1) with the ordinary evdev "us" keymap, so
// that Wayland and X11 (Xwayland) clients both read the key codes they expect.
// One keyboard lives for the whole run: after it is created the keys wait a
// lead-in, so a client's reaction to the new keyboard (a new keymap, its
// shortcut inhibitor) is in place before the first key.
//
//   virtual_keyboard STEP...   types the steps (key_steps.h: text:ab???,
//                              chord:super+Return, key:Escape, sleep:300, pace:8)
//   virtual_keyboard -         types sequences from standard input until it
//                              ends or says "end", each answered with "done"
//                              once the compositor has it (key_steps_serve)
//
// Exit code 0 when every key went out and the compositor took them, 2 on a
// bad step, 3 when the compositor offers no seat or no virtual keyboards, or
// refuses the keys.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "key_steps.h"
#include "wayland_globals.h"
#include "wayland_virtual_keyboard.h"

namespace {
constexpr uint32_t KEYMAP_FORMAT_XKB_V1 = 1;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void on_global(Globals& globals, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t /*version*/) {
    bind_global(registry, name, interface, wl_seat_interface, globals.seat);
    bind_global(registry, name, interface, zwp_virtual_keyboard_manager_v1_interface,
                globals.manager);
}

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

struct Keyboard {
    wl_display* display;
    zwp_virtual_keyboard_v1* keyboard;
    xkb_keymap* keymap;
};

// Sends the events and returns once the compositor has them; the modifiers
// follow the keys through a state of the same keymap, as the compositor does
// not work them out from the keys.
bool type_events(const std::vector<KeyEvent>& events, void* context) {
    const auto* to = static_cast<const Keyboard*>(context);
    xkb_state* state = xkb_state_new(to->keymap);
    uint32_t sent_mods = 0;
    for (const KeyEvent& event : events) {
        if (event.is_pause) {
            wl_display_flush(to->display);
            key_steps_pause(event.pause_ms);
            continue;
        }
        zwp_virtual_keyboard_v1_key(to->keyboard, event_time_ms(),
                                    event.keycode - EVDEV_KEYCODE_OFFSET,
                                    event.pressed ? WAYLAND_KEY_PRESSED : WAYLAND_KEY_RELEASED);
        xkb_state_update_key(state, event.keycode, event.pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
        const uint32_t depressed = xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED);
        const uint32_t latched = xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED);
        const uint32_t locked = xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED);
        const uint32_t mods = depressed | latched | locked;
        if (mods != sent_mods) {
            zwp_virtual_keyboard_v1_modifiers(
                to->keyboard, depressed, latched, locked,
                xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
            sent_mods = mods;
        }
    }
    xkb_state_unref(state);
    return wl_display_roundtrip(to->display) >= 0;
}

// Types the events given on the command line, or sequences from standard
// input when there are none, through one keyboard.
int run(KeySteps& steps, const std::vector<KeyEvent>& events, bool from_input) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_keyboard: no Wayland display\n");
        return 3;
    }
    Globals globals;
    wl_registry* registry = bind_globals<on_global>(display, globals);
    int code = 0;
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "virtual_keyboard: the compositor offers %s\n",
                     globals.seat == nullptr ? "no seat" : "no virtual keyboards");
        code = 3;
    } else {
        uint32_t size = 0;
        const int fd = keymap_file(steps.keymap, size);
        zwp_virtual_keyboard_v1* keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
        bool typed = fd >= 0;
        if (typed) {
            zwp_virtual_keyboard_v1_keymap(keyboard, KEYMAP_FORMAT_XKB_V1, fd, size);
            close(fd);
            wl_display_roundtrip(display);
            key_steps_pause(KEY_STEPS_LEAD_IN_MS);
            Keyboard to = {display, keyboard, steps.keymap};
            typed =
                from_input ? key_steps_serve(steps, type_events, &to) : type_events(events, &to);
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
    KeySteps steps;
    int code = key_steps_open(steps) ? 0 : 2;
    std::vector<KeyEvent> events;
    const bool from_input = argc == 2 && std::strcmp(argv[1], "-") == 0;
    for (int i = 1; i < argc && code == 0 && !from_input; ++i) {
        if (!key_steps_add(steps, events, argv[i])) {
            std::fprintf(stderr, "virtual_keyboard: cannot type '%s'\n", argv[i]);
            code = 2;
        }
    }
    if (code == 0) code = run(steps, events, from_input);
    key_steps_close(steps);
    return code;
}
