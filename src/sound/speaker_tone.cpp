#include "platform/platform.h"
#include "sound/sound.h"

namespace {
uint16_t divisor_for(uint16_t frequency_hz) {
    // Counter 2 takes 16 bits: frequencies of 19 Hz and up give a quotient that
    // fits. A frequency of 0 cannot be divided by; it loads 0, which the timer
    // counts as 65536, its lowest tone.
    if (frequency_hz == 0) return 0;
    const uint32_t quotient = PIT_CLOCK_HZ / frequency_hz;
    return static_cast<uint16_t>(quotient & 0xFFFFu);
}
}  // namespace

void play_tone(uint16_t duration_ms, uint16_t frequency_hz) {
    // The minimum comes before the timer is loaded, so a short tone is simply
    // a 75 ms tone.
    if (duration_ms < MIN_TONE_MS) duration_ms = MIN_TONE_MS;
    const uint8_t saved = speaker_on(divisor_for(frequency_hz));
    // Widened without sign extension: 65535 ms is a long wait, not a negative one.
    wait_ms(static_cast<int32_t>(static_cast<uint32_t>(duration_ms)));
    speaker_off(saved);
}

void wait_ms(int32_t ms) {
    // The target wraps modulo 2^32 like the clock; the comparison is signed.
    const int32_t target_ms =
        static_cast<int32_t>(static_cast<uint32_t>(elapsed_ms()) + static_cast<uint32_t>(ms));
    int32_t now_ms = elapsed_ms();
    while (now_ms < target_ms) {
        pass_time_until(target_ms);
        now_ms = elapsed_ms();
    }
}
