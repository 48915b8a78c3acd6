// Types into a mutter session (GNOME's compositor) through its remote-desktop
// D-Bus interface, as the keys of the evdev "us" keymap: one remote-desktop
// session, which mutter keeps only while this client stays connected, for
// all the sequences on standard input (key_steps.h: text:ab???,
// chord:alt+Tab, key:Escape, sleep:300), each answered with "done" once
// mutter has its keys.
//
//   mutter_keys      (DBUS_SESSION_BUS_ADDRESS names mutter's session bus)
//
// Exit code 0 at the end of the input, 2 when the keymap cannot be made, 3
// when mutter offers no remote desktop or refuses a key.
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "key_steps.h"

namespace {
constexpr const char* MUTTER_REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* REMOTE_DESKTOP_PATH = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* SESSION_INTERFACE = "org.gnome.Mutter.RemoteDesktop.Session";
// A compositor just started may not have put its remote desktop on the bus yet.
constexpr int WAIT_FOR_REMOTE_DESKTOP_MS = 30000;
constexpr int RETRY_MS = 200;

struct Session {
    GDBusConnection* bus;
    std::string path;
};

// Calls a method and waits for mutter's answer; false, said on standard
// error (unless `quiet`), when mutter refused it. Takes `arguments` (may be
// null).
bool call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
          GVariant* arguments, const GVariantType* reply_type, GVariant** reply = nullptr,
          bool quiet = false) {
    GError* error = nullptr;
    GVariant* answer =
        g_dbus_connection_call_sync(bus, MUTTER_REMOTE_DESKTOP, path, interface, method, arguments,
                                    reply_type, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (answer == nullptr) {
        if (!quiet) std::fprintf(stderr, "mutter_keys: %s: %s\n", method, error->message);
        g_error_free(error);
        return false;
    }
    if (reply != nullptr) {
        *reply = answer;
    } else {
        g_variant_unref(answer);
    }
    return true;
}

bool type_events(const std::vector<KeyEvent>& events, void* context) {
    const auto* session = static_cast<const Session*>(context);
    for (const KeyEvent& event : events) {
        if (event.is_pause) {
            key_steps_pause(event.pause_ms);
            continue;
        }
        const auto code = static_cast<guint32>(event.keycode - EVDEV_KEYCODE_OFFSET);
        if (!call(session->bus, session->path.c_str(), SESSION_INTERFACE, "NotifyKeyboardKeycode",
                  g_variant_new("(ub)", code, event.pressed ? TRUE : FALSE), nullptr)) {
            return false;
        }
    }
    return true;
}

int run(KeySteps& steps, GDBusConnection* bus) {
    GVariant* reply = nullptr;
    for (int waited_ms = 0;; waited_ms += RETRY_MS) {
        const bool last = waited_ms >= WAIT_FOR_REMOTE_DESKTOP_MS;
        if (call(bus, REMOTE_DESKTOP_PATH, MUTTER_REMOTE_DESKTOP, "CreateSession", nullptr,
                 G_VARIANT_TYPE("(o)"), &reply, !last)) {
            break;
        }
        if (last) return 3;
        key_steps_pause(RETRY_MS);
    }
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    Session session = {bus, path};
    g_variant_unref(reply);
    if (!call(bus, session.path.c_str(), SESSION_INTERFACE, "Start", nullptr, nullptr)) return 3;
    key_steps_pause(KEY_STEPS_LEAD_IN_MS);
    const bool typed = key_steps_serve(steps, type_events, &session);
    call(bus, session.path.c_str(), SESSION_INTERFACE, "Stop", nullptr, nullptr);
    return typed ? 0 : 3;
}
}  // namespace

int main() {
    KeySteps steps;
    if (!key_steps_open(steps)) {
        key_steps_close(steps);
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    int code = 3;
    if (bus == nullptr) {
        std::fprintf(stderr, "mutter_keys: no session bus: %s\n", error->message);
        g_error_free(error);
    } else {
        code = run(steps, bus);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    key_steps_close(steps);
    return code;
}
