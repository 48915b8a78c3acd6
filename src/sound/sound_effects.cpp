#include "common/random.h"
#include "sound/sound.h"

// The six figures the sound keys play. Each note is a play_tone call of its
// own, so between two notes the speaker goes off and at once on again.

namespace {
constexpr uint16_t ARPEGGIO_NOTE_MS = 100;
constexpr uint16_t SWEEP_NOTE_MS = 5;   // raised to the shortest tone
constexpr uint16_t TRILL_NOTE_MS = 55;  // raised to the shortest tone
constexpr int TRILL_PAIRS = 3;

constexpr int ARPEGGIO_NOTES = 4;
constexpr uint16_t C_MAJOR_HZ[ARPEGGIO_NOTES] = {262, 330, 392, 523};  // C4 E4 G4 C5
constexpr uint16_t A_MINOR_HZ[ARPEGGIO_NOTES] = {440, 523, 659, 880};  // A4 C5 E5 A5

constexpr int16_t SWEEP_LOW_HZ = 100;
constexpr int16_t SWEEP_HIGH_HZ = 1500;
constexpr int16_t SWEEP_STEP_HZ = 200;

// One draw decides the direction: odd rises, even falls.
void play_arpeggio(const uint16_t (&notes_hz)[ARPEGGIO_NOTES]) {
    const int16_t r = next_random();
    const bool rising = r % 2 == 1;
    for (int i = 0; i < ARPEGGIO_NOTES; ++i) {
        play_tone(ARPEGGIO_NOTE_MS, notes_hz[rising ? i : ARPEGGIO_NOTES - 1 - i]);
    }
}

void play_trill(uint16_t low_hz, uint16_t high_hz) {
    for (int pair = 0; pair < TRILL_PAIRS; ++pair) {
        play_tone(TRILL_NOTE_MS, low_hz);
        play_tone(TRILL_NOTE_MS, high_hz);
    }
}
}  // namespace

void sound_arpeggio_c() {
    play_arpeggio(C_MAJOR_HZ);
}
void sound_arpeggio_a() {
    play_arpeggio(A_MINOR_HZ);
}

void sound_sweep_up() {
    // 100 to 1300 Hz: the loop stops before 1500 is played.
    for (int16_t frequency_hz = SWEEP_LOW_HZ; frequency_hz < SWEEP_HIGH_HZ;
         frequency_hz = static_cast<int16_t>(frequency_hz + SWEEP_STEP_HZ)) {
        play_tone(SWEEP_NOTE_MS, static_cast<uint16_t>(frequency_hz));
    }
}

void sound_sweep_down() {
    // 1500 down to 300 Hz: the loop stops before 100 is played.
    for (int16_t frequency_hz = SWEEP_HIGH_HZ; frequency_hz > SWEEP_LOW_HZ;
         frequency_hz = static_cast<int16_t>(frequency_hz - SWEEP_STEP_HZ)) {
        play_tone(SWEEP_NOTE_MS, static_cast<uint16_t>(frequency_hz));
    }
}

void sound_trill_low() {
    play_trill(100, 150);
}
void sound_trill_high() {
    play_trill(1000, 1500);
}
