#include "common/random.h"

namespace {
constexpr uint32_t RANDOM_START_STATE = 1;
constexpr uint32_t RANDOM_MULTIPLIER = 214013;
constexpr uint32_t RANDOM_INCREMENT = 2531011;

uint32_t state = RANDOM_START_STATE;
}  // namespace

int16_t next_random() {
    // Unsigned arithmetic wraps modulo 2^32, as the generator needs.
    state = state * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

uint32_t random_state() { return state; }

void restart_random() { state = RANDOM_START_STATE; }
