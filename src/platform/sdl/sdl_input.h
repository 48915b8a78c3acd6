#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/pc/layout_keys.h"

// What comes from the desktop: the keys of the toy's own keyboard, and
// SDL's events of the windows and monitors. Only the files of
// src/platform/sdl include this.

// Opens the toy's own keyboard for the windows on SDL's video `driver`
// (`first` their first window), SDL's key and text events left unused; false,
// with SDL's error saying why, when the keys cannot be read.
bool sdl_input_open(SDL_Window* first, const char* driver);
void sdl_input_close();

// Windows made and destroyed after the first.
void sdl_input_window_added(SDL_Window* window);
void sdl_input_window_removed(SDL_Window* window);

// One key press, as the keyboard read it off the layout; `repeated` when it
// is a held key's repeat. Its codes go into the one keyboard buffer.
void sdl_input_key_press(const LayoutKeyPress& press, bool repeated);

// Handles every event and key press already waiting, without waiting for
// more: window and display events go to the windows, close requests nowhere.
void sdl_input_pump();

// Waits until something comes from the desktop, `timeout_ms` at most (-1 for
// no limit); sdl_input_pump() then handles it.
void sdl_input_wait(int timeout_ms);

// The next key code from the keyboard buffer; false when it is empty.
bool sdl_input_take_key(int16_t& code);
