/*
 * Gives out time as microseconds since a fixed starting point and turns such a time back into an
 * absolute moment to sleep until, so monotonic_us() plus a delay is a valid target.
 */
#include "platform/sdl/sdl_clock.h"

#include <time.h>

#include <cerrno>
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
    // The 32-bit result holds up to 2147483647 ms, about 24.8 days of running.
    return static_cast<int32_t>(monotonic_us() / 1000);
}

void sleep_until_us(int64_t target_us) {
    // steady_clock is CLOCK_MONOTONIC: the absolute wake-up time is the
    // program's start plus the target.
    const auto wake = PROGRAM_START + std::chrono::microseconds(target_us);
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch());
    // tv_nsec must stay below one second: 5250000000 ns becomes 5 s and 250000000 ns.
    const timespec at = {static_cast<time_t>(since_epoch.count() / 1000000000),
                         static_cast<long>(since_epoch.count() % 1000000000)};
    // The error comes back as the return value, not in errno. After a signal the same absolute
    // time is used again, so interruptions add no delay; a target already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}
