#pragma once
#include <string>

#include "check/session_kind.h"

// Looks at the session vorta-check runs in, on connections of its own that
// it closes again: the Wayland compositor (who it is, what it offers, the
// keymap it hands its programs), the X server (who it is) and the sound
// servers' sockets. Only looks; asks nothing of anyone.

// `wayland_display` as WAYLAND_DISPLAY names it; empty: none.
WaylandLook look_at_wayland(const std::string& wayland_display);

// `display` as DISPLAY names it; only an X server on this machine, on its
// socket, tells who it is.
X11Look look_at_x11(const std::string& display);

// PipeWire's and PulseAudio's sockets: `runtime_dir` is XDG_RUNTIME_DIR,
// `pipewire_remote` PIPEWIRE_REMOTE and `pulse_server` PULSE_SERVER (each
// may be empty).
SoundLook look_at_sound(const std::string& runtime_dir, const std::string& pipewire_remote,
                        const std::string& pulse_server);
