// Types into a KWin session through KWin's fake input (org_kde_kwin_fake_input,
// which KWin grants without asking where KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
// is set) as the keys of the evdev "us" keymap: KWin works the modifiers out
// from the keys itself, as for a keyboard of its own. One fake input device
// serves all the sequences on standard input (key_steps.h: text:ab???,
// chord:alt+Tab, key:Escape, sleep:300), each answered with "done" once KWin
// has its keys.
//
//   kwin_fake_keys      (WAYLAND_DISPLAY names KWin's socket)
//
// Exit code 0 at the end of the input, 2 when the keymap cannot be made, 3
// when KWin offers no fake input or drops the connection.
#include <wayland-client.h>

#include <cstdio>
#include <vector>

#include "fake-input-client-protocol.h"
#include "key_steps.h"
#include "wayland_globals.h"

namespace {
// Keys came in version 4 of the protocol.
constexpr uint32_t FAKE_INPUT_KEYS_VERSION = 4;
// KWin makes the device when the client binds the interface; clients see a
// new keyboard appear on the seat (KEY_STEPS_LEAD_IN_MS).

struct Client {
    wl_display* display;
    org_kde_kwin_fake_input* fake_input;
};

void on_global(Client& client, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    if (version < FAKE_INPUT_KEYS_VERSION) return;
    bind_global(registry, name, interface, org_kde_kwin_fake_input_interface, client.fake_input,
                FAKE_INPUT_KEYS_VERSION);
}

bool type_events(const std::vector<KeyEvent>& events, void* context) {
    const auto* client = static_cast<const Client*>(context);
    for (const KeyEvent& event : events) {
        if (event.is_pause) {
            wl_display_flush(client->display);
            key_steps_pause(event.pause_ms);
            continue;
        }
        org_kde_kwin_fake_input_keyboard_key(
            client->fake_input, event.keycode - EVDEV_KEYCODE_OFFSET,
            event.pressed ? WAYLAND_KEY_PRESSED : WAYLAND_KEY_RELEASED);
    }
    return wl_display_roundtrip(client->display) >= 0;
}

int run(KeySteps& steps) {
    Client client = {wl_display_connect(nullptr), nullptr};
    if (client.display == nullptr) {
        std::fprintf(stderr, "kwin_fake_keys: no Wayland display\n");
        return 3;
    }
    wl_registry* registry = bind_globals<on_global>(client.display, client);
    int code = 0;
    if (client.fake_input == nullptr) {
        std::fprintf(stderr, "kwin_fake_keys: the compositor offers no fake input with keys\n");
        code = 3;
    } else {
        org_kde_kwin_fake_input_authenticate(client.fake_input, "VORTA's tests",
                                             "types the keys of an end-to-end test");
        wl_display_roundtrip(client.display);
        key_steps_pause(KEY_STEPS_LEAD_IN_MS);
        if (!key_steps_serve(steps, type_events, &client)) {
            std::fprintf(stderr, "kwin_fake_keys: the compositor dropped the connection\n");
            code = 3;
        }
        org_kde_kwin_fake_input_destroy(client.fake_input);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(client.display);
    return code;
}
}  // namespace

int main() {
    KeySteps steps;
    const int code = key_steps_open(steps) ? run(steps) : 2;
    key_steps_close(steps);
    return code;
}
