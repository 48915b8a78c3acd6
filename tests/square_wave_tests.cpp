#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_analysis.h"
#include "platform/pc/square_wave.h"

namespace {
constexpr double PIT_HZ = 1193180.0;
constexpr int64_t REAL_RATE_REQUEST_US = 10667;  // 512 samples at 48000 Hz

struct ScriptSwitch {
    int64_t at_us;
    bool sounding;
    uint16_t divisor;
};

uint16_t divisor_of(uint16_t frequency_hz) {
    return static_cast<uint16_t>(1193180 / frequency_hz);
}

// Notes played back to back as play_tone plays them: off, and a few
// microseconds later on again with the next divisor.
std::vector<ScriptSwitch> figure(int64_t start_us, std::initializer_list<uint16_t> frequencies_hz,
                                 int64_t note_us) {
    std::vector<ScriptSwitch> script;
    int64_t at_us = start_us;
    for (uint16_t f : frequencies_hz) {
        if (!script.empty()) script.push_back({at_us, false, script.back().divisor});
        script.push_back({at_us + 3, true, divisor_of(f)});
        at_us += note_us;
    }
    script.push_back({at_us, false, script.back().divisor});
    return script;
}

// Runs a stream as the audio callback does: every request hands over the
// switches made up to its time, waits when the wave needs a later time, then
// renders. `request_us` is how often the device asks for 512 samples; a device
// that asks more often than every 10.667 ms consumes faster than real time.
// No request comes from `stopped_from_us` until `stopped_until_us`: the
// process was stopped. Each switch is made `made_late_us` after the time it
// carries.
std::vector<int16_t> stream(const std::vector<ScriptSwitch>& script, int64_t request_us,
                            int64_t total_us, int64_t* waited_us = nullptr,
                            int64_t stopped_from_us = 0, int64_t stopped_until_us = 0,
                            int64_t made_late_us = 0) {
    SquareWave wave;
    square_wave_reset(wave);
    std::vector<int16_t> samples;
    std::size_t next = 0;
    auto hand_over = [&](int64_t now_us) {
        while (next < script.size() && script[next].at_us + made_late_us <= now_us) {
            const ScriptSwitch& s = script[next++];
            EXPECT_TRUE(square_wave_switch(wave, s.at_us, s.sounding, s.divisor, now_us));
        }
    };
    int16_t buffer[AUDIO_BUFFER_FRAMES];
    for (int64_t now_us = 0; now_us < total_us; now_us += request_us) {
        if (now_us >= stopped_from_us && now_us < stopped_until_us) now_us = stopped_until_us;
        square_wave_keep_up(wave, now_us);
        hand_over(now_us);
        const int64_t ready_us = square_wave_ready_us(wave, AUDIO_BUFFER_FRAMES);
        if (ready_us > now_us) {
            if (waited_us != nullptr) *waited_us += ready_us - now_us;
            now_us = ready_us;
            hand_over(now_us);
        }
        square_wave_render(wave, buffer, AUDIO_BUFFER_FRAMES);
        samples.insert(samples.end(), buffer, buffer + AUDIO_BUFFER_FRAMES);
    }
    return samples;
}

double ms_of(double samples) {
    return samples / SAMPLES_PER_MS;
}
}  // namespace

TEST(SquareWave, SoundsExactlyTheTimerFrequencySymmetricAroundSilence) {
    for (uint16_t frequency_hz : {100, 262, 880, 1500}) {
        SCOPED_TRACE(frequency_hz);
        const uint16_t divisor = divisor_of(frequency_hz);
        const auto samples =
            stream({{1000, true, divisor}, {501000, false, divisor}}, REAL_RATE_REQUEST_US, 600000);
        const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
        ASSERT_EQ(heard.notes.size(), 1u);
        const double sounding_hz = PIT_HZ / divisor;
        EXPECT_NEAR(heard.notes[0].frequency_hz, sounding_hz, sounding_hz * 1e-4);
        EXPECT_NEAR(ms_of(heard.notes[0].end_sample - heard.notes[0].start_sample), 500.0, 0.1);

        // +A and -A at full level, and no offset from silence over whole periods.
        const auto begin = static_cast<std::size_t>(heard.notes[0].start_sample) + FADE_SAMPLES;
        const double period_samples = AUDIO_RATE_HZ / sounding_hz;
        const auto whole = static_cast<std::size_t>(std::lround(40 * period_samples));
        int lowest = 0;
        int highest = 0;
        double sum = 0;
        for (std::size_t i = begin; i < begin + whole; ++i) {
            lowest = std::min<int>(lowest, samples[i]);
            highest = std::max<int>(highest, samples[i]);
            sum += samples[i];
        }
        EXPECT_NEAR(highest, SQUARE_WAVE_AMPLITUDE, SQUARE_WAVE_AMPLITUDE * 0.03);
        EXPECT_EQ(lowest, -highest);
        EXPECT_LT(std::fabs(sum / static_cast<double>(whole)), SQUARE_WAVE_AMPLITUDE * 0.005);
    }
}

