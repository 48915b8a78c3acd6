#pragma once
#include <cstdint>

// The PC speaker on SDL's audio output.

// Opens the one audio device of the run; called once, when the graphics
// screen first opens. Without an audio device the program runs on silently.
void sdl_audio_start();

// The speaker's gate changed at monotonic_us(): from then on it carries a
// square wave of PIT_CLOCK_HZ / divisor Hz, or silence.
void sdl_audio_speaker_switched(bool sounding, uint16_t divisor);

// Closes the device at the end of the run.
void sdl_audio_stop();
