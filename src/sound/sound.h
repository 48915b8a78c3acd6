#pragma once
#include <cstdint>

inline constexpr uint16_t MIN_TONE_MS = 75;  // a shorter tone is lengthened to this

// Sounds a square wave of about `frequency_hz` for `duration_ms` and returns
// when it is over, the speaker silent. frequency_hz is 19 or more.
void play_tone(uint16_t duration_ms, uint16_t frequency_hz);

// Returns once the clock has advanced by at least `ms` since the call began.
void wait_ms(int32_t ms);

// The six sound effects.
void sound_arpeggio_c();
void sound_sweep_up();
void sound_sweep_down();
void sound_trill_low();
void sound_trill_high();
void sound_arpeggio_a();
