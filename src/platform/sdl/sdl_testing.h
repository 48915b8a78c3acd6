#pragma once

// What tests of the SDL face may do beneath it.

// Empties the keyboard buffer and forgets any half-seen key press.
void sdl_input_reset();
