#pragma once
#include <SDL.h>

#include <cstdint>

// The keys of SDL's wayland driver, from a wl_keyboard of the toy's own.
//
// SDL 2.26 runs every Wayland key through its own compose and, where the
// compositor lacks text-input, through IBus or Fcitx over D-Bus: a dead key,
// the Compose key or a composing input method then gives no key-down at all.
// So the toy binds the seat's keyboard itself, on an event queue of its own
// on SDL's connection, and reads each press with the keymap, modifiers and
// group the compositor sent just before it on that same queue; it repeats a
// held key at the compositor's rate and delay. Only the files of
// src/platform/sdl include this.

// Binds the seat for the toy's windows (`first` the first of them), and its
// keyboard whenever it has one; false, with SDL's error saying why, when
// there is no seat.
bool wayland_keyboard_open(SDL_Window* first);

void wayland_keyboard_close();

// Hands on every press that has been read, and the repeats of a held key
// that are due; never waits.
void wayland_keyboard_dispatch(int64_t now_us);

// Waits for the compositor for `timeout_ms` at most (-1 for no limit) and no
// later than the next repeat. Returns at once when something is waiting to
// be handled.
void wayland_keyboard_wait(int timeout_ms, int64_t now_us);