TEST(SquareWave, BackToBackNotesKeepTheirLengthsHoweverFastTheDeviceAsks) {
    // From a device a little slower than real time to one twice as fast;
    // switches made when they say, or as late as they may come.
    for (int64_t request_us : {int64_t{12000}, REAL_RATE_REQUEST_US, int64_t{10000}, int64_t{5000}})
        for (int64_t late_us : {int64_t{0}, SWITCH_HANDED_OVER_LATE_US})
            for (int64_t start_us = 3000; start_us < 13000; start_us += 1000) {
                SCOPED_TRACE(request_us);
                SCOPED_TRACE(late_us);
                SCOPED_TRACE(start_us);
                const auto script = figure(start_us, {100, 300, 500, 700, 900, 1100, 1300}, 75000);
                const auto samples = stream(script, request_us, 1200000, nullptr, 0, 0, late_us);
                const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
                ASSERT_EQ(heard.notes.size(), 7u);
                const uint16_t frequencies_hz[] = {100, 300, 500, 700, 900, 1100, 1300};
                for (std::size_t n = 0; n < 7; ++n) {
                    SCOPED_TRACE(n);
                    const HeardNote& note = heard.notes[n];
                    EXPECT_EQ(note.sound, 0);  // no fade, no gap between the notes
                    EXPECT_NEAR(ms_of(note.end_sample - note.start_sample), 75.0, 0.1);
                    const double sounding_hz = PIT_HZ / divisor_of(frequencies_hz[n]);
                    EXPECT_NEAR(note.frequency_hz, sounding_hz, sounding_hz * 5e-4);
                }
                // Silent within a fade of the end.
                EXPECT_LT(heard.last_nonzero, heard.notes[6].end_sample + FADE_SAMPLES);
            }
}

TEST(SquareWave, AStopOfTheWholeProcessCountsAsTimeGoneBy) {
    // Stopped for 3 s, 30 ms into the third note of a sweep: the program
    // ends that note when it runs again, and plays the rest as usual.
    const int64_t stop_us = 3000 + 2 * 75000 + 30000;
    const int64_t stop_length_us = 3000000;
    const int64_t resume_us = stop_us + stop_length_us;
    auto script = figure(3000, {100, 300, 500, 700, 900, 1100, 1300}, 75000);
    for (ScriptSwitch& s : script) {
        if (s.at_us > stop_us) s.at_us += resume_us - (3000 + 3 * 75000);
    }
    const auto samples = stream(script, REAL_RATE_REQUEST_US, 4000000, nullptr, stop_us, resume_us);
    const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
    ASSERT_EQ(heard.notes.size(), 7u);
    for (std::size_t n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        const double length_ms = ms_of(heard.notes[n].end_sample - heard.notes[n].start_sample);
        EXPECT_EQ(heard.notes[n].sound, 0);
        if (n == 2) {
            // What it played before the stop, and at most a request after it.
            EXPECT_GT(length_ms, 30.0 - ms_of(AUDIO_BUFFER_FRAMES));
            EXPECT_LT(length_ms, 30.0 + ms_of(AUDIO_BUFFER_FRAMES));
        } else {
            EXPECT_NEAR(length_ms, 75.0, 0.1);
        }
    }
    // The rest came one latency after the program played it, not 3 s late.
    const double after_resume_ms = ms_of(static_cast<double>(heard.notes[3].start_sample)) -
                                   (resume_us - stop_length_us) / 1000.0;
    EXPECT_LT(after_resume_ms, ms_of(SWITCH_LATENCY_SAMPLES + AUDIO_BUFFER_FRAMES) + 30.0);
}

