#pragma once
#include <cstdint>

// When a switch of the speaker counts as made. The program times a tone in
// whole milliseconds of its clock: it switches the speaker on, reads the clock
// and waits until the clock reaches that reading plus the tone's length, then
// switches off. Placed at the real microsecond of each switch, a tone would be
// short by however far into its first millisecond it began. Placed in the
// milliseconds the program saw, it lasts exactly its length:
//
// - a switch on belongs to the millisecond of the next clock reading, the one
//   the program counts its wait from;
// - a switch off belongs to the millisecond of the last reading, the one that
//   ended the wait.
//
// Pure: the face tells it of every switch and every reading of the clock, and
// hands on the switches it releases, each with its millisecond.

struct TimedSwitch {
    int32_t at_ms;
    bool sounding;
    uint16_t divisor;
};

struct SwitchTiming {
    bool on_waiting;  // a switch on waits for the next reading of the clock
    uint16_t on_divisor;
    bool has_reading;  // a reading since the last switch on was placed
    int32_t last_reading_ms;
};

// Up to two switches to hand on now, oldest first.
struct ReleasedSwitches {
    int count;
    TimedSwitch switches[2];
};

void switch_timing_reset(SwitchTiming& timing);

// The speaker was switched, with the clock at `now_ms` (read by the face, not
// by the program).
ReleasedSwitches switch_timing_switched(SwitchTiming& timing, bool sounding, uint16_t divisor,
                                        int32_t now_ms);

// The program read the clock and was told `reading_ms`.
ReleasedSwitches switch_timing_clock_read(SwitchTiming& timing, int32_t reading_ms);
