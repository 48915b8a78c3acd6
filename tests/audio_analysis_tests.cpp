#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_analysis.h"

// The analyser the sound tests measure notes with must be finer than what they
// check (every note within 0.1 ms): here it meets band-limited square waves
// whose notes change at known samples, as the toy's figures do.

namespace {
constexpr int RATE_HZ = 48000;
constexpr double SAMPLES_PER_MS = RATE_HZ / 1000.0;
constexpr double FADE_SAMPLES = 48;
constexpr double LEVEL = 5800;
constexpr double HIGHEST_HZ = 20000;

// Notes back to back from `start`, each `note_samples` long, as the toy
// plays them (src/platform/square_wave.cpp): the first begins in the middle of its high half, the
// phase runs on through every change, and the sound fades in and out (a raised cosine over
// FADE_SAMPLES) centred on its start and its end.
std::vector<int16_t> played(const std::vector<double>& frequencies_hz, double start,
                            double note_samples) {
    const double end = start + note_samples * static_cast<double>(frequencies_hz.size());
    std::vector<int16_t> samples(static_cast<std::size_t>(end + 2400));
    double phase = 0.25;  // in periods
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i);
        const double ramp =
            std::clamp((std::min(t - start, end - t) + FADE_SAMPLES / 2) / FADE_SAMPLES, 0.0, 1.0);
        if (ramp <= 0) continue;
        const double level = 0.5 - 0.5 * std::cos(M_PI * ramp);
        const auto note =
            std::min(static_cast<std::size_t>(std::max(t - start, 0.0) / note_samples),
                     frequencies_hz.size() - 1);
        const double f = frequencies_hz[note];
        // Odd harmonics up to HIGHEST_HZ, each under a Lanczos sigma factor,
        // which keeps the overshoot beside the edges near 1 %.
        const double span = std::floor(HIGHEST_HZ / f) + 1;
        double wave = 0;
        for (double k = 1; k < span; k += 2) {
            wave += 4 / (M_PI * k) * std::sin(2 * M_PI * k * phase) * std::sin(M_PI * k / span) /
                    (M_PI * k / span);
        }
        samples[i] = static_cast<int16_t>(std::lround(LEVEL * level * wave));
        phase += f / RATE_HZ;
    }
    return samples;
}
}  // namespace

TEST(AudioAnalysis, MeasuresEveryNoteOfTheToysFiguresWithinASample) {
    struct Figure {
        std::vector<double> frequencies_hz;
        double note_ms;
    };
    const Figure figures[] = {
        {{100, 300, 500, 700, 900, 1100, 1300}, 75},  // the sweeps
        {{1500, 1300, 1100, 900, 700, 500, 300}, 75},
        {{100, 150, 100, 150, 100, 150}, 75},  // the trills
        {{1000, 1500, 1000, 1500, 1000, 1500}, 75},
        {{262, 330, 392, 523}, 100},  // the arpeggios, both ways
        {{523, 392, 330, 262}, 100},
        {{440, 523, 659, 880}, 100},
        {{880, 659, 523, 440}, 100},
    };
    for (const Figure& figure : figures) {
        // Where the sound starts inside a sample moves every change against the edges.
        for (double start : {1200.0, 1200.37, 1200.81, 1263.5}) {
            SCOPED_TRACE(testing::Message()
                         << figure.frequencies_hz[0] << " Hz first, from " << start);
            const AudioAnalysis heard = analyse_audio(
                played(figure.frequencies_hz, start, figure.note_ms * SAMPLES_PER_MS), RATE_HZ);
            ASSERT_EQ(heard.notes.size(), figure.frequencies_hz.size());
            for (std::size_t n = 0; n < heard.notes.size(); ++n) {
                SCOPED_TRACE(n);
                const HeardNote& note = heard.notes[n];
                EXPECT_EQ(note.sound, 0);
                EXPECT_NEAR((note.end_sample - note.start_sample) / SAMPLES_PER_MS, figure.note_ms,
                            1 / SAMPLES_PER_MS);
                EXPECT_NEAR(note.frequency_hz, figure.frequencies_hz[n],
                            figure.frequencies_hz[n] * 2e-4);
            }
            EXPECT_NEAR(heard.notes[0].start_sample, start, 1);
        }
    }
}
