#pragma once
#include <cstdint>

// The monotonic clock of the SDL face, counted from program start (taken
// during static initialisation, before main runs). Never runs backwards.
int64_t monotonic_us();
int32_t monotonic_ms();

// Sleeps until monotonic_us() reaches `target_us`, to the microsecond as
// far as the system allows.
void sleep_until_us(int64_t target_us);
