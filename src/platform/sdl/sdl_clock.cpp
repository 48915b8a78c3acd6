#include "platform/sdl/sdl_clock.h"

#include <chrono>

namespace {
const std::chrono::steady_clock::time_point PROGRAM_START = std::chrono::steady_clock::now();
}

int64_t monotonic_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 PROGRAM_START)
        .count();
}

int32_t monotonic_ms() {
    return static_cast<int32_t>(monotonic_us() / 1000);
}
