#pragma once
// How the effects reduce the values of the random source. Each call draws once.
#include <cstdint>

#include "common/random.h"

// A fresh value from 0 to divisor - 1; divisor is positive.
inline int16_t random_below(int16_t divisor) {
    return static_cast<int16_t>(next_random() % divisor);
}

// The one colour of a random shape or letter: palette entries 140 to 250, past
// the darkest ramps.
inline constexpr int16_t SOLID_COLOUR_FIRST = 140;
inline constexpr int16_t SOLID_COLOURS = 111;
inline int16_t random_solid_colour() {
    return static_cast<int16_t>(SOLID_COLOUR_FIRST + random_below(SOLID_COLOURS));
}
