#pragma once

// A look at the Wayland compositor before SDL's wayland driver starts. Only the files of
// src/platform/sdl include this.

struct WaylandOffer {
    bool seat;               // a wl_seat: keyboard and pointer
    bool shortcuts_inhibit;  // the keyboard-shortcuts-inhibit protocol, which a keyboard grab uses
};

// Asks the compositor of WAYLAND_DISPLAY what it offers, on a connection of
// its own; false when there is no compositor to ask, or when the socket's
// path does not fit in a socket address (not asked then: libwayland would
// say so on standard error in its own words).
bool look_at_wayland_compositor(WaylandOffer& offer);

// Whether the path of WAYLAND_DISPLAY's socket fits in a socket address.
bool wayland_socket_fits();
