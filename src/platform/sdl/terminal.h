#pragma once
#include <cstdint>

// The terminal before and after the window, and the signals. Only the files of
// src/platform/sdl include this.

// Ignores the interrupt signal first, then every other signal of the
// terminal and of a broken pipe; makes the signals that would end the
// program end it at once, the terminal's settings put back first.
void terminal_prepare_signals();

// One key from standard input: from a terminal one key in raw, unechoed mode,
// Ctrl+C not counting; otherwise one byte. 0 at once at end of file or when
// standard input is closed.
int16_t terminal_read_key();

// Puts the terminal's settings back if the pause left it raw; safe in a
// signal handler.
void terminal_restore();
