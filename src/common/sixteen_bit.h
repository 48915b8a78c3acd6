#pragma once
#include <cstdint>

// Coordinates and counters are signed 16-bit, as the screen's own arithmetic
// is. Sums and products are formed in 32 bits, where none of them can
// overflow, and wrap back into 16 bits deliberately here.
inline int16_t narrow(int32_t value) {
    return static_cast<int16_t>(value);
}
