/*
 * Replays short scripts of speaker switches and clock readings through SwitchTiming and compares
 * the switches it releases, with their times, as one string. A switch on is held until the next
 * reading or switch, whose time it takes, so a tone is measured between times the program itself
 * saw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/switch_timing.h"

namespace {
// A script of what the face sees: "on@99" the speaker switched on with the
// clock at 99 ms, "off@176" switched off, "read100" the program read 100 ms.
// The result spells the released switches: "on100 off175".
std::string place(const std::vector<std::string>& script) {
    SwitchTiming timing{};
    switch_timing_reset(timing);
    std::string placed;
    // Both calls release through here, so the string keeps the order of release whichever call let
    // a switch go.
    auto spell = [&placed](const ReleasedSwitches& released) {
        for (int i = 0; i < released.count; ++i) {
            const TimedSwitch& s = released.switches[i];
            if (!placed.empty()) placed += ' ';
            placed += (s.sounding ? "on" : "off") + std::to_string(s.at_ms);
        }
    };
    for (const std::string& step : script) {
        if (step.rfind("read", 0) == 0) {
            spell(switch_timing_clock_read(timing, std::stoi(step.substr(4))));
        } else {
            // The divisor is the same throughout, as the result spells only state and time.
            const bool on = step.rfind("on@", 0) == 0;
            spell(switch_timing_switched(timing, on, 795,
                                         std::stoi(step.substr(step.find('@') + 1))));
        }
    }
    return placed;
}

struct PlacingCase {
    const char* what;
    std::vector<std::string> script;
    const char* placed;
};

// In "on@5 off@9" the switch off releases the waiting one at its own time, hence "on9 off9". In
// "on@5 on@7 read8" the second switch on releases the first at 7 and then waits itself until 8.
TEST(SwitchTiming, ATimedToneLastsExactlyTheMillisecondsTheProgramCounted) {
    const PlacingCase cases[] = {
        {"a tone of 75 ms, begun late in a millisecond",
         {"on@99", "read100", "read150", "read175", "off@175"},
         "on100 off175"},
        {"the wait woke late: the tone is as long as the program saw",
         {"on@100", "read100", "read174", "read176", "off@176"},
         "on100 off176"},
        {"notes back to back",
         {"on@10", "read10", "read85", "off@85", "on@85", "read86", "read161", "off@161"},
         "on10 off85 on86 off161"},
        {"a switch off with no reading since the switch on", {"on@5", "off@9"}, "on9 off9"},
        {"two switches on in a row", {"on@5", "on@7", "read8"}, "on7 on8"},
        {"a reading with nothing waiting releases nothing", {"read3", "read4"}, ""},
        {"a switch off before any reading", {"off@12"}, "off12"},
    };
    for (const PlacingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(place(c.script), c.placed);
    }
}
}  // namespace
