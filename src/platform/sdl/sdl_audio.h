#pragma once
#include <cstdint>

// The PC speaker on SDL's audio output.

// Starts the sound of the play run on a thread of its own and returns at
// once: SDL's audio driver starts there and the device opens, so the window
// and its first picture never wait for the sound server. Without an audio
// device the program plays on silently, and standard error says why; when the
// device goes away, the same. Either way a key tries again (at most every
// 2 s), and standard error says when the sound is back.
void sdl_audio_start();

// A key press arrived. After a few seconds of silence the device is closed,
// so that neither the toy nor the sound server stays busy; the press opens it
// again before its response asks for a tone. Never waits for the sound.
void sdl_audio_key_pressed();

// The speaker's gate changed at `at_us` of monotonic_us(): from then on it
// carries a square wave of PIT_CLOCK_HZ / divisor Hz, or silence.
void sdl_audio_speaker_switched(int64_t at_us, bool sounding, uint16_t divisor);

// Lets the last sound play out (half a second at most), closes the device
// and ends the thread; false when the thread did not end within two seconds
// (stuck in a sound server that does not answer), which is then left to the
// end of the process, SDL's audio with it.
bool sdl_audio_stop();
