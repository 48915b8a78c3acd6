#pragma once
#include <string>
#include <vector>

// What vorta-check says about one way a child's key could still leave the
// toy: a verdict, what it saw, and where the way is open, how to close it.

enum class Verdict { CLOSED, OPEN, CANNOT_TELL };

struct Finding {
    std::string route;  // the way out, in a parent's words
    Verdict verdict;
    std::string why;      // what was seen, and what to do where no command does it
    std::string command;  // where open: the guide's lines that close it, else empty
};

// What a source gave: a file, a setting. MISSING is a definite answer (no
// such file); UNREADABLE is none at all.
enum class Found { READ, MISSING, UNREADABLE };

struct FileText {
    Found found;
    std::string text;
};

// The lines the parents' guide gives (docs/before-the-child-plays.md, and
// docs/desktops.md for GNOME's answer), each as the parent types it
// (tests/check_report_tests.cpp finds every one there).
// Every line fits 78 columns, so that printed two columns in it fits 80.

inline constexpr const char* SYSRQ_OFF_COMMAND =
    "sudo sysctl kernel.sysrq=0\n"
    "echo kernel.sysrq=0 | sudo tee /etc/sysctl.d/90-no-sysrq.conf\n";

inline constexpr const char* LOGIND_IGNORE_KEYS_COMMAND =
    "sudo mkdir -p /etc/systemd/logind.conf.d\n"
    "sudo tee /etc/systemd/logind.conf.d/90-keys.conf <<'EOF'\n"
    "[Login]\n"
    "HandlePowerKey=ignore\n"
    "HandleSuspendKey=ignore\n"
    "HandleHibernateKey=ignore\n"
    "EOF\n"
    "sudo systemctl kill -s HUP systemd-logind   # logind reads its settings again\n";

inline constexpr const char* GNOME_POWER_BUTTON_COMMAND =
    "gsettings set org.gnome.settings-daemon.plugins.power \\\n"
    "  power-button-action 'nothing'\n";

inline constexpr const char* GNOME_TOUCHPAD_COMMAND =
    "gsettings set org.gnome.desktop.peripherals.touchpad send-events 'disabled'\n";

inline constexpr const char* GNOME_CONSOLE_SWITCH_COMMAND =
    "for n in $(seq 12); do\n"
    "  gsettings set org.gnome.mutter.wayland.keybindings switch-to-session-$n '[]'\n"
    "done\n";

inline constexpr const char* GNOME_FORGET_ANSWER_COMMAND =
    "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \\\n"
    "  --object-path /org/freedesktop/impl/portal/PermissionStore \\\n"
    "  --method org.freedesktop.impl.portal.PermissionStore.DeletePermission \\\n"
    "  gnome shortcuts-inhibitor vorta.desktop\n";

inline constexpr const char* XORG_NO_VT_SWITCH_COMMAND =
    "sudo tee /etc/X11/xorg.conf.d/90-no-vt-switch.conf <<'EOF'\n"
    "Section \"ServerFlags\"\n"
    "    Option \"DontVTSwitch\" \"true\"\n"
    "EndSection\n"
    "EOF\n";

// Not a command: the line for sway's config file.
inline constexpr const char* SWAY_NO_VT_SWITCH_LINE =
    "input type:keyboard xkb_options srvrkeys:none\n";

inline constexpr const char* const GUIDE_COMMANDS[] = {
    SYSRQ_OFF_COMMAND,         LOGIND_IGNORE_KEYS_COMMAND,   GNOME_POWER_BUTTON_COMMAND,
    GNOME_TOUCHPAD_COMMAND,    GNOME_CONSOLE_SWITCH_COMMAND, GNOME_FORGET_ANSWER_COMMAND,
    XORG_NO_VT_SWITCH_COMMAND, SWAY_NO_VT_SWITCH_LINE,
};

// The names of the ways out, as the report and the tests know them.
inline constexpr const char* ROUTE_SYSRQ = "Alt+SysRq, the kernel's own keys";
inline constexpr const char* ROUTE_CONSOLE_SWITCH =
    "Ctrl+Alt+F1 to F12, the switch to a text console";
inline constexpr const char* ROUTE_LOGIND_KEYS = "The power and sleep keys after a console switch";
inline constexpr const char* ROUTE_SHORTCUTS =
    "The desktop's shortcuts (Alt+Tab, the Super key, Alt+F4)";
inline constexpr const char* ROUTE_GNOME_POWER_BUTTON = "The power button (GNOME)";
inline constexpr const char* ROUTE_GNOME_TOUCHPAD = "Touchpad gestures (GNOME)";
inline constexpr const char* ROUTE_KDE_POWER_BUTTON = "The power button (KDE Plasma)";
