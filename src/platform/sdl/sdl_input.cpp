#include "platform/sdl/sdl_input.h"

#include <initializer_list>

#include "platform/decisions/driver_choice.h"
#include "platform/pc/key_buffer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_testing.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/wayland_keyboard.h"
#include "platform/sdl/x11_keyboard.h"
#include "platform/sdl/x11_monitor_watch.h"

// What comes from the desktop: the keys, from the toy's own keyboard beside
// SDL's (an X connection of its own on SDL's x11 driver, a wl_keyboard of
// its own on its wayland driver), and SDL's events about the windows and the
// monitors. SDL's own key and text events are not used: they pass through
// input methods and compose, which may hold a press back or drop it, and the
// toy is not a text editor.

namespace {
KeyBuffer key_buffer;

enum class KeyboardKind { NONE, X11, WAYLAND };
KeyboardKind keyboard_kind = KeyboardKind::NONE;

// SDL's key and text events are not wanted, nor kept in its queue.
void ignore_sdl_keys() {
    SDL_StopTextInput();
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT, SDL_TEXTEDITING}) {
        SDL_EventState(type, SDL_IGNORE);
    }
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            sdl_video_window_event(event.window);
            break;
        case SDL_DISPLAYEVENT:
            sdl_video_display_event(event.display);
            break;
        default:
            // Close requests (SDL_QUIT, the window's close button) are ignored:
            // the only way out is the quit sequence.
            break;
    }
}

void dispatch_keyboard() {
    switch (keyboard_kind) {
        case KeyboardKind::X11:
            x11_keyboard_dispatch(monotonic_us());
            if (x11_monitor_watch_take_change()) sdl_video_monitors_changed();
            break;
        case KeyboardKind::WAYLAND:
            wayland_keyboard_dispatch(monotonic_us());
            break;
        case KeyboardKind::NONE:
            break;
    }
}
}  // namespace

bool sdl_input_open(SDL_Window* first, const char* driver) {
    ignore_sdl_keys();
    if (video_driver_is_x11(driver)) {
        if (!x11_keyboard_open(first)) return false;
        keyboard_kind = KeyboardKind::X11;
    } else if (video_driver_is_wayland(driver)) {
        if (!wayland_keyboard_open(first)) return false;
        keyboard_kind = KeyboardKind::WAYLAND;
    } else {
        keyboard_kind = KeyboardKind::NONE;  // only the tests' drivers: their keys come by hand
    }
    return true;
}

void sdl_input_close() {
    if (keyboard_kind == KeyboardKind::X11) x11_keyboard_close();
    if (keyboard_kind == KeyboardKind::WAYLAND) wayland_keyboard_close();
    keyboard_kind = KeyboardKind::NONE;
}

void sdl_input_window_added(SDL_Window* window) {
    if (keyboard_kind == KeyboardKind::X11) x11_keyboard_window_added(window);
}

void sdl_input_window_removed(SDL_Window* window) {
    if (keyboard_kind == KeyboardKind::X11) x11_keyboard_window_removed(window);
}

void sdl_input_key_press(const LayoutKeyPress& press, bool repeated) {
    // On Wayland the keyboard is taken again at every new press: the
    // compositor may have handed the desktop's shortcuts back.
    if (!repeated) sdl_video_key_pressed();
    sdl_audio_key_pressed();
    (void)key_buffer_put(key_buffer, dos_key_for_layout_press(press));
}

void sdl_input_pump() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        handle_event(event);
    }
    dispatch_keyboard();
}

void sdl_input_wait(int timeout_ms) {
    switch (keyboard_kind) {
        case KeyboardKind::X11:
            x11_keyboard_wait(timeout_ms, monotonic_us());
            break;
        case KeyboardKind::WAYLAND:
            wayland_keyboard_wait(timeout_ms, monotonic_us());
            break;
        case KeyboardKind::NONE:
            if (SDL_WaitEventTimeout(nullptr, timeout_ms) == 0 && timeout_ms < 0) {
                SDL_Delay(1);  // a failed wait must not spin
            }
            break;
    }
}

bool sdl_input_take_key(int16_t& code) {
    return key_buffer_take(key_buffer, code);
}

void sdl_input_reset() {
    key_buffer_clear(key_buffer);
}
