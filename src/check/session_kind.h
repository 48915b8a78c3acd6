#pragma once
#include <string>

#include "check/findings.h"

// Which desktop the check runs in, how the toy would show there, and
// whether it can hold the desktop's shortcuts. Pure: the callers hand over
// what the environment, the Wayland compositor and the X server told.

enum class Desktop { NONE, GNOME_SHELL, MUTTER, KWIN, SWAY, OTHER_WAYLAND, XORG, OTHER_X11 };

// How the toy would show: SDL's wayland driver, or its x11 driver on an X
// server of its own or on a Wayland desktop's Xwayland.
enum class ToyPath { NONE, NATIVE_WAYLAND, XWAYLAND, X11 };

struct WaylandLook {
    bool answered = false;
    std::string compositor;  // the name of the process behind the socket, when known
    bool seat = false;
    bool shortcuts_inhibit = false;  // zwp_keyboard_shortcuts_inhibit_manager_v1
    bool keyboard = false;           // the seat has a keyboard, and sent its keymap
    std::string keymap;              // the keymap as text (xkb v1)
};

struct X11Look {
    bool answered = false;
    std::string server;         // the X server's process name: Xorg, Xwayland, Xvfb...
    std::string server_parent;  // for Xwayland: the compositor that started it
};

struct SessionLook {
    std::string wayland_display;  // the environment's WAYLAND_DISPLAY, DISPLAY,
    std::string x11_display;      // SDL_VIDEODRIVER and XDG_CURRENT_DESKTOP
    std::string sdl_videodriver;
    std::string current_desktop;
    WaylandLook wayland;
    X11Look x11;
};

struct SessionKind {
    Desktop desktop;
    ToyPath toy;
    std::string name;  // the desktop's name for a parent: "GNOME Shell", "sway", "Xorg"
    bool gnome;        // GNOME's own settings apply (GNOME Shell, or GNOME on Xorg)
    bool kde;          // KDE Plasma's own settings apply
};

// Whether the X server matters: the toy would use it (no Wayland answered,
// or SDL_VIDEODRIVER asks for x11 first). `look` holds what Wayland said;
// sway starts its Xwayland at the first knock on its socket, so it is not
// knocked at for nothing.
bool needs_x11_look(const SessionLook& look);

SessionKind classify_session(const SessionLook& look);

// The report's line on the desktop and the toy there, without a line break.
std::string describe_session(const SessionKind& kind, const SessionLook& look);

// The desktop's shortcuts where no question of GNOME Shell's decides them.
Finding judge_shortcuts(const SessionKind& kind, const SessionLook& look);

// Whether a sound server answers in the session, for the report's line.
struct SoundLook {
    bool pipewire = false;
    bool pulseaudio = false;
};
std::string describe_sound(const SoundLook& sound);
