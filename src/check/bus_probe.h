#pragma once
#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "check/desktop_settings.h"
#include "check/kernel_keys.h"

// What vorta-check asks through GIO: GNOME's settings (GSettings, from the
// user's dconf database), the permission store and logind, on the D-Bus
// connections the caller hands over (null: no such bus). Only reads; starts
// no bus.

// The session's bus where there is one to be had without starting one
// (DBUS_SESSION_BUS_ADDRESS, or the bus socket in XDG_RUNTIME_DIR); the
// system's bus. Null when none answers.
GDBusConnection* connect_session_bus();
GDBusConnection* connect_system_bus();

// One key of GSettings: its enum's nick or string, or its list of strings.
SettingValue read_gnome_setting(const char* schema, const char* key);

// org.gnome.mutter.wayland.keybindings switch-to-session-1 to 12.
std::vector<SettingValue> read_gnome_session_switches();

// GNOME Shell's answer for the toy in the permission store on `session`,
// and whether GNOME finds the toy's desktop entry.
ShortcutsAnswer ask_gnome_shortcuts_answer(GDBusConnection* session);

// What logind on `system` does with the keys now; nullopt when it does not
// answer.
std::optional<LogindKeys> ask_logind_keys(GDBusConnection* system);
