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

// A wait that the face ends late (the program's thread woken late on a
// busy machine) would make the tone it timed longer by as much: the reading
// that ends the wait lands in a later millisecond. Up to this many
// milliseconds late, the readings right after such a wait tell its target
// instead, until the clock has moved on further, and always the reading that
// places the next note's switch on, so that the two notes stay joined: the
// program goes on as if woken on time, and its next wait, until an absolute
// time, catches up. The switches it makes meanwhile come up to
// SWITCH_HANDED_ON_LATE_MS after the millisecond they carry (the last
// reading held may come just before the end of the forgiven milliseconds,
// the switch on's reading a moment after it); a switch made later than that
// ends the hold and carries its own millisecond.
inline constexpr int32_t LATE_WAKE_FORGIVEN_MS = 2;
inline constexpr int32_t SWITCH_HANDED_ON_LATE_MS = LATE_WAKE_FORGIVEN_MS + 2;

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
    bool holding;  // a wait ended late: the clock is told as held_ms
    int32_t held_ms;
    int32_t told_ms;  // the latest reading told, which the clock never goes below
};

// Up to two switches to hand on now, oldest first.
struct ReleasedSwitches {
    int count;
    TimedSwitch switches[2];
};

void switch_timing_reset(SwitchTiming& timing);

// The speaker was switched, with the clock at `now_ms` (read by the face, not
// by the program; while a late wait's target is held, that counts instead).
ReleasedSwitches switch_timing_switched(SwitchTiming& timing, bool sounding, uint16_t divisor,
                                        int32_t now_ms);

// The program read the clock and was told `reading_ms`.
ReleasedSwitches switch_timing_clock_read(SwitchTiming& timing, int32_t reading_ms);

// A wait of the program until `target_ms` ended with the clock at `now_ms`.
void switch_timing_wait_ended(SwitchTiming& timing, int32_t target_ms, int32_t now_ms);

// The clock to tell the program when it is `now_ms`: the target of a wait that ended late, while
// the clock is within LATE_WAKE_FORGIVEN_MS of it or a switch on waits for this reading; never less
// than a reading told before.
int32_t switch_timing_now(SwitchTiming& timing, int32_t now_ms);
