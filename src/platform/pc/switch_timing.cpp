#include "platform/pc/switch_timing.h"

namespace {
void release(ReleasedSwitches& released, TimedSwitch made) {
    released.switches[released.count] = made;
    ++released.count;
}

// A switch on still waiting is placed now: no reading came to count from.
void place_waiting_on(SwitchTiming& timing, ReleasedSwitches& released, int32_t at_ms) {
    if (!timing.on_waiting) return;
    release(released, {at_ms, true, timing.on_divisor});
    timing.on_waiting = false;
    timing.has_reading = false;
}
}  // namespace

void switch_timing_reset(SwitchTiming& timing) {
    timing = SwitchTiming{};
}

ReleasedSwitches switch_timing_switched(SwitchTiming& timing, bool sounding, uint16_t divisor,
                                        int32_t now_ms) {
    // A switch made while a late wait's target is held counts from there;
    // the hold itself ends with a reading. A sound's last wait leaves its hold
    // for no reading to end: the next sound's switches, a key later, are
    // theirs to time, or its first note would count from the old target and
    // be over at once.
    if (timing.holding && now_ms - timing.held_ms > SWITCH_HANDED_ON_LATE_MS) {
        timing.holding = false;
    }
    if (timing.holding) now_ms = timing.held_ms;
    if (now_ms < timing.told_ms) now_ms = timing.told_ms;
    ReleasedSwitches released{};
    place_waiting_on(timing, released, now_ms);
    if (sounding) {
        timing.on_waiting = true;
        timing.on_divisor = divisor;
    } else {
        // The wait that ended the tone read the clock last; without a reading
        // since the tone began, the clock as it is now.
        release(released, {timing.has_reading ? timing.last_reading_ms : now_ms, false, divisor});
    }
    return released;
}

ReleasedSwitches switch_timing_clock_read(SwitchTiming& timing, int32_t reading_ms) {
    ReleasedSwitches released{};
    place_waiting_on(timing, released, reading_ms);
    timing.has_reading = true;
    timing.last_reading_ms = reading_ms;
    return released;
}

void switch_timing_wait_ended(SwitchTiming& timing, int32_t target_ms, int32_t now_ms) {
    const int32_t late_ms = now_ms - target_ms;
    timing.holding = late_ms > 0 && late_ms <= LATE_WAKE_FORGIVEN_MS;
    timing.held_ms = target_ms > timing.told_ms ? target_ms : timing.told_ms;
}

int32_t switch_timing_now(SwitchTiming& timing, int32_t now_ms) {
    const bool held =
        timing.holding && (timing.on_waiting || now_ms - timing.held_ms <= LATE_WAKE_FORGIVEN_MS);
    // The switch on's reading is the last one held.
    timing.holding = held && !timing.on_waiting;
    int32_t told_ms = held ? timing.held_ms : now_ms;
    if (told_ms < timing.told_ms) told_ms = timing.told_ms;
    timing.told_ms = told_ms;
    return told_ms;
}
