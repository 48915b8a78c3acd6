// Placeholder until the speaker's sound is written: silence.
#include "platform/sdl/sdl_audio.h"
void sdl_audio_start() {}
void sdl_audio_speaker_switched(bool, uint16_t) {}
void sdl_audio_stop() {}
