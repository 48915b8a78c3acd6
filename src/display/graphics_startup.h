#pragma once
#include "common/screen_info.h"

// Switches to mode 19, fills `screen`, writes the banner and lays out the
// palette. False, with nothing drawn and `screen` untouched, when the mode
// cannot be set.
bool start_graphics(ScreenInfo& screen);

// Draws the two colour bars, then lays the palette out as 16 ramps of 16
// levels and makes entry 0 black.
void setup_palette();