TEST(SquareWave, ASoundWhoseDeviceOpensLateIsHeardLateButWhole) {
    // The key's sweep began 300 ms before the device's first request (a
    // sound server coming back, opened at the key): nothing of it was missed
    // by a stream that was not yet running, so every note keeps its length.
    const auto script = figure(3000, {100, 300, 500, 700, 900, 1100, 1300}, 75000);
    const auto samples = stream(script, REAL_RATE_REQUEST_US, 1200000, nullptr, 0, 300000);
    const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
    ASSERT_EQ(heard.notes.size(), 7u);
    for (const auto& note : heard.notes) {
        EXPECT_NEAR(ms_of(note.end_sample - note.start_sample), 75.0, 0.1);
    }
}

TEST(SquareWave, ADeviceSlowerThanRealTimePlaysLateButWhole) {
    // 512 samples every 14 ms instead of 10.667 (SDL's disk driver on a
    // busy machine): over 14 notes the stream falls 330 ms behind, request by
    // request, yet no request came late enough for the stream to count as
    // stopped, so nothing is dropped.
    const auto script = figure(
        3000, {100, 300, 500, 700, 900, 1100, 1300, 1500, 1300, 1100, 900, 700, 500, 300}, 75000);
    const auto samples = stream(script, 14000, 2000000);
    const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
    ASSERT_EQ(heard.notes.size(), 14u);
    for (const auto& note : heard.notes) {
        EXPECT_NEAR(ms_of(note.end_sample - note.start_sample), 75.0, 0.1);
    }
}

TEST(SquareWave, ASoundStartsOneLatencyAfterItsSwitchOnADeviceOfRealTime) {
    const uint16_t divisor = divisor_of(880);
    const auto samples =
        stream({{3000, true, divisor}, {103000, false, divisor}}, REAL_RATE_REQUEST_US, 300000);
    const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
    const double switch_sample = 3000.0 * SAMPLES_PER_MS / 1000;
    EXPECT_NEAR(static_cast<double>(heard.first_nonzero), switch_sample + SWITCH_LATENCY_SAMPLES,
                2.0);
    ASSERT_EQ(heard.notes.size(), 1u);
    // The fade is centred half a fade after the switch, whose own sample
    // already takes the fade's first step.
    EXPECT_NEAR(heard.notes[0].start_sample - heard.first_nonzero, HALF_FADE_SAMPLES - 1, 0.25);
}

