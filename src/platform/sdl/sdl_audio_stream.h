#pragma once
#include <SDL.h>

#include <cstdint>

// The speaker's switches on their way to SDL's audio callback, and the
// device they play on. Only sdl_audio.cpp, the thread that opens and closes
// the device, uses this.

// Empties the ring of switches, for a new run.
void audio_stream_reset();

// A switch of the speaker, from the program's thread. When the ring is full
// the switch is lost; the callback then puts the speaker in its latest state,
// so it never stays on by mistake.
void audio_stream_put_switch(int64_t at_us, bool sounding, uint16_t divisor);

// Opens the device, playing at once; 0, with SDL's error set, when it fails.
SDL_AudioDeviceID audio_stream_open_device();

// Closes the device if nothing is left to hear; false, with it still open,
// otherwise.
bool audio_stream_close_device_if_silent(SDL_AudioDeviceID open);

// Lets the last sound play out (see sound_device_play_out_over).
void audio_stream_play_out();

// With no device open the callback takes nothing, so the ring is the
// caller's: what was made before `from_us` can no longer be heard.
void audio_stream_drop_switches_made_before(int64_t from_us);
void audio_stream_drop_every_switch();

// When the callback last ran, or the device last opened.
int64_t audio_stream_last_callback_us();
