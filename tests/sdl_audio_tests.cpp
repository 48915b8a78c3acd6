#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio_analysis.h"
#include "platform/pc/square_wave.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"

// The speaker on real SDL audio: SDL's disk driver writes every sample the
// callback renders to a file, which the tests then analyse.

namespace {
uint16_t divisor_of(uint16_t frequency_hz) {
    return static_cast<uint16_t>(PIT_CLOCK_HZ / frequency_hz);
}

// Sleeps, then watches the clock for the last few milliseconds, so that a busy
// machine rarely makes a note late.
constexpr int64_t WATCHED_US = 3000;
void wait_until_us(int64_t target_us) {
    const int64_t sleep_us = target_us - monotonic_us() - WATCHED_US;
    if (sleep_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleep_us));
    while (monotonic_us() < target_us) {
    }
}

// Plays notes back to back as play_tone does and returns when they are over;
// adds how long each really lasted between its two switches.
void play_figure(std::initializer_list<uint16_t> frequencies_hz, int64_t note_us,
                 std::vector<double>& lengths_ms) {
    int64_t end_us = monotonic_us();
    for (uint16_t f : frequencies_hz) {
        end_us += note_us;
        const int64_t on_us = monotonic_us();
        sdl_audio_speaker_switched(on_us, true, divisor_of(f));
        wait_until_us(end_us);
        const int64_t off_us = monotonic_us();
        sdl_audio_speaker_switched(off_us, false, divisor_of(f));
        lengths_ms.push_back(static_cast<double>(off_us - on_us) / 1000.0);
    }
}

struct Expected {
    uint16_t frequency_hz;
    int sound;
};

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        sdl_audio_stop();  // a device another test left open
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        had_driver_ = driver != nullptr;
        if (had_driver_) saved_driver_ = driver;
        char folder_template[] = "/tmp/vorta-audio-XXXXXX";
        ASSERT_NE(mkdtemp(folder_template), nullptr);
        folder_ = folder_template;
        file_ = folder_ + "/speaker.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }

    void TearDown() override {
        sdl_audio_stop();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        if (had_driver_) {
            setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        std::remove(file_.c_str());
        rmdir(folder_.c_str());
    }

    // Every note at its frequency and as long as between its switches, in the
    // sounds given, and silence before and after.
    void expect_notes(const std::vector<Expected>& expected,
                      const std::vector<double>& lengths_ms) {
        const std::vector<int16_t> samples = read_raw_samples(file_.c_str());
        const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
        ASSERT_EQ(heard.notes.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n) {
            SCOPED_TRACE(n);
            const HeardNote& note = heard.notes[n];
            const double sounding_hz =
                static_cast<double>(PIT_CLOCK_HZ) / divisor_of(expected[n].frequency_hz);
            EXPECT_NEAR(note.frequency_hz, sounding_hz, sounding_hz * 0.005);
            const double heard_ms = (note.end_sample - note.start_sample) / SAMPLES_PER_MS;
            // The test's own waits may run late on a busy machine; what the
            // speaker must do is follow its switches.
            EXPECT_NEAR(heard_ms, lengths_ms[n], 0.3);
            EXPECT_EQ(note.sound, expected[n].sound);
        }
        EXPECT_GT(heard.first_nonzero, 0u);
        EXPECT_LT(heard.last_nonzero, heard.notes.back().end_sample + FADE_SAMPLES);
        EXPECT_LT(heard.last_nonzero + 1, samples.size());  // it ends in silence
    }

    // Plays one figure of 75 ms notes, ends the sound and checks that it was
    // heard whole.
    void expect_figure_whole(std::initializer_list<uint16_t> frequencies_hz) {
        std::vector<double> lengths_ms;
        play_figure(frequencies_hz, 75000, lengths_ms);
        sdl_audio_stop();
        std::vector<Expected> expected;
        for (uint16_t f : frequencies_hz) expected.push_back({f, 0});
        expect_notes(expected, lengths_ms);
    }

    bool had_driver_ = false;
    std::string saved_driver_;
    std::string folder_;
    std::string file_;
};
}  // namespace

TEST_F(SdlAudio, ASweepAndATrillComeOutWithExactNotesOnTheDiskDriver) {
    sdl_audio_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<double> lengths_ms;
    play_figure({100, 300, 500, 700, 900, 1100, 1300}, 75000, lengths_ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    play_figure({1000, 1500, 1000, 1500, 1000, 1500}, 75000, lengths_ms);
    sdl_audio_stop();
    std::vector<Expected> expected;
    for (uint16_t f : {100, 300, 500, 700, 900, 1100, 1300}) expected.push_back({f, 0});
    for (uint16_t f : {1000, 1500, 1000, 1500, 1000, 1500}) expected.push_back({f, 1});
    expect_notes(expected, lengths_ms);
}

TEST_F(SdlAudio, NotesKeepTheirLengthsOnADeviceTwiceAsFastAsRealTime) {
    setenv("SDL_DISKAUDIODELAY", "5", 1);  // 512 samples every 5 ms
    sdl_audio_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    expect_figure_whole({1500, 1300, 1100, 900, 700, 500, 300});
}

TEST_F(SdlAudio, WithoutAnAudioDeviceTheSpeakerIsSilentlyNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    sdl_audio_start();
    const int64_t start_us = monotonic_us();
    for (int i = 0; i < 5000; ++i) sdl_audio_speaker_switched(monotonic_us(), i % 2 == 0, 795);
    sdl_audio_stop();
    EXPECT_LT(monotonic_us() - start_us, 100000);  // nothing waited for a sound
    EXPECT_EQ(access(file_.c_str(), F_OK), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("vorta: no sound: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
}

TEST_F(SdlAudio, SoundMissingAtTheStartComesBackAtAKeyTwoSecondsLaterAndPlaysWhole) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    sdl_audio_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sdl_audio_key_pressed();  // too soon after the first try: nothing is tried
    setenv("SDL_AUDIODRIVER", "disk", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    EXPECT_EQ(access(file_.c_str(), F_OK), -1);
    sdl_audio_key_pressed();
    expect_figure_whole({100, 300, 500, 700, 900, 1100, 1300});
    // The disk driver writes lines of its own too.
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::string> ours;
    for (std::size_t from = 0, end; (end = said.find('\n', from)) != std::string::npos;
         from = end + 1) {
        if (said.compare(from, 7, "vorta: ") == 0) ours.push_back(said.substr(from, end - from));
    }
    ASSERT_EQ(ours.size(), 2u) << said;
    EXPECT_EQ(ours[0].rfind("vorta: no sound: ", 0), 0u) << said;
    EXPECT_EQ(ours[1], "vorta: sound: playing through disk") << said;
}
