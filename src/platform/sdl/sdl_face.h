#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

// The parts of the SDL face and how they reach one another. Only the files of
// src/platform/sdl include this.

// ---- The window (sdl_video.cpp) ----

// Opens the fullscreen window showing `picture`; false, with SDL's video shut
// down again, when nothing a person could see can be opened.
bool sdl_video_open(const IndexedPicture* picture);

// Keeps every key press still waiting in SDL's queue, then destroys the window
// and shuts SDL's video down.
void sdl_video_close();

bool sdl_video_is_open();

// Shows the picture if it changed since it was last shown.
void sdl_video_show_if_changed();

// Expose, resize and focus changes of the window.
void sdl_video_window_event(const SDL_WindowEvent& event);

// ---- Keys (sdl_input.cpp) ----

// Handles one event taken from SDL's queue: keys and text go into the
// keyboard buffer, window events to the window, close requests nowhere. A
// key-down takes the text input event that follows it, if any, from the queue
// as well, since both describe the same press.
void sdl_input_handle_event(const SDL_Event& event);

// Handles every event already waiting, without waiting for more.
void sdl_input_pump();

// The next key code from the keyboard buffer; false when it is empty.
bool sdl_input_take_key(int16_t& code);

// Empties the keyboard buffer and forgets any half-seen key press.
void sdl_input_reset();

// ---- The terminal (terminal.cpp) ----

// Ignores the interrupt signal and makes the termination signals end the
// program at once, the terminal's settings put back first.
void terminal_prepare_signals();

// One key from standard input: from a terminal one key in raw, unechoed mode,
// Ctrl+C not counting; otherwise one byte. 0 at once at end of file or when
// standard input is closed.
int16_t terminal_read_key();
