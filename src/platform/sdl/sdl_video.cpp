#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/driver_choice.h"
#include "platform/picture_scaling.h"
#include "platform/sdl/sdl_face.h"
#include "platform/sdl/wayland_buffers.h"

// The graphics screen as a desktop-fullscreen window that holds the keyboard,
// so that a child's Alt+Tab or Windows key reaches the toy and not the
// desktop. The picture is scaled by hand into the window's own surface (on
// Wayland into shared-memory buffers of our own, wayland_buffers.cpp): no
// renderer, which would load the whole OpenGL stack for a 320 x 200 picture.

namespace {
constexpr const char* WINDOW_TITLE = "VORTA";
constexpr int FALLBACK_WINDOW_WIDTH = 640;
constexpr int FALLBACK_WINDOW_HEIGHT = 480;

SDL_Window* window = nullptr;
bool on_wayland = false;
WaylandSurfaceBuffers wayland_buffers;
const IndexedPicture* shown_picture = nullptr;
uint32_t shown_change_count = 0;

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

// SDL's wayland start would crash on a compositor without a keyboard seat.
bool wayland_may_start() {
    WaylandOffer offer{};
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

// Starts SDL's video on `driver` with the window surface backed as
// `framebuffer` says, and opens the window; false, with SDL's video shut down
// again, unless the window has a surface to draw on.
bool open_window_on(const char* driver, const char* framebuffer) {
    // Both are read when the video starts and at the window's first surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, framebuffer);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        note_failure("the video driver did not start", SDL_GetError());
        return false;
    }
    // The window starts as large as the desktop, so that it covers the
    // screen even where no window manager makes it fullscreen.
    SDL_Rect bounds = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FALLBACK_WINDOW_WIDTH,
                       FALLBACK_WINDOW_HEIGHT};
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) bounds = desktop;
    // A texture framebuffer needs an OpenGL window of the renderer's kind;
    // made otherwise, SDL would make the window again at its first surface,
    // and on Wayland the new one loses its fullscreen state.
    const bool texture_backed = std::strcmp(framebuffer, OWN_FRAMEBUFFER) != 0;
    // On Wayland our buffers are as large as the output's pixels: SDL then
    // sets the surface's buffer scale (or viewport) to match.
    const bool own_buffers = video_driver_is_wayland(SDL_GetCurrentVideoDriver());
    if (std::strcmp(framebuffer, GLES2_TEXTURE_FRAMEBUFFER) == 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    window = SDL_CreateWindow(WINDOW_TITLE, bounds.x, bounds.y, bounds.w, bounds.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_INPUT_GRABBED |
                                  (texture_backed ? SDL_WINDOW_OPENGL : 0) |
                                  (own_buffers ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (window == nullptr) {
        note_failure("no window", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // A window that never gets a buffer is never shown by a Wayland
    // compositor: no picture, no focus, no keys, and no way out.
    if (own_buffers ? !wayland_buffers_attach(wayland_buffers, window)
                    : SDL_GetWindowSurface(window) == nullptr) {
        note_failure("the window has no surface to draw on", SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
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
        if (!video_driver_is_wayland(driver) || wayland_may_start()) {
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

void take_keyboard() {
    SDL_SetWindowGrab(window, SDL_TRUE);
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
}

void show_picture() {
    if (window == nullptr || shown_picture == nullptr) return;
    if (on_wayland) {
        int width_px = 0, height_px = 0;
        SDL_GetWindowSizeInPixels(window, &width_px, &height_px);
        if (wayland_buffers_show(wayland_buffers, *shown_picture, width_px, height_px)) {
            shown_change_count = shown_picture->change_count;
        }
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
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
    SDL_UpdateWindowSurface(window);
    shown_change_count = shown_picture->change_count;
}
}  // namespace

bool sdl_video_open(const IndexedPicture* picture) {
    if (window != nullptr) {
        shown_picture = picture;
        show_picture();
        return true;
    }
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // Otherwise SDL itself minimises a grabbed fullscreen window on Alt+Tab,
    // and any fullscreen window when it loses the focus.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A fullscreen window has no frame to draw: on compositors that leave
    // frames to their programs (GNOME's) SDL would otherwise load libdecor and
    // its plugins, and they write to standard error when they find none.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    if (!open_window()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    on_wayland = video_driver_is_wayland(driver);
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if (video_driver_is_x11(driver) && wayland_display != nullptr && *wayland_display != '\0') {
        sdl_report("x11", "through Xwayland the desktop's shortcuts may not be held back");
    }

    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    take_keyboard();
    SDL_RaiseWindow(window);
    SDL_StartTextInput();

    shown_picture = picture;
    show_picture();
    return true;
}

void sdl_video_close() {
    if (window == nullptr) return;
    // Keys typed before the window goes stay in the keyboard buffer, for the
    // pause of the help screen.
    sdl_input_pump();
    SDL_DestroyWindow(window);
    if (on_wayland) wayland_buffers_release(wayland_buffers);
    window = nullptr;
    shown_picture = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sdl_video_is_open() {
    return window != nullptr;
}

void sdl_video_show_if_changed() {
    if (shown_picture != nullptr && shown_picture->change_count != shown_change_count) {
        show_picture();
    }
}

void sdl_video_window_event(const SDL_WindowEvent& event) {
    if (window == nullptr) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            if (on_wayland) wayland_buffers_surface_lost(wayland_buffers);
            show_picture();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            take_keyboard();  // the grab may have gone with the focus
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
            break;
        default:
            break;
    }
}

void sdl_video_key_pressed() {
    if (window == nullptr || !on_wayland) return;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
    // Off and on again: SDL destroys the compositor's shortcut inhibitor and
    // asks for a new one. A compositor that already allowed it for this
    // window allows it again without asking.
    SDL_SetWindowKeyboardGrab(window, SDL_FALSE);
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
}

SDL_Window* sdl_video_first_window() {
    return window;
}
