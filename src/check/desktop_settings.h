#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"

// What GNOME's and KDE Plasma's own settings let a child's key do. Pure:
// the callers hand over the settings' values and the permission store's
// answer.

// ---- GNOME ----

// One key of GSettings: READ with its value (an enum's nick as `text`, a
// list as `strings`), MISSING when the schema or the key is not installed,
// UNREADABLE when no settings backend holds the user's settings.
struct SettingValue {
    Found found;
    std::string text;
    std::vector<std::string> strings;
};

// org.gnome.settings-daemon.plugins.power power-button-action.
Finding judge_gnome_power_button(const SettingValue& action);

// org.gnome.desktop.peripherals.touchpad send-events.
Finding judge_gnome_touchpad(const SettingValue& send_events);

// org.gnome.mutter.wayland.keybindings switch-to-session-1 to 12.
inline constexpr int GNOME_SESSION_SWITCHES = 12;
Finding judge_gnome_console_switch(const std::vector<SettingValue>& switch_to_session);

// GNOME Shell 43 asks once whether a program may hold its shortcuts and keeps
// the answer in the permission store (table "gnome", id "shortcuts-inhibitor"),
// by the program's desktop entry, as {"GRANTED"} or {"DENIED"}; it reads only
// the first word, and anything but GRANTED denies. A program without an
// installed desktop entry is asked at every start.
inline constexpr const char* PERMISSION_TABLE = "gnome";
inline constexpr const char* PERMISSION_ID = "shortcuts-inhibitor";
inline constexpr const char* PERMISSION_GRANTED = "GRANTED";
// packaging/vorta.desktop, as installed.
inline constexpr const char* TOY_DESKTOP_ID = "vorta.desktop";

struct ShortcutsAnswer {
    bool toy_installed;  // GNOME finds vorta.desktop, and the program it starts
    enum class Store { ANSWERED, NO_ENTRY, NONE } store;      // NONE: no permission store answered
    std::map<std::string, std::vector<std::string>> entries;  // for ANSWERED: app -> words
};

Finding judge_gnome_shortcuts(const ShortcutsAnswer& answer);

// ---- KDE Plasma ----

// A KConfig file's entries by group ("AC/HandleButtonEvents") and key.
using KdeConfig = std::map<std::string, std::map<std::string, std::string>>;

// One file laid over `config`: later files (the user's after the system's)
// win key by key.
void apply_kde_config(std::string_view text, KdeConfig& config);

// PowerDevil's powermanagementprofilesrc (nullopt: it could not be read).
// powerButtonAction: 0 nothing, 1 sleep, 2 hibernate, 4 hybrid sleep,
// 8 power off, 16 the logout screen, 32 lock the screen, 64 screen off,
// 128 screen on or off (PowerDevil 5.27's SuspendSession::Mode). Without any
// profile PowerDevil writes its defaults at its first start: the logout
// screen for each.
Finding judge_kde_power_button(const std::optional<KdeConfig>& profiles);
