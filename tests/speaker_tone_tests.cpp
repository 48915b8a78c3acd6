#include <gtest/gtest.h>

#include "common/random.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "sound/sound.h"

namespace {
// The headless machine with a clock that counts its readings and, when asked,
// lets time pass only a millisecond at a time, as a real clock that wakes early.
int clock_readings = 0;
bool creeping_clock = false;

int32_t counted_elapsed_ms() {
    ++clock_readings;
    return headless_platform_face()->elapsed_ms();
}

void maybe_creeping_pass_time_until(int32_t target_ms) {
    const int32_t now_ms = headless_clock_ms();
    if (creeping_clock && target_ms > now_ms) {
        headless_set_clock_ms(now_ms + 1);
        return;
    }
    headless_platform_face()->pass_time_until(target_ms);
}

PlatformFace counting_face() {
    PlatformFace face = *headless_platform_face();
    face.elapsed_ms = counted_elapsed_ms;
    face.pass_time_until = maybe_creeping_pass_time_until;
    return face;
}
const PlatformFace COUNTING_FACE = counting_face();

constexpr uint8_t PORT_61_AT_START = 0x30;  // bits that are no business of the speaker

class SpeakerTone : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        restart_random();
        install_platform_face(&COUNTING_FACE);
        clock_readings = 0;
        creeping_clock = false;
        speaker_off(PORT_61_AT_START);  // port 0x61 as the machine left it
        headless_clear_speaker_record();
    }

    // The call left the speaker silent and port 0x61 as it found it.
    static void expect_speaker_restored() {
        EXPECT_FALSE(headless_speaker_sounding());
        EXPECT_EQ(system_control_port(), PORT_61_AT_START);
    }
};

// One tone as the speaker recorded it: on at `start`, off after `length`.
void expect_one_tone(int32_t start_ms, int32_t length_ms, uint16_t divisor) {
    ASSERT_EQ(headless_speaker_switch_total(), 2u);
    const SpeakerSwitch on = headless_speaker_switch(0);
    const SpeakerSwitch off = headless_speaker_switch(1);
    EXPECT_TRUE(on.sounding);
    EXPECT_EQ(on.divisor, divisor);
    EXPECT_EQ(on.time_ms, start_ms);
    EXPECT_FALSE(off.sounding);
    EXPECT_EQ(off.time_ms - on.time_ms, length_ms);
}
}  // namespace

TEST_F(SpeakerTone, LoadsTheQuotientOfTheTimerClockAndSoundsJustAboveTheAskedFrequency) {
    struct Case {
        uint16_t frequency_hz;
        uint16_t divisor;
        double sounding_hz;
    };
    const Case cases[] = {
        {100, 11931, 100.01}, {262, 4554, 262.01}, {880, 1355, 880.58},
        {1500, 795, 1500.86}, {19, 62798, 19.0},   {65535, 18, 66287.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency_hz);
        headless_clear_speaker_record();
        const int32_t start_ms = headless_clock_ms();
        play_tone(100, c.frequency_hz);
        expect_one_tone(start_ms, 100, c.divisor);
        EXPECT_NEAR(1193180.0 / c.divisor, c.sounding_hz, 0.05);
        expect_speaker_restored();
    }
}

TEST_F(SpeakerTone, FrequenciesBelowNineteenHertzKeepTheLowSixteenBitsOfTheQuotient) {
    // 1193180 / 1 does not fit in the counter; only its low 16 bits are loaded.
    play_tone(100, 1);
    EXPECT_EQ(headless_speaker_switch(0).divisor, 1193180u % 65536u);
    // 0 Hz cannot be divided by: it loads 0, the timer's lowest tone, and the
    // tone still lasts its time.
    headless_clear_speaker_record();
    play_tone(100, 0);
    expect_one_tone(100, 100, 0);
    expect_speaker_restored();
}

TEST_F(SpeakerTone, ShortTonesLastTheMinimumAndLongerOnesTheirTime) {
    struct Case {
        uint16_t asked_ms;
        int32_t lasting_ms;
    };
    const Case cases[] = {{0, 75}, {5, 75}, {55, 75}, {74, 75}, {75, 75}, {76, 76}, {100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked_ms);
        headless_clear_speaker_record();
        const int32_t start_ms = headless_clock_ms();
        play_tone(c.asked_ms, 1500);
        expect_one_tone(start_ms, c.lasting_ms, 795);
        expect_speaker_restored();
    }
}

TEST_F(SpeakerTone, TheLongestToneIsNeverTakenAsNegative) {
    play_tone(65535, 440);
    expect_one_tone(0, 65535, 2711);
    expect_speaker_restored();
}

TEST_F(SpeakerTone, WaitsOfNothingOrLessReturnAfterTheSecondClockReading) {
    for (int32_t ms : {0, -1, -1000, INT32_MIN}) {
        SCOPED_TRACE(ms);
        clock_readings = 0;
        headless_set_clock_ms(5000);
        wait_ms(ms);
        EXPECT_EQ(clock_readings, 2);
        EXPECT_EQ(headless_clock_ms(), 5000);
    }
}

TEST_F(SpeakerTone, WaitsUntilTheClockReachesTheTargetEvenWhenItWakesEarly) {
    creeping_clock = true;
    headless_set_clock_ms(-40);  // the wait runs across zero
    wait_ms(75);
    EXPECT_EQ(headless_clock_ms(), 35);
    EXPECT_EQ(clock_readings, 1 + 76);  // the target, then every millisecond up to it
}

TEST_F(SpeakerTone, TheTargetWrapsWithTheClock) {
    // Near the top of the clock the target wraps below it and the signed
    // comparison ends the wait at once, as the loop is written.
    headless_set_clock_ms(INT32_MAX - 10);
    wait_ms(100);
    EXPECT_EQ(headless_clock_ms(), INT32_MAX - 10);
    EXPECT_EQ(clock_readings, 2);
}
