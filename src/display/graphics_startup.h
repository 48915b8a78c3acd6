#pragma once
#include <cstdint>

#include "common/screen_info.h"

// The palette after start-up: entry 16k + l holds level l of colour ramp k,
// and entry 0 is black. The effects pick their colours by ramp and level.
inline constexpr int16_t PALETTE_RAMPS = 16;
inline constexpr int16_t RAMP_LEVELS = 16;
constexpr int16_t ramp_entry(int16_t ramp, int16_t level) {
    return static_cast<int16_t>(ramp * RAMP_LEVELS + level);
}

// Switches to mode 19, fills `screen`, writes the banner and lays out the
// palette. False, with nothing drawn and `screen` untouched, when the mode
// cannot be set.
bool start_graphics(ScreenInfo& screen);

// Draws the two colour bars, then lays the palette out as 16 ramps of 16
// levels and makes entry 0 black.
void setup_palette();
