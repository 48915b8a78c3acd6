#pragma once
#include <cstdint>

// The one random source of the whole program: a linear congruential generator
// whose state starts at 1 and is never reseeded, so the same keys give the same
// pictures and sounds in every run. Yields 0 to 32767.
int16_t next_random();

// The raw 32-bit state, for tests that check how far the source has advanced.
uint32_t random_state();

// Puts the state back to its start value. Only tests call this: the program
// itself never reseeds.
void restart_random();
