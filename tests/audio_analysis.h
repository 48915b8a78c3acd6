#pragma once
// Finds the notes in recorded samples of square-wave tones: where the sound is
// at half its peak level or more, and within each stretch of sound, where the
// half periods change length. Used by the tests and by the analysis tool of
// the end-to-end tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct HeardNote {
    double start_sample;  // where the note begins, to a fraction of a sample
    double end_sample;
    double frequency_hz;
    int sound;  // which stretch of continuous sound it belongs to, from 0
};

struct AudioAnalysis {
    int peak;  // the largest magnitude of any sample
    std::vector<HeardNote> notes;
    std::size_t first_nonzero;  // the sample count when the recording is all zero
    std::size_t last_nonzero;
};

namespace audio_analysis {

// Below half the peak for this many samples or fewer is still one sound: the
// edges of a band-limited square wave pass through zero.
constexpr std::size_t BRIDGED_SAMPLES = 8;
// Half periods within this share of each other belong to one note.
constexpr double SAME_NOTE_TOLERANCE = 0.015;

struct Span {
    std::size_t begin, end;
};

inline std::vector<Span> loud_spans(const std::vector<int16_t>& samples, int threshold) {
    std::vector<Span> spans;
    bool in_span = false;
    std::size_t quiet = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool loud = std::abs(static_cast<int>(samples[i])) >= threshold;
        if (loud) {
            if (!in_span) spans.push_back({i, i + 1});
            in_span = true;
            quiet = 0;
            spans.back().end = i + 1;
        } else if (in_span && ++quiet > BRIDGED_SAMPLES) {
            in_span = false;
        }
    }
    return spans;
}

// Zero crossings between begin and end, interpolated between samples.
inline std::vector<double> crossings(const std::vector<int16_t>& samples, const Span& span) {
    std::vector<double> at;
    for (std::size_t i = span.begin + 1; i < span.end; ++i) {
        const double a = samples[i - 1];
        const double b = samples[i];
        if ((a >= 0) != (b >= 0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

inline double mean_half(const std::vector<double>& edges, std::size_t first, std::size_t last) {
    return (edges[last] - edges[first]) / static_cast<double>(last - first);
}

// Where inside the half period from a to b the note changed, when the phase ran
// on at the rate of the old half period h1 up to the change and of the new h2
// after it: (s - a) / h1 + (b - s) / h2 = 1.
inline double change_within(double a, double b, double h1, double h2) {
    const double rate_difference = 1.0 / h1 - 1.0 / h2;
    if (std::fabs(rate_difference) < 1e-12) return a;
    double u = (1.0 - (b - a) / h2) / rate_difference;
    if (u < 0) u = 0;
    if (u > b - a) u = b - a;
    return a + u;
}

inline void notes_of_span(const std::vector<int16_t>& samples, const Span& span, int sound,
                          int rate_hz, std::vector<HeardNote>& notes) {
    const std::vector<double> edges = crossings(samples, span);
    if (edges.size() < 3) return;
    // Runs of half periods of about equal length; a half period in which the
    // note changed is a run of one between two longer runs.
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // first and last edge
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const double h = edges[k + 1] - edges[k];
        if (!runs.empty()) {
            auto& run = runs.back();
            const double mean = mean_half(edges, run.first, run.second);
            if (std::fabs(h - mean) <= SAME_NOTE_TOLERANCE * mean) {
                run.second = k + 1;
                continue;
            }
        }
        runs.push_back({k, k + 1});
    }
    // Notes are runs of two half periods or more; boundaries between them.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (const auto& run : runs) {
        if (run.second - run.first >= 2) kept.push_back(run);
    }
    if (kept.empty()) return;
    std::vector<double> bounds;
    bounds.push_back(static_cast<double>(span.begin));
    for (std::size_t n = 0; n + 1 < kept.size(); ++n) {
        const double h1 = mean_half(edges, kept[n].first, kept[n].second);
        const double h2 = mean_half(edges, kept[n + 1].first, kept[n + 1].second);
        const double a = edges[kept[n].second];
        const double b = edges[kept[n + 1].first];
        // Usually one mixed half period lies between; with none, the change
        // fell on an edge.
        bounds.push_back(b - a < 1e-9 ? a : change_within(a, b, h1, h2));
    }
    bounds.push_back(static_cast<double>(span.end));
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const double half = mean_half(edges, kept[n].first, kept[n].second);
        notes.push_back({bounds[n], bounds[n + 1], rate_hz / (2.0 * half), sound});
    }
}
}  // namespace audio_analysis

inline AudioAnalysis analyse_audio(const std::vector<int16_t>& samples, int rate_hz) {
    AudioAnalysis result{0, {}, samples.size(), samples.size()};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int magnitude = std::abs(static_cast<int>(samples[i]));
        if (magnitude > result.peak) result.peak = magnitude;
        if (magnitude != 0) {
            if (result.first_nonzero == samples.size()) result.first_nonzero = i;
            result.last_nonzero = i;
        }
    }
    if (result.peak == 0) return result;
    const auto spans = audio_analysis::loud_spans(samples, (result.peak + 1) / 2);
    for (std::size_t s = 0; s < spans.size(); ++s) {
        audio_analysis::notes_of_span(samples, spans[s], static_cast<int>(s), rate_hz,
                                      result.notes);
    }
    return result;
}

// Raw native-endian 16-bit mono samples, as SDL's disk audio driver writes them.
inline std::vector<int16_t> read_raw_samples(const char* path) {
    std::vector<int16_t> samples;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return samples;
    int16_t buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, sizeof(int16_t), 4096, file)) > 0) {
        samples.insert(samples.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return samples;
}
