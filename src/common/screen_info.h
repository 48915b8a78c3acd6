#pragma once
#include <cstdint>

// The size of the graphics screen, filled once at start-up and handed by value
// to every picture effect.
struct ScreenInfo {
    int16_t width;   // pixels across
    int16_t height;  // pixels down
};
