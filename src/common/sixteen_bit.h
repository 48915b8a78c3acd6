#pragma once
#include <cstdint>

// Coordinates and counters are signed 16-bit, as the screen's own arithmetic
// is. Sums and products are formed in 32 bits, where none of them can
// overflow, and wrap back into 16 bits here, deliberately: unlike a checked
// narrowing, a value out of range is not an error but keeps its low 16 bits.
inline int16_t wrap_to_16_bits(int32_t value) {
    return static_cast<int16_t>(value);
}
