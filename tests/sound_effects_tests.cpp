/*
 * Plays each sound effect on the headless machine and compares what the speaker recorded with the
 * expected notes, as timer divisors and lengths. recorded_notes() turns the switch record into
 * notes and notes_of() builds the expected ones from frequencies. The random state and the clock
 * carry on from one effect to the next within a test, so the order of calls decides which way an
 * arpeggio runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/random.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "sound/sound.h"

namespace {
struct Note {
    uint16_t divisor;
    int32_t length_ms;
};

// The notes the speaker recorded: every switch on must be followed by a switch
// off, and each note must begin the moment the one before it ended.
std::vector<Note> recorded_notes() {
    // Switches are read in pairs, on then off. An odd total fails the check, and the loop then
    // leaves the unpaired last switch out instead of reading past the end.
    std::vector<Note> notes;
    const std::size_t total = headless_speaker_switch_total();
    EXPECT_EQ(total % 2, 0u);
    for (std::size_t i = 0; i + 1 < total; i += 2) {
        const SpeakerSwitch on = headless_speaker_switch(i);
        const SpeakerSwitch off = headless_speaker_switch(i + 1);
        EXPECT_TRUE(on.sounding);
        EXPECT_FALSE(off.sounding);
        if (i > 0) {
            // Entry i - 1 is the switch off of the note before, so a gap or an overlap between
            // notes fails here.
            EXPECT_EQ(on.time_ms, headless_speaker_switch(i - 1).time_ms);
        }
        notes.push_back({on.divisor, off.time_ms - on.time_ms});
    }
    return notes;
}

// The divisor that the timer's 1193180 Hz clock needs for each frequency.
std::vector<Note> notes_of(std::initializer_list<uint16_t> frequencies_hz, int32_t length_ms) {
    // The division drops the remainder: 100 Hz gives 11931. Frequencies must be at least 19 Hz,
    // since 1193180 / 18 = 66287 no longer fits in 16 bits.
    std::vector<Note> notes;
    for (uint16_t f : frequencies_hz)
        notes.push_back({static_cast<uint16_t>(1193180 / f), length_ms});
    return notes;
}

// Lets EXPECT_EQ compare whole vectors of notes.
bool operator==(const Note& a, const Note& b) {
    return a.divisor == b.divisor && a.length_ms == b.length_ms;
}
// GoogleTest calls this to print a note when a comparison fails.
void PrintTo(const Note& note, std::ostream* os) {
    *os << "{" << note.divisor << ", " << note.length_ms << " ms}";
}

constexpr uint8_t PORT_61_AT_START = 0x4C;

class SoundEffects : public ::testing::Test {
protected:
    // The record is cleared last, so that setting the port through speaker_off leaves no entry in
    // it.
    void SetUp() override {
        headless_reset();
        restart_random();
        speaker_off(PORT_61_AT_START);
        headless_clear_speaker_record();
    }
};
}  // namespace

TEST_F(SoundEffects, SweepsAndTrillsPlayTheirFixedNotesAndDrawNothing) {
    struct Case {
        const char* name;
        void (*effect)();
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"sweep up", sound_sweep_up, notes_of({100, 300, 500, 700, 900, 1100, 1300}, 75)},
        {"sweep down", sound_sweep_down, notes_of({1500, 1300, 1100, 900, 700, 500, 300}, 75)},
        {"trill low", sound_trill_low, notes_of({100, 150, 100, 150, 100, 150}, 75)},
        {"trill high", sound_trill_high, notes_of({1000, 1500, 1000, 1500, 1000, 1500}, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_clear_speaker_record();
        const uint32_t state_before = random_state();
        // The clock is not reset between cases, so each duration is measured from here: seven
        // notes take 525 ms, six take 450.
        const int32_t start_ms = headless_clock_ms();
        c.effect();
        EXPECT_EQ(recorded_notes(), c.notes);
        EXPECT_EQ(headless_clock_ms() - start_ms, static_cast<int32_t>(c.notes.size()) * 75);
        EXPECT_EQ(random_state(), state_before);
        EXPECT_FALSE(headless_speaker_sounding());
        EXPECT_EQ(system_control_port(), PORT_61_AT_START);
    }
}

TEST_F(SoundEffects, ArpeggiosDrawOnceEachAndRiseOnOddDrawsInAFreshRun) {
    // The first draws of a run are 41, 18467, 6334, 26500 and 19169.
    const bool rising[] = {true, true, false, false, true};
    const auto c_rising = notes_of({262, 330, 392, 523}, 100);
    const auto c_falling = notes_of({523, 392, 330, 262}, 100);
    for (bool up : rising) {
        headless_clear_speaker_record();
        sound_arpeggio_c();
        EXPECT_EQ(recorded_notes(), up ? c_rising : c_falling);
        EXPECT_FALSE(headless_speaker_sounding());
        EXPECT_EQ(system_control_port(), PORT_61_AT_START);
    }
    // Five arpeggios of four 100 ms notes, counted from the clock's reset in SetUp.
    EXPECT_EQ(headless_clock_ms(), 5 * 400);

    // The sixth draw, 15724, is even: the A-minor arpeggio falls, one draw on.
    headless_clear_speaker_record();
    sound_arpeggio_a();
    EXPECT_EQ(recorded_notes(), notes_of({880, 659, 523, 440}, 100));
    // Getting the seventh value of the sequence shows that the arpeggio drew exactly once.
    EXPECT_EQ(next_random(), 11478);
}

TEST_F(SoundEffects, SweepsAndTrillsBeforeAnArpeggioLeaveItsDirectionAlone) {
    sound_sweep_up();
    sound_sweep_down();
    sound_trill_low();
    sound_trill_high();
    // Drops the notes of the four effects above, so only the arpeggio is compared.
    headless_clear_speaker_record();
    sound_arpeggio_a();  // still the first draw, 41: rising
    EXPECT_EQ(recorded_notes(), notes_of({440, 523, 659, 880}, 100));
}
