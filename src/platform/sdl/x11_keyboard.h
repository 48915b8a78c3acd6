#pragma once
#include <SDL.h>

#include <cstdint>

// The keys of SDL's x11 driver, on an X connection of the toy's own.
//
// SDL's own key events on X11 go through its input method: with IBus or
// Fcitx composing, or a dead key, a press gives no key-down at all. So the
// toy takes the keys itself: it holds the keyboard with a grab of its own
// (tried again while another program holds it, keyboard_grab.h) and reads
// each press with the modifiers and group the X server reports for that
// very press, on the server's own keymap (libxkbcommon). The connection
// also brings the monitors' changes (x11_monitor_watch.h). Only the files of
// src/platform/sdl include this.

// Connects for the toy's windows, `first` the first of them; false, with
// SDL's error saying why, when there is no X server or no keyboard to read.
bool x11_keyboard_open(SDL_Window* first);

// Lets go of the keyboard and the connection.
void x11_keyboard_close();

// The toy's windows as they come and go: each takes keys while it has the
// focus, and any of them may hold the keyboard.
void x11_keyboard_window_added(SDL_Window* window);
void x11_keyboard_window_removed(SDL_Window* window);

// Hands on every press that has come, and tries for the keyboard again when
// that is due; never waits.
void x11_keyboard_dispatch(int64_t now_us);

// Waits for X events, on SDL's connection or the toy's, for `timeout_ms` at
// most (-1 for no limit) and no later than the next try for the keyboard.
// Returns at once when SDL has events read and waiting.
void x11_keyboard_wait(int timeout_ms, int64_t now_us);