TEST(SquareWave, FadesInAndOutAtARealStartAndStopAndIsExactlyZeroOtherwise) {
    const uint16_t divisor = divisor_of(262);
    // A stop, and after 5 ms a start again: two sounds with their gap.
    const auto samples = stream({{3000, true, divisor},
                                 {103000, false, divisor},
                                 {108000, true, divisor},
                                 {208000, false, divisor}},
                                REAL_RATE_REQUEST_US, 400000);
    const AudioAnalysis heard = analyse_audio(samples, AUDIO_RATE_HZ);
    ASSERT_EQ(heard.notes.size(), 2u);
    EXPECT_EQ(heard.notes[1].sound, 1);
    EXPECT_NEAR(ms_of(heard.notes[1].start_sample - heard.notes[0].end_sample), 5.0, 0.1);

    const std::size_t start = heard.first_nonzero;
    for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(samples[i], 0);
    // The first samples are a whisper; full level one fade later.
    for (std::size_t i = start; i < start + 4; ++i) {
        EXPECT_LT(std::abs(samples[i]), SQUARE_WAVE_AMPLITUDE / 50);
    }
    int full = 0;
    for (std::size_t i = start + FADE_SAMPLES; i < start + FADE_SAMPLES + FADE_SAMPLES; ++i) {
        full = std::max(full, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_NEAR(full, SQUARE_WAVE_AMPLITUDE, SQUARE_WAVE_AMPLITUDE * 0.03);
    // Between the sounds and after the last, silence.
    const auto quiet_from = static_cast<std::size_t>(heard.notes[0].end_sample) + HALF_FADE_SAMPLES;
    const auto quiet_to = static_cast<std::size_t>(heard.notes[1].start_sample) - HALF_FADE_SAMPLES;
    for (std::size_t i = quiet_from; i < quiet_to; ++i) ASSERT_EQ(samples[i], 0);
    for (std::size_t i = heard.last_nonzero + 1; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0);
    EXPECT_LE(heard.last_nonzero, heard.notes[1].end_sample + HALF_FADE_SAMPLES);
}

TEST(SquareWave, AFreshStartIsHeardOneLatencyAfterItsSwitchOrAtOnceWhenHandedOverLate) {
    struct Case {
        int64_t age_us;  // from the switch to its handover
        int64_t heard_after_samples;
    };
    const Case cases[] = {{0, 912}, {5000, 672}, {18000, 48}, {19000, 0}, {40000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age_us);
        SquareWave wave;
        square_wave_reset(wave);
        int16_t buffer[AUDIO_BUFFER_FRAMES];
        square_wave_render(wave, buffer, AUDIO_BUFFER_FRAMES);  // a little silence first
        const int64_t switch_us = 100000;
        ASSERT_TRUE(square_wave_switch(wave, switch_us, true, 795, switch_us + c.age_us));
        EXPECT_EQ(square_wave_sample_at(wave, switch_us),
                  AUDIO_BUFFER_FRAMES + c.heard_after_samples);
        // While it sounds, later switches follow at 48 samples a millisecond.
        EXPECT_EQ(
            square_wave_sample_at(wave, switch_us + 75000) - square_wave_sample_at(wave, switch_us),
            75 * SAMPLES_PER_MS);
    }
}

TEST(SquareWave, DivisorZeroIsTheTimersLowestToneAndUltrasoundIsSilence) {
    const auto lowest = stream({{3000, true, 0}, {503000, false, 0}}, REAL_RATE_REQUEST_US, 600000);
    const AudioAnalysis heard = analyse_audio(lowest, AUDIO_RATE_HZ);
    ASSERT_EQ(heard.notes.size(), 1u);
    EXPECT_NEAR(heard.notes[0].frequency_hz, PIT_HZ / 65536, 0.01);

    // 1193180 / 18 is 66288 Hz.
    const auto ultrasound =
        stream({{3000, true, 18}, {503000, false, 18}}, REAL_RATE_REQUEST_US, 600000);
    for (int16_t sample : ultrasound) ASSERT_EQ(sample, 0);
}

TEST(SquareWave, TheHighestToneCarriesNoAliasing) {
    // The spectrum of a stretch of steady tone under a Blackman-Harris window,
    // whose side lobes lie 92 dB down: everything more than its main lobe away
    // from the odd harmonics is aliasing folded back from above 24000 Hz.
    const uint16_t divisor = divisor_of(1500);
    const auto samples =
        stream({{3000, true, divisor}, {503000, false, divisor}}, REAL_RATE_REQUEST_US, 600000);
    const double f = PIT_HZ / divisor;
    constexpr int COUNT = 8192;
    constexpr int LOBE_BINS = 5;
    const std::size_t begin = 4800;
    std::vector<double> windowed(COUNT);
    for (int i = 0; i < COUNT; ++i) {
        const double a = 2 * M_PI * i / (COUNT - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        windowed[i] = w * samples[begin + i];
    }
    double harmonics = 0;
    double rest = 0;
    for (int bin = 1; bin < COUNT / 2; ++bin) {
        // Goertzel: the power of one bin.
        const double coefficient = 2 * std::cos(2 * M_PI * bin / COUNT);
        double s1 = 0;
        double s2 = 0;
        for (double x : windowed) {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double harmonic =
            std::round((bin * double(AUDIO_RATE_HZ) / COUNT / f - 1) / 2) * 2 + 1;
        const double distance_bins = std::fabs(bin - harmonic * f * COUNT / AUDIO_RATE_HZ);
        (harmonic >= 1 && distance_bins <= LOBE_BINS ? harmonics : rest) += power;
    }
    const double alias_db = 10 * std::log10(rest / harmonics);
    EXPECT_LT(alias_db, -70.0);
}
