#pragma once
#include <optional>
#include <string>
#include <vector>

#include "check/console_switch.h"
#include "check/desktop_settings.h"
#include "check/findings.h"
#include "check/kernel_keys.h"
#include "check/session_kind.h"

// The whole check: everything read from the machine and the session, the
// findings made of it, the report a parent reads and the exit status. Pure.

// What the readers found. The desktop's own settings are read only where
// they apply (reads_gnome_settings and the like below); the rest stays empty.
struct CheckLook {
    FileText sysrq;    // /proc/sys/kernel/sysrq
    FileText cmdline;  // /proc/cmdline
    std::optional<LogindKeys> logind_configured;
    std::optional<LogindKeys> logind_running;
    std::optional<XorgVtSwitch> xorg;
    SessionLook session;
    SoundLook sound;
    SettingValue gnome_power_button{Found::UNREADABLE, "", {}};
    SettingValue gnome_touchpad{Found::UNREADABLE, "", {}};
    std::vector<SettingValue> gnome_session_switches;
    ShortcutsAnswer gnome_shortcuts{false, ShortcutsAnswer::Store::NONE, {}};
    std::optional<KdeConfig> kde_power_profiles;
};

// Which of the desktop's settings the readers need to read, once the
// session is known.
bool reads_gnome_settings(const SessionKind& kind);  // power button, touchpad
bool reads_gnome_switches(const SessionKind& kind);  // switch-to-session-N
bool asks_gnome_permission_store(const SessionKind& kind);
bool reads_kde_settings(const SessionKind& kind);
bool reads_xorg_configuration(const SessionKind& kind);

// One finding for each way out that applies to this session, in the order
// the report gives them.
std::vector<Finding> judge_all(const CheckLook& look, const SessionKind& kind);

inline constexpr int EXIT_ALL_CLOSED = 0;
inline constexpr int EXIT_SOME_OPEN = 1;
inline constexpr int EXIT_COULD_NOT_LOOK = 2;

int check_exit_status(const SessionKind& kind, const std::vector<Finding>& findings);

// The report: plain text, no line longer than REPORT_COLUMNS.
inline constexpr std::size_t REPORT_COLUMNS = 80;
std::string report_text(const CheckLook& look, const SessionKind& kind,
                        const std::vector<Finding>& findings);

// `text` in lines of at most `width` columns, broken between words, the
// first line starting with `first`, the others with `indent`; a word longer
// than a line stands alone on its line.
std::string wrap_text(const std::string& text, const std::string& first, const std::string& indent,
                      std::size_t width);

// ---- The help, which --help prints and the manual page is written from ----

inline constexpr const char* CHECK_SUMMARY =
    "tell which keys could still take a child out of VORTA";

// Paragraphs, each one line to be wrapped.
inline constexpr const char* const CHECK_DESCRIPTION[] = {
    "vorta-check looks at this machine and at the desktop session it runs in, and tells "
    "which ways out a child's key could still take while VORTA plays: the magic SysRq key, "
    "the switch to a text console (Ctrl+Alt+F1 to F12), the power and sleep keys after such "
    "a switch, the desktop's shortcuts, and the power button and touchpad gestures of GNOME "
    "and KDE Plasma. For each it says closed, OPEN or cannot tell, and under each open one "
    "what closes it: the commands to type in a terminal, or where to change it in the "
    "desktop's settings.",
    "It only reads: it changes nothing and needs no root. Run it in a terminal of the desktop "
    "where the child will play, as the user who starts the toy.",
};

struct ExitStatusMeaning {
    int status;
    const char* meaning;
};
inline constexpr ExitStatusMeaning CHECK_EXIT_STATUSES[] = {
    {EXIT_ALL_CLOSED, "every way out it could see is closed"},
    {EXIT_SOME_OPEN, "at least one way out is open"},
    {EXIT_COULD_NOT_LOOK,
     "it could not look: no desktop session answered (WAYLAND_DISPLAY, "
     "DISPLAY), or it was started with an argument it does not know"},
};

std::string check_help_text();
