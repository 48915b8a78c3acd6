// The clocks of the probes: the monotonic one, which the compositors and X
// servers stamp their events with too, in milliseconds.
#pragma once

#include <time.h>

#include <cstdint>

// For timing the answers of the program or the compositor.
inline double monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The time of an input event, wrapping as the protocols' 32-bit times do.
inline uint32_t event_time_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}
