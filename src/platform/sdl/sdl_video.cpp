#include "platform/sdl/sdl_video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/decisions/driver_choice.h"
#include "platform/decisions/monitor_plan.h"
#include "platform/decisions/picture_scaling.h"
#include "platform/decisions/visual_choice.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_testing.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/wayland_buffers.h"
#include "platform/sdl/wayland_check.h"
#include "platform/sdl/wayland_outputs.h"
#include "platform/sdl/x11_check.h"

// The graphics screen as a desktop-fullscreen window on every monitor, the
// one in front holding the keyboard, so that a child's Alt+Tab or Windows key
// reaches the toy and not the desktop. The picture is scaled by hand into
// each window's own surface (on Wayland into shared-memory buffers of our
// own, wayland_buffers.cpp): no renderer, which would load the whole OpenGL
// stack for a 320 x 200 picture.

namespace {
constexpr std::size_t WINDOW_MANAGER_NAME_BYTES = 64;
constexpr std::size_t VISUAL_ID_BYTES = 24;

bool on_wayland = false;
// The x11 driver runs through the Xwayland of a Wayland compositor that
// answered at WAYLAND_DISPLAY (not merely named there).
bool through_xwayland = false;
// The face's own tests open their windows on drivers that show nothing.
bool invisible_allowed = false;
// Displays that come and go are followed only while the windows are up: the
// keys still queued when they close are handled with SDL's state locked.
bool following_displays = false;
const IndexedPicture* shown_picture = nullptr;

// Why the last attempt to open the window failed, for standard error.
constexpr std::size_t FAILURE_BYTES = 256;
char failure[FAILURE_BYTES] = "";

void note_failure(const char* why, const char* detail = nullptr) {
    if (detail != nullptr && *detail != '\0') {
        std::snprintf(failure, sizeof failure, "%s (%s)", why, detail);
    } else {
        std::snprintf(failure, sizeof failure, "%s", why);
    }
}

// SDL 2.26 hands every key to IBus or Fcitx over D-Bus whenever it finds
// one (on Wayland whether or not text input is on, where the compositor lacks
// text-input), and waits on the bus up to 300 ms a key. The toy reads its
// keys itself, so SDL is given an input method that cannot be found: IBus
// (its choice unless told Fcitx) at an address file that cannot exist. SDL
// then turns its input method support off for the run.
void keep_sdl_from_input_methods() {
    setenv("SDL_IM_MODULE", "ibus", 1);
    setenv("IBUS_ADDRESS", "/dev/null/no-input-method", 1);
}

// SDL's wayland start would crash on a compositor without a keyboard seat.
bool wayland_may_start() {
    WaylandOffer offer{};
    if (!wayland_socket_fits()) {
        note_failure("the path of WAYLAND_DISPLAY's socket is longer than 107 bytes");
        return false;
    }
    if (!look_at_wayland_compositor(offer)) {
        note_failure("no Wayland compositor answers at WAYLAND_DISPLAY");
        return false;
    }
    if (!offer.seat) {
        note_failure("the Wayland compositor offers no keyboard (no wl_seat)");
        return false;
    }
    if (!offer.shortcuts_inhibit) {
        sdl_report("wayland", "the compositor cannot hold its shortcuts back from the toy");
    }
    return true;
}

// Through Xwayland, sway puts every new X11 window on the focused output
// whatever position it asks for: a second window would land on the first
// one's output, unfullscreened, and take the focus. There the toy keeps to
// one window, on the output in front, unless the window manager is one known
// to place windows by their position.
int most_windows_on(const char* driver) {
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    WaylandOffer offer{};
    through_xwayland = video_driver_is_x11(driver) && wayland_display != nullptr &&
                       *wayland_display != '\0' && look_at_wayland_compositor(offer);
    if (!through_xwayland) return MAX_TOY_WINDOWS;
    char manager[WINDOW_MANAGER_NAME_BYTES];
    const bool known = look_at_x11_window_manager(manager, sizeof manager);
    return known && window_manager_places_by_position(manager) ? MAX_TOY_WINDOWS : 1;
}

// Starts SDL's video on `driver` with the window surface backed as
// `framebuffer` says, and opens the first window; false, with SDL's video shut
// down again, unless the window has a surface to draw on.
bool open_window_on(const char* driver, const char* framebuffer) {
    // Both are read when the video starts and at each window's first surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, framebuffer);
    // Read as each window is made: a visual SDL can draw into itself, where
    // the screen's own is not one (at depth 30). A texture's OpenGL window
    // needs a visual of OpenGL's choosing.
    char visual[VISUAL_ID_BYTES] = "";
    if (video_driver_is_x11(driver) && std::strcmp(framebuffer, OWN_FRAMEBUFFER) == 0) {
        const unsigned long id = look_at_x11_window_visual();
        if (id != SCREEN_VISUAL) std::snprintf(visual, sizeof visual, "0x%lx", id);
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        note_failure("the video driver did not start", SDL_GetError());
        return false;
    }
    // A texture framebuffer needs an OpenGL window of the renderer's kind;
    // made otherwise, SDL would make the window again at its first surface,
    // and on Wayland the new one loses its fullscreen state.
    const bool texture_backed = std::strcmp(framebuffer, OWN_FRAMEBUFFER) != 0;
    if (std::strcmp(framebuffer, GLES2_TEXTURE_FRAMEBUFFER) == 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    const char* started = SDL_GetCurrentVideoDriver();
    // Not high-DPI: on Wayland the toy's own buffers have the output's pixels
    // and a viewport of its own (wayland_buffers.h). A high-DPI window's
    // scale SDL 2.26 sets itself, starting at the largest of all outputs,
    // guessing fractional ones, and making a viewport of its own.
    const uint32_t window_flags = texture_backed ? SDL_WINDOW_OPENGL : 0;
    ToyWindow* first = toy_windows_open_first(window_flags, most_windows_on(started), started);
    if (first == nullptr) {
        note_failure("no window with a surface to draw on", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Without its keys the toy could never be ended.
    if (!sdl_input_open(first->window, started)) {
        note_failure("no keyboard to read", SDL_GetError());
        toy_windows_close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// Tries the session's drivers in turn, each with its ways of backing the
// window's surface; says on standard error why a driver was passed over.
bool open_window() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const VideoDriverList drivers =
        choose_video_drivers(asked, std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    note_failure(why_no_video_driver(asked));
    for (int i = 0; i < drivers.count; ++i) {
        const char* driver = drivers.names[i];
        bool opened = false;
        if (video_driver_shows_nothing(driver) && !invisible_allowed) {
            char why[VIDEO_DRIVER_NAME_BYTES + 64];
            std::snprintf(why, sizeof why, "the %s video driver shows no window", driver);
            note_failure(why);
        } else if (!video_driver_is_wayland(driver) || wayland_may_start()) {
            for (const char* const* framebuffer = window_framebuffer_choices(driver);
                 *framebuffer != nullptr && !opened; ++framebuffer) {
                opened = open_window_on(driver, *framebuffer);
            }
        }
        if (opened) return true;
        if (i + 1 < drivers.count) sdl_report(driver, failure);
    }
    sdl_report("no window", failure);
    return false;
}

// The pixels of a window on Wayland, as its output has them now.
WindowPixels layout_of(const ToyWindow& w) {
    return wayland_window_pixels(w.window, w.display_index, w.display,
                                 w.buffers->preferred_scale_120);
}

// The buffers' shape for a window on Wayland: with a spare column where
// windows stand on outputs of several scales (wayland_buffers.h).
WaylandBufferShape shape_of(const ToyWindow& w) {
    bool any_scaled = false;
    for (int i = 0; i < toy_window_count() && toy_window_count() > 1 && !any_scaled; ++i) {
        const ToyWindow& other = toy_window_at(i);
        if (other.buffers == nullptr) continue;
        const WindowPixels pixels = layout_of(other);
        any_scaled = pixels.buffer_width != pixels.logical_width ||
                     pixels.buffer_height != pixels.logical_height;
    }
    return {layout_of(w), any_scaled};
}

void show_picture(ToyWindow& w) {
    if (shown_picture == nullptr) return;
    if (w.buffers != nullptr) {
        if (wayland_buffers_show(*w.buffers, *shown_picture, shape_of(w))) {
            w.shown_change_count = shown_picture->change_count;
            w.shown = true;
        }
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr) return;
    ColourTable colours;
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
        const Rgb8 rgb = palette_colour_to_rgb(shown_picture->palette[i]);
        colours.entries[i] = SDL_MapRGB(surface->format, rgb.red, rgb.green, rgb.blue);
    }
    colours.black = SDL_MapRGB(surface->format, 0, 0, 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const PixelTarget target = {static_cast<uint8_t*>(surface->pixels),
                                static_cast<std::size_t>(surface->pitch), surface->w, surface->h,
                                surface->format->BytesPerPixel};
    draw_scaled_picture(target, *shown_picture, colours, WHOLE_PICTURE, true);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(w.window);
    w.shown_change_count = shown_picture->change_count;
    w.shown = true;
}

// The one picture, in every window that does not show it yet, or not at
// its output's size and scale as they are now. On Wayland, after every wake:
// a buffer the compositor let go of, an output that changed.
void show_where_changed() {
    if (shown_picture == nullptr) return;
    if (on_wayland) wayland_outputs_dispatch();
    for (int i = 0; i < toy_window_count(); ++i) {
        ToyWindow& w = toy_window_at(i);
        if (!w.shown || w.shown_change_count != shown_picture->change_count ||
            (w.buffers != nullptr && !wayland_buffers_shown_as(*w.buffers, shape_of(w)))) {
            show_picture(w);
        }
    }
}

void show_everywhere() {
    for (int i = 0; i < toy_window_count(); ++i) show_picture(toy_window_at(i));
}
}  // namespace

bool sdl_video_open(const IndexedPicture* picture) {
    if (toy_window_count() > 0) {
        shown_picture = picture;
        show_everywhere();
        return true;
    }
    keep_sdl_from_input_methods();
    // Otherwise SDL itself minimises a grabbed fullscreen window on Alt+Tab,
    // and any fullscreen window when it loses the focus.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A fullscreen window has no frame to draw: on compositors that leave
    // frames to their programs (GNOME's) SDL would otherwise load libdecor and
    // its plugins, and they write to standard error when they find none.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    if (!open_window()) return false;
    on_wayland = video_driver_is_wayland(SDL_GetCurrentVideoDriver());
    // On Wayland SDL's keyboard grab is the compositor's shortcut inhibitor,
    // taken with the pointer; under X11 the toy holds the keyboard itself,
    // and SDL must not grab it from under it.
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, on_wayland ? "1" : "0");
    if (through_xwayland) {
        sdl_report("x11", "through Xwayland the desktop's shortcuts may not be held back");
    }

    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    // The first window is in front already; every other monitor gets one.
    ToyWindow& first = toy_window_at(0);
    toy_window_take_keyboard(first);
    SDL_RaiseWindow(first.window);
    toy_windows_follow_displays();
    following_displays = true;

    shown_picture = picture;
    show_everywhere();
    return true;
}

void sdl_video_close() {
    if (toy_window_count() == 0) return;
    following_displays = false;
    // Keys typed before the windows go stay in the keyboard buffer, for the
    // pause of the help screen.
    sdl_input_pump();
    sdl_input_close();
    toy_windows_close();
    shown_picture = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sdl_video_is_open() {
    return toy_window_count() > 0;
}

void sdl_video_show_if_changed() {
    show_where_changed();
}

void sdl_video_window_event(const SDL_WindowEvent& event) {
    ToyWindow* w = toy_window_with_id(event.windowID);
    if (w == nullptr) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (w->buffers != nullptr) wayland_buffers_surface_lost(*w->buffers);
            show_picture(*w);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            toy_window_take_keyboard(*w);  // the grab may have gone with the focus
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SDL_RestoreWindow(w->window);
            SDL_RaiseWindow(w->window);
            break;
        default:
            break;
    }
}

void sdl_video_display_event(const SDL_DisplayEvent& event) {
    if (event.event == SDL_DISPLAYEVENT_CONNECTED || event.event == SDL_DISPLAYEVENT_DISCONNECTED) {
        sdl_video_monitors_changed();
    }
}

void sdl_video_monitors_changed() {
    if (!following_displays) return;
    {
        const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
        toy_windows_follow_displays();
    }
    // A window gone may have held the keyboard; a new one shows the picture
    // at once, since a Wayland compositor shows no window before its first
    // buffer.
    if (ToyWindow* front = toy_window_in_front()) toy_window_take_keyboard(*front);
    show_where_changed();
}

void sdl_video_key_pressed() {
    if (!on_wayland) return;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (focused == nullptr) return;
    ToyWindow* w = toy_window_with_id(SDL_GetWindowID(focused));
    if (w == nullptr) return;
    // Off and on again: SDL destroys the compositor's shortcut inhibitor and
    // asks for a new one. A compositor that already allowed it for this
    // window allows it again without asking.
    SDL_SetWindowKeyboardGrab(w->window, SDL_FALSE);
    SDL_SetWindowKeyboardGrab(w->window, SDL_TRUE);
}

void sdl_allow_invisible_video(bool allowed) {
    invisible_allowed = allowed;
}

SDL_Window* sdl_video_first_window() {
    return toy_window_count() > 0 ? toy_window_at(0).window : nullptr;
}
