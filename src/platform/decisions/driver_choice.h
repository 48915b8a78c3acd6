#pragma once
#include <cstddef>

// Which of SDL's drivers to ask for.
//
// Pure: the caller passes the environment's values.

// ---- Video ----

// Which of SDL's video drivers to try for the window, in order, from what the
// session offers. An explicit SDL_VIDEODRIVER always wins. A Wayland session
// gets SDL's wayland driver first: through Xwayland an X keyboard grab holds
// only inside Xwayland, and the compositor's shortcuts would still take the
// window away from the toy. x11 comes second, where Xwayland or an X server
// is there. Without either none is tried: SDL's own order would still try
// its wayland driver (on the default socket, writing its own complaints to
// standard error) and end on drivers that show nothing to anyone.

inline constexpr int MAX_VIDEO_DRIVERS = 8;
inline constexpr std::size_t VIDEO_DRIVER_NAME_BYTES = 32;

struct VideoDriverList {
    int count;
    char names[MAX_VIDEO_DRIVERS][VIDEO_DRIVER_NAME_BYTES];
};

// `asked` is SDL_VIDEODRIVER (a comma-separated list), `wayland_display` and
// `x11_display` are WAYLAND_DISPLAY and DISPLAY; each may be null. Names too
// long for a driver's are left out.
VideoDriverList choose_video_drivers(const char* asked, const char* wayland_display,
                                     const char* x11_display);

// Why choose_video_drivers chose none, given the same `asked`: the reason the
// toy gives on standard error.
const char* why_no_video_driver(const char* asked);

// SDL 2.26's wayland driver has no window framebuffer of its own: its window
// surface exists only when backed by a texture of a renderer, so the toy
// attaches buffers of its own to the window's Wayland surface instead.
bool video_driver_is_wayland(const char* name);

// Whether `name` is SDL's x11 driver: on a Wayland desktop that means Xwayland.
bool video_driver_is_x11(const char* name);

// Whether `name` is one of SDL's video drivers that show nothing to anyone:
// dummy (and its evdev variant) and offscreen. A toy on one would run for
// ever with a window nobody can see or type ??? into.
bool video_driver_shows_nothing(const char* name);

// Whether the socket a Wayland client connects to for `wayland_display`
// (WAYLAND_DISPLAY: a name in `runtime_dir`, XDG_RUNTIME_DIR, or an absolute
// path; "wayland-0" when null or empty) fits in a socket address, 108 bytes
// with its ending zero. libwayland refuses a longer one in words of its own.
bool wayland_socket_path_fits(const char* runtime_dir, const char* wayland_display);

// Values of SDL_HINT_FRAMEBUFFER_ACCELERATION: the driver's own framebuffer,
// and a texture of the OpenGL ES 2 renderer, whose window needs a GL context
// of that kind from the start.
inline constexpr const char* OWN_FRAMEBUFFER = "0";
inline constexpr const char* GLES2_TEXTURE_FRAMEBUFFER = "opengles2";

// How the window's surface may be backed on `driver`, best first, as values of
// SDL_HINT_FRAMEBUFFER_ACCELERATION: the driver's own framebuffer ("0"),
// which is light, then a texture of the OpenGL ES 2 renderer, then of any
// accelerated one. On wayland only "0": the toy's own buffers, no texture.
// Ends with a null.
const char* const* window_framebuffer_choices(const char* driver);

// ---- Sound ----

// SDL_HINT_AUDIODRIVER when SDL_AUDIODRIVER is not set. SDL 2.26 would try
// pulseaudio before its own pipewire driver, which on a PipeWire desktop is
// slower and costs more through pipewire-pulse. ALSA's library writes its
// own error lines to the terminal where there is no sound card, so alsa is
// asked for only where there is one.
const char* audio_driver_order(bool has_sound_card);
