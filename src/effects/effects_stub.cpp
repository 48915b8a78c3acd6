// Placeholder until the effects are written.
#include "effects/effects.h"
void run_effect(int16_t, ScreenInfo) {}
