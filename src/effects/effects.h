#pragma once
#include <cstdint>

#include "common/screen_info.h"

inline constexpr int16_t KEY_ENTER = 13;
inline constexpr int16_t KEY_SPACE = 32;

// Runs the response to one key code to completion.
void run_effect(int16_t key, ScreenInfo screen);

// The picture effects.
void effect_letter(ScreenInfo screen);
void effect_horizontal_stripes(ScreenInfo screen);
void effect_vertical_stripes(ScreenInfo screen);
void effect_random_ellipse(ScreenInfo screen);
void effect_random_rectangle(ScreenInfo screen);
void effect_concentric_ellipses(ScreenInfo screen);
void effect_blank(ScreenInfo screen);
