// Placeholder until the speaker is written.
#include "sound/sound.h"
void play_tone(uint16_t, uint16_t) {}
void wait_ms(int32_t) {}
void sound_arpeggio_c() {}
void sound_sweep_up() {}
void sound_sweep_down() {}
void sound_trill_low() {}
void sound_trill_high() {}
void sound_arpeggio_a() {}
