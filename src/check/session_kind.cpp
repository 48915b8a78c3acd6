/*
 * Decides from the probes' answers which desktop is running, how the toy would show there and
 * whether it can hold the desktop's shortcuts. needs_x11_look comes first, while only the Wayland
 * half of the look is filled in. classify_session then names the desktop, and only after that the
 * toy's path, since the same X driver means Xwayland on a Wayland desktop and plain X11 elsewhere.
 * The SessionKind it returns is what describe_session and judge_shortcuts work from, together with
 * the look itself. Nothing is kept between calls.
 */
#include "check/session_kind.h"

#include <cstring>

#include "platform/decisions/driver_choice.h"

namespace {
// One row for each compositor that gets its own treatment. A null `current_desktop` means that the
// row can be found by its process name alone, and `prefix` lets the process name go on after the
// given start.
struct KnownDesktop {
    const char* process;          // the compositor's process name, or how it starts
    const char* current_desktop;  // its word in XDG_CURRENT_DESKTOP, or null
    const char* name;
    Desktop desktop;
    bool prefix;
};
// kwin_wayland_wrapper makes the socket for KWin; its process name is cut
// to 15 characters.
constexpr KnownDesktop KNOWN_DESKTOPS[] = {
    {"gnome-shell", "GNOME", "GNOME Shell", Desktop::GNOME_SHELL, false},
    {"mutter", nullptr, "mutter", Desktop::MUTTER, false},
    {"kwin_wayland", "KDE", "KWin", Desktop::KWIN, true},
    {"sway", "sway", "sway", Desktop::SWAY, false},
};

// Compares whole words between colons, with case: "ubuntu:GNOME" is tried as "ubuntu" and then as
// "GNOME", so it holds GNOME, while "GNOME-Classic" alone does not.
bool names_word(const std::string& list, const char* word) {
    std::size_t start = 0;
    // The `<=` also lets an empty last word be compared. After the last word `start` is size + 1,
    // which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, word) == 0) return true;
        start = end + 1;
    }
    return false;
}

const KnownDesktop* known_compositor(const std::string& process, const std::string& current) {
    // The process name is tried against the whole table before the environment gets a say, because
    // the variable may be left over from another session. With the process "sway" and the word
    // "GNOME", one joint loop would stop at the GNOME row; two loops give sway.
    for (const KnownDesktop& known : KNOWN_DESKTOPS) {
        // With `prefix` the name only has to begin so: the wrapper's cut name "kwin_wayland_wr"
        // still finds the "kwin_wayland" row.
        if (known.prefix ? process.rfind(known.process, 0) == 0 : process == known.process) {
            return &known;
        }
    }
    for (const KnownDesktop& known : KNOWN_DESKTOPS) {
        if (known.current_desktop != nullptr && names_word(current, known.current_desktop)) {
            return &known;
        }
    }
    return nullptr;
}

// For Wayland compositors only, as an unknown one becomes OTHER_WAYLAND. It sets the desktop and
// its name and leaves the other fields to classify_session.
void take_compositor(SessionKind& kind, const std::string& process, const std::string& current) {
    if (const KnownDesktop* known = known_compositor(process, current)) {
        kind.desktop = known->desktop;
        kind.name = known->name;
    } else {
        kind.desktop = Desktop::OTHER_WAYLAND;
        kind.name = process.empty() ? "a Wayland desktop" : process;
    }
}

// An empty variable is handed over as null, so that it counts as not set.
VideoDriverList toy_drivers(const SessionLook& look) {
    return choose_video_drivers(
        look.sdl_videodriver.empty() ? nullptr : look.sdl_videodriver.c_str(),
        look.wayland_display.empty() ? nullptr : look.wayland_display.c_str(),
        look.x11_display.empty() ? nullptr : look.x11_display.c_str());
}

ToyPath toy_path(const SessionLook& look, bool wayland_desktop) {
    const VideoDriverList drivers = toy_drivers(look);
    // The drivers are tried in the order the toy would try them, and one whose server did not
    // answer is passed over. With wayland before x11 and only the X server answering, the second
    // driver decides.
    for (int i = 0; i < drivers.count; ++i) {
        if (video_driver_is_wayland(drivers.names[i]) && look.wayland.answered) {
            return ToyPath::NATIVE_WAYLAND;
        }
        if (video_driver_is_x11(drivers.names[i]) && look.x11.answered) {
            return wayland_desktop ? ToyPath::XWAYLAND : ToyPath::X11;
        }
    }
    return ToyPath::NONE;
}
}  // namespace

bool needs_x11_look(const SessionLook& look) {
    const VideoDriverList drivers = toy_drivers(look);
    // The X server may be left out only when the first driver is wayland and Wayland answered.
    // toy_path then returns at that first driver, and classify_session takes its first branch, so
    // an X answer could change neither.
    return !look.x11_display.empty() &&
           !(drivers.count > 0 && video_driver_is_wayland(drivers.names[0]) &&
             look.wayland.answered);
}

