/*
 * Plays short scripts of speaker switches, clock readings and waits through switch timing and
 * compares the released switches, spelled as text, with what is expected. A switch may be held
 * back and come out of a later call, so releases are collected both after a switch and after a
 * reading. The first test checks placing alone, the second also what each reading told the
 * program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/switch_timing.h"

namespace {
// A script of what the face sees, the clock as the face reads it: "on@99"
// the speaker switched on with the clock at 99 ms, "off@176" switched off,
// "read100" the program read the clock at 100 ms, "wait175@176" a wait until
// 175 ended at 176. The result spells the released switches, "on100 off175",
// and with `told` what each reading told the program, "=100".
std::string place(const std::vector<std::string>& script, bool told = false) {
    SwitchTiming timing{};
    switch_timing_reset(timing);
    std::string placed;
    auto spell = [&placed](const std::string& word) {
        if (!placed.empty()) placed += ' ';
        placed += word;
    };
    auto spell_switches = [&spell](const ReleasedSwitches& released) {
        for (int i = 0; i < released.count; ++i) {
            const TimedSwitch& s = released.switches[i];
            spell((s.sounding ? "on" : "off") + std::to_string(s.at_ms));
        }
    };
    for (const std::string& step : script) {
        // The number follows the first "@" or "d": "read100" gives 100 and "wait175@176" gives
        // 176, the time the wait ended.
        const int32_t at_ms = std::stoi(step.substr(step.find_first_of("@d") + 1));
        if (step.rfind("read", 0) == 0) {
            // The switches are placed by the reading the program was told, not by the raw clock:
            // after "wait85@87", "read87" is told 85 and the tone goes off at 85.
            const int32_t reading_ms = switch_timing_now(timing, at_ms);
            if (told) spell("=" + std::to_string(reading_ms));
            spell_switches(switch_timing_clock_read(timing, reading_ms));
        } else if (step.rfind("wait", 0) == 0) {
            // stoi stops at the "@", so "175@176" yields the 175 the wait was for.
            switch_timing_wait_ended(timing, std::stoi(step.substr(4)), at_ms);
        } else {
            const bool on = step.rfind("on@", 0) == 0;
            spell_switches(switch_timing_switched(timing, on, 795, at_ms));
        }
    }
    return placed;
}

struct PlacingCase {
    const char* what;
    std::vector<std::string> script;
    const char* placed;
};

TEST(SwitchTiming, ATimedToneLastsExactlyTheMillisecondsTheProgramCounted) {
    // A switch on waits for the next reading, so "on@99 read100" gives on100. Another switch
    // releases it too, at that switch's own time: "on@5 off@9" gives on9 off9.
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

TEST(SwitchTiming, AWaitThatEndedALittleLateCountsAsOnTime) {
    // A wait ending up to 2 ms late is told as its target, and one 3 ms late as the real time. The
    // hold covers later readings as well: after "wait85@86", 86 and 87 read as 85, but 88 reads as
    // 88. A switch on at 88 stretches it for one reading, and the next "read88" tells 88.
    const PlacingCase cases[] = {
        {"notes back to back, the first wait woken 2 ms late: both exact",
         {"on@10", "read10", "wait85@87", "read87", "off@87", "on@87", "read87", "wait160@160",
          "read160", "off@160"},
         "=10 on10 =85 off85 =85 on85 =160 off160"},
        {"the next note's switch on keeps the hold, however late its reading",
         {"on@10", "read10", "wait85@87", "read87", "off@87", "on@88", "read88", "read88"},
         "=10 on10 =85 off85 =85 on85 =88"},
        {"woken 3 ms late: the tone is as long as the program saw",
         {"on@10", "read10", "wait85@88", "read88", "off@88"},
         "=10 on10 =88 off88"},
        {"on time: nothing held", {"wait85@85", "read85", "read86"}, "=85 =86"},
        {"the hold ends once the clock has moved on further",
         {"wait85@86", "read86", "read87", "read88"},
         "=85 =85 =88"},
        {"a sound's last wait woken late: the next sound, a key later, is timed from its own "
         "switch on",
         {"on@10", "read10", "wait85@86", "read86", "off@86", "on@5000", "read5000",
          "wait5075@5075", "read5075", "off@5075"},
         "=10 on10 =85 off85 =5000 on5000 =5075 off5075"},
        {"the clock never runs back, even for a wait for a time gone",
         {"read90", "wait85@91", "read91"},
         "=90 =91"},
    };
    for (const PlacingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(place(c.script, true), c.placed);
    }
}
}  // namespace
