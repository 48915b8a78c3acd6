#include "common/random.h"

namespace {
// The generator of rand() in Microsoft's C run-time library, the common
// compiler of DOS programs: this multiplier and increment modulo 2^32, seeded
// with 1, giving bits 16 to 30 of the state, so 15 bits, RAND_MAX 32767.
constexpr uint32_t RANDOM_START_STATE = 1;
constexpr uint32_t RANDOM_MULTIPLIER = 214013;
constexpr uint32_t RANDOM_INCREMENT = 2531011;
constexpr int RANDOM_OUTPUT_SHIFT = 16;
constexpr uint32_t RANDOM_OUTPUT_MASK = 0x7FFF;

uint32_t state = RANDOM_START_STATE;
}  // namespace

int16_t next_random() {
    // Unsigned arithmetic wraps modulo 2^32, as the generator needs.
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int16_t>((state >> RANDOM_OUTPUT_SHIFT) & RANDOM_OUTPUT_MASK);
}

uint32_t random_state() {
    return state;
}

void restart_random() {
    state = RANDOM_START_STATE;
}
