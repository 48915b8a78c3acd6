// vorta-check: tells a parent what on this machine a child's key could still
// do while the toy plays, and how to close it. Reads only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check/bus_probe.h"
#include "check/check_report.h"
#include "check/machine_files.h"
#include "check/session_probe.h"
#include "check/text_lines.h"

namespace {
// The machine's own files.
constexpr const char* ROOT = "/";

// An unset variable and an empty one both come back as "", so the callers need only one test for
// the two.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// KConfig's folders: the user's, then XDG_CONFIG_DIRS'.
std::vector<std::string> kde_config_folders() {
    // The order is by importance, which read_kde_power_profiles relies on when it walks the list
    // from the back. With HOME=/home/user and neither XDG variable set, the list is
    // /home/user/.config, /etc/xdg. Without XDG_CONFIG_HOME and HOME there is no user's folder in
    // it.
    std::vector<std::string> folders;
    const std::string home = environment("XDG_CONFIG_HOME");
    if (!home.empty()) {
        folders.push_back(home);
    } else if (!environment("HOME").empty()) {
        folders.push_back(environment("HOME") + "/.config");
    }
    const std::string dirs = environment("XDG_CONFIG_DIRS");
    for (const std::string& folder : split_list(dirs.empty() ? "/etc/xdg" : dirs, ':')) {
        folders.push_back(folder);
    }
    return folders;
}

SessionLook look_at_session() {
    SessionLook session;
    session.wayland_display = environment("WAYLAND_DISPLAY");
    session.x11_display = environment("DISPLAY");
    session.sdl_videodriver = environment("SDL_VIDEODRIVER");
    session.current_desktop = environment("XDG_CURRENT_DESKTOP");
    // Wayland has to be asked before needs_x11_look, which goes by its answer and by the variables
    // stored above. An X server that is not asked stays marked as not answering.
    session.wayland = look_at_wayland(session.wayland_display);
    if (needs_x11_look(session)) session.x11 = look_at_x11(session.x11_display);
    return session;
}
}  // namespace

int main(int argument_count, char** arguments) {
    if (argument_count > 1) {
        const bool help =
            std::strcmp(arguments[1], "--help") == 0 || std::strcmp(arguments[1], "-h") == 0;
        if (!help)
            std::fprintf(stderr, "vorta-check: it takes no arguments (%s)\n\n", arguments[1]);
        std::fputs(check_help_text().c_str(), help ? stdout : stderr);
        // Only a lone --help or -h counts as success. Anything else, even --help with a further
        // argument, returns the status for a check that could not look, so a script does not take
        // a mistyped call for a good result.
        return help && argument_count == 2 ? EXIT_ALL_CLOSED : EXIT_COULD_NOT_LOOK;
    }

    CheckLook look;
    look.session = look_at_session();
    // Settled before the settings are read, because the kind decides which of the desktop's files
    // and settings are worth asking for below.
    const SessionKind kind = classify_session(look.session);
    look.sysrq = read_sysrq(ROOT);
    look.cmdline = read_kernel_cmdline(ROOT);
    look.logind_configured = read_logind_settings(ROOT);
    GDBusConnection* system = connect_system_bus();
    // Kept apart from logind_configured: the files may have changed since logind read them, so
    // what it does now can differ from what they say.
    look.logind_running = ask_logind_keys(system);
    if (reads_xorg_configuration(kind)) look.xorg = read_xorg_configuration(ROOT);
    look.sound = look_at_sound(environment("XDG_RUNTIME_DIR"), environment("PIPEWIRE_REMOTE"),
                               environment("PULSE_SERVER"));

    // GNOME's settings are read where a session bus is: the user's settings
    // take one to change, and GIO would start one where there is none.
    GDBusConnection* session = connect_session_bus();
    if (session != nullptr && reads_gnome_settings(kind)) {
        look.gnome_power_button =
            read_gnome_setting("org.gnome.settings-daemon.plugins.power", "power-button-action");
        look.gnome_touchpad =
            read_gnome_setting("org.gnome.desktop.peripherals.touchpad", "send-events");
    }
    if (session != nullptr && reads_gnome_switches(kind)) {
        look.gnome_session_switches = read_gnome_session_switches();
    }
    if (asks_gnome_permission_store(kind))
        look.gnome_shortcuts = ask_gnome_shortcuts_answer(session);
    if (reads_kde_settings(kind))
        look.kde_power_profiles = read_kde_power_profiles(kde_config_folders());

    // Judging starts only when all the looks are in. The report and the exit status use the same
    // findings, so the two cannot disagree about what was found.
    const std::vector<Finding> findings = judge_all(look, kind);
    std::fputs(report_text(look, kind, findings).c_str(), stdout);
    if (session != nullptr) g_object_unref(session);
    if (system != nullptr) g_object_unref(system);
    return check_exit_status(kind, findings);
}