SessionKind classify_session(const SessionLook& look) {
    SessionKind kind{Desktop::NONE, ToyPath::NONE, "", false, false};
    const std::string& current = look.current_desktop;
    if (look.wayland.answered) {
        // A Wayland answer goes before an X one, since an X server beside it may be no more than
        // the compositor's Xwayland.
        take_compositor(kind, look.wayland.compositor, current);
    } else if (look.x11.answered && look.x11.server == "Xwayland") {
        // Reached when DISPLAY leads to an Xwayland but no Wayland answered, as with
        // WAYLAND_DISPLAY unset. The desktop is then the process that started the Xwayland.
        take_compositor(kind, look.x11.server_parent, current);
    } else if (look.x11.answered) {
        // An X server whose process name is not known also lands in OTHER_X11, with a general name
        // for the report.
        kind.desktop = look.x11.server == "Xorg" ? Desktop::XORG : Desktop::OTHER_X11;
        kind.name = look.x11.server.empty() ? "an X server" : look.x11.server;
    }
    const bool wayland_desktop = kind.desktop != Desktop::NONE && kind.desktop != Desktop::XORG &&
                                 kind.desktop != Desktop::OTHER_X11;
    kind.toy = toy_path(look, wayland_desktop);
    const bool x11_desktop = kind.desktop == Desktop::XORG || kind.desktop == Desktop::OTHER_X11;
    // On X11 the process behind the socket is the X server, which says nothing of the desktop, so
    // XDG_CURRENT_DESKTOP has to tell. On Wayland the compositor has already settled it, and a
    // bare mutter does not count as GNOME.
    kind.gnome =
        kind.desktop == Desktop::GNOME_SHELL || (x11_desktop && names_word(current, "GNOME"));
    kind.kde = kind.desktop == Desktop::KWIN || (x11_desktop && names_word(current, "KDE"));
    return kind;
}

std::string describe_session(const SessionKind& kind, const SessionLook& look) {
    if (kind.desktop == Desktop::NONE) {
        return "Desktop: none answered here (WAYLAND_DISPLAY, DISPLAY).";
    }
    const bool x11_desktop = kind.desktop == Desktop::XORG || kind.desktop == Desktop::OTHER_X11;
    std::string line = "Desktop: ";
    if (x11_desktop) {
        line += kind.gnome ? "GNOME on X11" : kind.kde ? "KDE Plasma on X11" : "X11";
        line += " (the X server is " + kind.name + ").";
    } else {
        line += kind.name + " on Wayland.";
    }
    switch (kind.toy) {
        case ToyPath::NATIVE_WAYLAND:
            // Without a seat the path is still NATIVE_WAYLAND, as the compositor answered, so the
            // missing keyboard has to be told here.
            line += look.wayland.seat ? " The toy runs there natively."
                                      : " It gives programs no keyboard, so the toy cannot "
                                        "play there.";
            break;
        case ToyPath::XWAYLAND:
            line += " The toy would run there through Xwayland.";
            break;
        case ToyPath::X11:
            line += " The toy runs there as an X11 program.";
            break;
        case ToyPath::NONE:
            line += " The toy could not show there.";
            break;
    }
    return line;
}

Finding judge_shortcuts(const SessionKind& kind, const SessionLook& look) {
    // CANNOT_TELL stands unless a case below sets another verdict. The cases without a path or
    // without a seat fill in only the reason.
    Finding finding{ROUTE_SHORTCUTS, Verdict::CANNOT_TELL, "", ""};
    switch (kind.toy) {
        case ToyPath::NONE:
            finding.why = "The toy could not show on this desktop.";
            break;
        case ToyPath::X11:
            finding.verdict = Verdict::CLOSED;
            finding.why = "The toy takes the keyboard with an X11 grab while it runs.";
            break;
        case ToyPath::XWAYLAND:
            if (kind.desktop == Desktop::KWIN) {
                finding.verdict = Verdict::CLOSED;
                finding.why = "Through Xwayland KWin honours the toy's X11 keyboard grab.";
            } else {
                finding.verdict = Verdict::OPEN;
                finding.why =
                    "Through Xwayland the toy's keyboard grab holds only inside "
                    "Xwayland, so " +
                    kind.name + "'s shortcuts still work. " +
                    (look.sdl_videodriver.empty()
                         ? "Start the toy from the desktop itself (its menu or a "
                           "terminal of it, where WAYLAND_DISPLAY is set): there it "
                           "runs natively."
                         : "Start the toy without SDL_VIDEODRIVER: it then runs "
                           "natively.");
            }
            break;
        case ToyPath::NATIVE_WAYLAND:
            // Asked before the protocol, because holding shortcuts means nothing where a program
            // gets no keyboard at all.
            if (!look.wayland.seat) {
                finding.why = kind.name + " gives programs no keyboard.";
            } else if (look.wayland.shortcuts_inhibit) {
                finding.verdict = Verdict::CLOSED;
                finding.why = "The toy holds them while it runs: " + kind.name +
                              " lets a program hold its shortcuts.";
                if (kind.desktop == Desktop::SWAY) {
                    finding.why += " Only bindings marked --inhibited in sway's config still work.";
                }
            } else {
                finding.verdict = Verdict::OPEN;
                finding.why = kind.name +
                              " does not let a program hold its shortcuts (it lacks the "
                              "keyboard-shortcuts-inhibit protocol): no setting closes this.";
            }
            break;
    }
    return finding;
}

std::string describe_sound(const SoundLook& sound) {
    // Both sockets answering is read as PipeWire serving PulseAudio's programs as well, so this
    // case has to come before the single ones.
    if (sound.pipewire && sound.pulseaudio) {
        return "Sound: PipeWire answers (also for PulseAudio's programs), so the toy is heard.";
    }
    if (sound.pipewire) return "Sound: PipeWire answers, so the toy is heard.";
    if (sound.pulseaudio) return "Sound: PulseAudio answers, so the toy is heard.";
    return "Sound: no sound server answers in this session; the toy plays through the "
           "sound card directly if it can, else silently.";
}
