#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_face.h"
#include "platform/viewport.h"

// The graphics screen as a desktop-fullscreen window that holds the keyboard,
// so that a child's Alt+Tab or Windows key reaches the toy and not the
// desktop. The picture is scaled by hand into the window's own surface: no
// renderer, which would load the whole OpenGL stack for a 320 x 200 picture.

namespace {
constexpr const char* WINDOW_TITLE = "VORTA";
constexpr int FALLBACK_WINDOW_WIDTH = 640;
constexpr int FALLBACK_WINDOW_HEIGHT = 480;
constexpr int MAX_BYTES_PER_PIXEL = 4;
constexpr int MAX_ROW_PIXELS = 16384;  // wider windows are shown only this wide

SDL_Window* window = nullptr;
const IndexedPicture* shown_picture = nullptr;
uint32_t shown_change_count = 0;
bool audio_started = false;

std::array<uint16_t, MAX_ROW_PIXELS> source_column{};

void end_of_run() {
    sdl_audio_stop();
    // A run that ends with the window still open ends because the connection
    // to the display broke (Xlib then exits the program): shutting SDL down
    // would wait for an answer from the dead display for ever.
    if (window != nullptr) return;
    SDL_Quit();
}

// True when SDL_VIDEODRIVER, a comma-separated list, names `driver`.
bool driver_was_asked_for(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) return false;
    const std::size_t length = std::strlen(driver);
    for (const char* item = asked; *item != '\0';) {
        const char* end = std::strchr(item, ',');
        const std::size_t item_length = end == nullptr ? std::strlen(item) : end - item;
        if (item_length == length && strncasecmp(item, driver, length) == 0) return true;
        if (end == nullptr) break;
        item = end + 1;
    }
    return false;
}

// Without any display SDL still starts "successfully" on a driver that shows
// nothing to anyone; that counts as no display unless a test asked for it.
bool driver_reaches_a_person() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const bool invisible = strcasecmp(driver, "offscreen") == 0 ||
                           strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "evdev") == 0;
    return !invisible || driver_was_asked_for(driver);
}

void take_keyboard() {
    SDL_SetWindowGrab(window, SDL_TRUE);
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
}

void store_pixel(uint8_t* destination, uint32_t value, int bytes_per_pixel) {
    switch (bytes_per_pixel) {
        case 4:
            std::memcpy(destination, &value, 4);
            break;
        case 2: {
            const uint16_t narrow = static_cast<uint16_t>(value);
            std::memcpy(destination, &narrow, 2);
            break;
        }
        case 3: {
            // SDL's 24-bit formats keep the pixel in the low three bytes in
            // the machine's byte order.
            uint8_t bytes[4];
            std::memcpy(bytes, &value, 4);
            const int offset = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
            std::memcpy(destination, bytes + offset, 3);
            break;
        }
        default:
            *destination = static_cast<uint8_t>(value);
            break;
    }
}

void fill_black(SDL_Surface* surface, ViewportRect view, uint32_t black) {
    const SDL_Rect bands[4] = {
        {0, 0, surface->w, view.y},
        {0, view.y + view.height, surface->w, surface->h - view.y - view.height},
        {0, view.y, view.x, view.height},
        {view.x + view.width, view.y, surface->w - view.x - view.width, view.height},
    };
    for (const SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
    }
}

void show_picture() {
    if (window == nullptr || shown_picture == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    if (bytes_per_pixel < 1 || bytes_per_pixel > MAX_BYTES_PER_PIXEL) return;

    ViewportRect view = fit_four_by_three(surface->w, surface->h);
    if (view.width > MAX_ROW_PIXELS) view.width = MAX_ROW_PIXELS;
    fill_black(surface, view, SDL_MapRGB(surface->format, 0, 0, 0));

    uint32_t colours[PALETTE_ENTRIES];
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
        const Rgb8 rgb = palette_colour_to_rgb(shown_picture->palette[i]);
        colours[i] = SDL_MapRGB(surface->format, rgb.red, rgb.green, rgb.blue);
    }
    for (int x = 0; x < view.width; ++x) {
        source_column[x] = static_cast<uint16_t>(source_index(x, view.width, SCREEN_WIDTH));
    }

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const std::size_t row_bytes = static_cast<std::size_t>(view.width) * bytes_per_pixel;
    int previous_source_row = -1;
    uint8_t* previous_row = nullptr;
    for (int y = 0; y < view.height; ++y) {
        uint8_t* row = pixels + static_cast<std::size_t>(view.y + y) * surface->pitch +
                       static_cast<std::size_t>(view.x) * bytes_per_pixel;
        const int source_row = source_index(y, view.height, SCREEN_HEIGHT);
        if (source_row == previous_source_row) {
            std::memcpy(row, previous_row, row_bytes);  // a taller pixel: the same row again
            continue;
        }
        const uint8_t* source = shown_picture->pixels[source_row];
        for (int x = 0; x < view.width; ++x) {
            store_pixel(row + static_cast<std::size_t>(x) * bytes_per_pixel,
                        colours[source[source_column[x]]], bytes_per_pixel);
        }
        previous_source_row = source_row;
        previous_row = row;
    }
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
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // Otherwise SDL itself minimises a grabbed fullscreen window on Alt+Tab,
    // and any fullscreen window when it loses the focus.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's surface would otherwise live in a texture of an OpenGL
    // renderer, which costs about 100 MB of memory for nothing here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!driver_reaches_a_person()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }

    // The window starts as large as the desktop, so that it covers the
    // screen even where no window manager makes it fullscreen.
    SDL_Rect bounds = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FALLBACK_WINDOW_WIDTH,
                       FALLBACK_WINDOW_HEIGHT};
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) bounds = desktop;
    window = SDL_CreateWindow(WINDOW_TITLE, bounds.x, bounds.y, bounds.w, bounds.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_INPUT_GRABBED);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    take_keyboard();
    SDL_RaiseWindow(window);
    SDL_StartTextInput();

    shown_picture = picture;
    show_picture();
    if (!audio_started) {
        audio_started = true;
        sdl_audio_start();
        std::atexit(end_of_run);
    }
    return true;
}

void sdl_video_close() {
    if (window == nullptr) return;
    // Keys typed before the window goes stay in the keyboard buffer, for the
    // pause of the help screen.
    sdl_input_pump();
    SDL_DestroyWindow(window);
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
