#pragma once

// What tests of the SDL face may do beneath it.

// Empties the keyboard buffer and forgets any half-seen key press.
void sdl_input_reset();

// The program makes descriptors 0 to 2 and standard error its own when it
// ignores the interrupt signal (descriptors.h); the face's own
// tests keep the test program's as they are.
void sdl_keep_descriptors();

// The program refuses SDL's video drivers that show nothing (dummy,
// offscreen); the face's own tests open their windows there.
void sdl_allow_invisible_video(bool allowed);
