#pragma once
// Finds the notes in recorded samples of square-wave tones: where the sound is
// at half its peak level or more, and within each stretch of sound, where the
// half periods change length. Used by the tests and by the analysis tool of
// the end-to-end tests.
#include <algorithm>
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

// Edge k of a steady note lies at origin + k * half: the note's phase line,
// fitted by least squares to the edges from first to last.
struct PhaseLine {
    double origin;
    double half;
};

inline PhaseLine fit_phase_line(const std::vector<double>& edges, std::size_t first,
                                std::size_t last) {
    const double count = static_cast<double>(last - first + 1);
    double mean_k = 0;
    double mean_t = 0;
    for (std::size_t k = first; k <= last; ++k) {
        mean_k += static_cast<double>(k);
        mean_t += edges[k];
    }
    mean_k /= count;
    mean_t /= count;
    double kk = 0;
    double kt = 0;
    for (std::size_t k = first; k <= last; ++k) {
        kk += (static_cast<double>(k) - mean_k) * (static_cast<double>(k) - mean_k);
        kt += (static_cast<double>(k) - mean_k) * (edges[k] - mean_t);
    }
    const double half = kk > 0 ? kt / kk : mean_half(edges, first, last);
    return {mean_t - half * mean_k, half};
}

// The line of a run, from its edges away from the notes before and after it:
// the half periods next to a change are mixed, and one within the tolerance
// of a run may have joined it.
constexpr std::size_t EDGES_NEAR_A_CHANGE = 2;
inline PhaseLine run_line(const std::vector<double>& edges,
                          std::pair<std::size_t, std::size_t> run) {
    if (run.second - run.first >= 2 * EDGES_NEAR_A_CHANGE + 2) {
        return fit_phase_line(edges, run.first + EDGES_NEAR_A_CHANGE,
                              run.second - EDGES_NEAR_A_CHANGE);
    }
    return fit_phase_line(edges, run.first, run.second);
}

// The phase runs on without a jump where the note changes, so the change lies
// where the phase lines of the two notes meet.
inline double change_between(PhaseLine before, PhaseLine after, double earliest, double latest) {
    const double rate_difference = 1.0 / before.half - 1.0 / after.half;
    double at = earliest;
    if (std::fabs(rate_difference) > 1e-12) {
        at = (before.origin / before.half - after.origin / after.half) / rate_difference;
    }
    if (at < earliest) at = earliest;
    if (at > latest) at = latest;
    return at;
}

// Where a sound's fade in (or out) passes half its level, to a fraction of a
// sample. Only samples on the square wave's plateaus, a few samples away from
// every edge, show the level undisturbed; between two of them the fade is as
// good as straight.
constexpr std::size_t NEAR_AN_EDGE = 3;
constexpr std::size_t FADE_REACH = 96;      // around the first or last loud sample
constexpr std::size_t LEVEL_SAMPLES = 960;  // where the steady level is taken

inline std::vector<std::size_t> plateau_samples(const std::vector<int16_t>& samples,
                                                std::size_t begin, std::size_t end) {
    std::vector<std::size_t> plateau;
    std::size_t last_edge = 0;
    bool seen_edge = false;
    std::vector<std::size_t> edges;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if ((samples[i - 1] >= 0) != (samples[i] >= 0)) edges.push_back(i);
    }
    std::size_t next = 0;
    for (std::size_t i = begin; i < end; ++i) {
        while (next < edges.size() && edges[next] <= i) {
            last_edge = edges[next++];
            seen_edge = true;
        }
        const bool after_edge = !seen_edge || i - last_edge >= NEAR_AN_EDGE;
        const bool before_edge = next == edges.size() || edges[next] - i > NEAR_AN_EDGE;
        if (after_edge && before_edge) plateau.push_back(i);
    }
    return plateau;
}

inline double plateau_level(const std::vector<int16_t>& samples, std::size_t begin,
                            std::size_t end) {
    std::vector<int> magnitudes;
    for (std::size_t i : plateau_samples(samples, begin, end))
        magnitudes.push_back(std::abs(samples[i]));
    if (magnitudes.empty()) return 0;
    std::nth_element(magnitudes.begin(), magnitudes.begin() + magnitudes.size() / 2,
                     magnitudes.end());
    return magnitudes[magnitudes.size() / 2];
}

// `loud` is the first (or, fading out, one past the last) loud sample of the sound.
inline double half_level_at(const std::vector<int16_t>& samples, std::size_t loud, bool fading_in) {
    const std::size_t size = samples.size();
    const std::size_t begin = loud > FADE_REACH ? loud - FADE_REACH : 0;
    const std::size_t end = std::min(loud + FADE_REACH, size);
    const double level =
        fading_in
            ? plateau_level(samples, std::min(loud + FADE_REACH, size),
                            std::min(loud + FADE_REACH + LEVEL_SAMPLES, size))
            : plateau_level(samples, begin > LEVEL_SAMPLES ? begin - LEVEL_SAMPLES : 0, begin);
    if (level <= 0) return static_cast<double>(loud);
    const std::vector<std::size_t> plateau = plateau_samples(samples, begin, end);
    for (std::size_t n = 1; n < plateau.size(); ++n) {
        const double a = std::abs(samples[plateau[n - 1]]) / level - 0.5;
        const double b = std::abs(samples[plateau[n]]) / level - 0.5;
        if (fading_in ? (a < 0 && b >= 0) : (a >= 0 && b < 0)) {
            const auto p = static_cast<double>(plateau[n - 1]);
            return p + a / (a - b) * static_cast<double>(plateau[n] - plateau[n - 1]);
        }
    }
    return static_cast<double>(loud);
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
    bounds.push_back(half_level_at(samples, span.begin, true));
    for (std::size_t n = 0; n + 1 < kept.size(); ++n) {
        // Between the last edge that is surely the old note's and the first
        // that is surely the new one's.
        const std::size_t last_old = kept[n].second > kept[n].first + EDGES_NEAR_A_CHANGE
                                         ? kept[n].second - EDGES_NEAR_A_CHANGE
                                         : kept[n].first;
        const std::size_t first_new =
            std::min(kept[n + 1].first + EDGES_NEAR_A_CHANGE, kept[n + 1].second);
        bounds.push_back(change_between(run_line(edges, kept[n]), run_line(edges, kept[n + 1]),
                                        edges[last_old], edges[first_new]));
    }
    bounds.push_back(half_level_at(samples, span.end, false));
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const double half = run_line(edges, kept[n]).half;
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
