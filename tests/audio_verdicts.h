#pragma once
// The verdicts of the sound tests on what the analyser heard: whether the
// sounds of a run of keys came out whole, every note at its frequency and
// length. Each takes the notes of a report of `analyse_audio notes` and says
// what was wrong in lines for the person reading the test's output.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc/square_wave.h"
#include "platform/platform.h"

struct ReportedNote {
    int sound;  // which stretch of continuous sound, from 0
    double start_ms;
    double length_ms;
    double frequency_hz;
};

// A key's sound: its notes' frequencies, each note_ms long.
struct Figure {
    double note_ms;
    std::vector<double> frequencies_hz;
};

// A note wanted at a frequency in one sound (numbered from 0).
struct WantedNote {
    double frequency_hz;
    int sound;
};

enum class SoundOutcome { WHOLE, LENGTHS_ONLY, FAULT };

// What a verdict found: a line about each fault, or each note right but for
// its length.
struct NoteFinding {
    bool fault;
    std::string text;
};

struct SoundVerdict {
    SoundOutcome outcome;
    double worst_error_ms;  // the largest length error of a note checked
    std::vector<NoteFinding> findings;
};

namespace audio_verdicts {

[[gnu::format(printf, 1, 2)]] inline std::string printed(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// The speaker plays PIT_CLOCK_HZ / divisor, the divisor being PIT_CLOCK_HZ /
// the frequency asked for, truncated.
inline double sounding_hz(double wanted_hz) {
    return PIT_CLOCK_HZ / std::trunc(PIT_CLOCK_HZ / wanted_hz);
}

// The analyser measures a steady note to 0.02 % (audio_analysis_tests.cpp); a
// note further off than this is another one.
constexpr double FREQUENCY_TOLERANCE = 0.005;

inline bool sounds_at(double heard_hz, double wanted_hz) {
    const double sounding = sounding_hz(wanted_hz);
    return heard_hz >= sounding * (1 - FREQUENCY_TOLERANCE) &&
           heard_hz <= sounding * (1 + FREQUENCY_TOLERANCE);
}

inline SoundOutcome outcome_of(const std::vector<NoteFinding>& findings) {
    if (findings.empty()) return SoundOutcome::WHOLE;
    const bool faults = std::any_of(findings.begin(), findings.end(),
                                    [](const NoteFinding& finding) { return finding.fault; });
    return faults ? SoundOutcome::FAULT : SoundOutcome::LENGTHS_ONLY;
}
}  // namespace audio_verdicts

// A line of the report for note `index`, as `analyse_audio notes` prints it.
inline std::string report_line(std::size_t index, const ReportedNote& note) {
    return audio_verdicts::printed(
        "note %zu sound %d start_ms %.3f length_ms %.3f frequency_hz %.3f", index, note.sound,
        note.start_ms, note.length_ms, note.frequency_hz);
}

// The notes of a report, in its order; other lines are left out.
inline std::vector<ReportedNote> notes_of_report(const std::string& report) {
    std::vector<ReportedNote> notes;
    std::size_t begin = 0;
    while (begin < report.size()) {
        std::size_t end = report.find('\n', begin);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(begin, end - begin);
        ReportedNote note{};
        if (std::sscanf(line.c_str(),
                        "note %*u sound %d start_ms %lf length_ms %lf frequency_hz %lf",
                        &note.sound, &note.start_ms, &note.length_ms, &note.frequency_hz) == 4)
            notes.push_back(note);
        begin = end + 1;
    }
    return notes;
}

// One sound per figure, in order, each with its figure's notes at their
// frequencies and each note its figure's length within tolerance_ms. An
// arpeggio (four notes) may fall instead of rise, as the toy draws it.
inline SoundVerdict sounds_whole(const std::vector<ReportedNote>& notes,
                                 const std::vector<Figure>& figures, double tolerance_ms) {
    using audio_verdicts::printed;
    std::vector<std::vector<ReportedNote>> sounds;
    for (const ReportedNote& note : notes) {
        if (note.sound < 0) continue;
        const auto sound = static_cast<std::size_t>(note.sound);
        if (sounds.size() <= sound) sounds.resize(sound + 1);
        sounds[sound].push_back(note);
    }
    SoundVerdict verdict{SoundOutcome::WHOLE, 0, {}};
    if (sounds.size() != figures.size()) {
        verdict.findings.push_back(
            {true, printed("%zu sounds heard, wanted %zu:", sounds.size(), figures.size())});
        for (std::size_t s = 0; s < sounds.size(); ++s) {
            for (const ReportedNote& note : sounds[s]) {
                verdict.findings.push_back(
                    {true, printed("  sound %zu: %.1f Hz at %.1f ms, %.3f ms long", s + 1,
                                   note.frequency_hz, note.start_ms, note.length_ms)});
            }
        }
        verdict.outcome = SoundOutcome::FAULT;
        return verdict;
    }
    for (std::size_t s = 0; s < sounds.size(); ++s) {
        const Figure& figure = figures[s];
        const std::vector<ReportedNote>& heard = sounds[s];
        const std::size_t count = figure.frequencies_hz.size();
        if (heard.size() != count) {
            verdict.findings.push_back(
                {true, printed("sound %zu: %zu notes, wanted %zu", s + 1, heard.size(), count)});
            continue;
        }
        const bool falling = count == 4 && heard[0].frequency_hz > heard[count - 1].frequency_hz;
        for (std::size_t n = 0; n < count; ++n) {
            const double wanted_hz = figure.frequencies_hz[falling ? count - 1 - n : n];
            const double error_ms = std::fabs(heard[n].length_ms - figure.note_ms);
            verdict.worst_error_ms = std::max(verdict.worst_error_ms, error_ms);
            if (!audio_verdicts::sounds_at(heard[n].frequency_hz, wanted_hz)) {
                verdict.findings.push_back(
                    {true, printed("sound %zu note %zu: %.1f Hz, wanted %.1f", s + 1, n + 1,
                                   heard[n].frequency_hz, audio_verdicts::sounding_hz(wanted_hz))});
            } else if (error_ms > tolerance_ms) {
                verdict.findings.push_back(
                    {false, printed("sound %zu note %zu: %.3f ms long at %.1f ms, wanted %d", s + 1,
                                    n + 1, heard[n].length_ms, heard[n].start_ms,
                                    static_cast<int>(figure.note_ms))});
            }
        }
    }
    verdict.outcome = audio_verdicts::outcome_of(verdict.findings);
    return verdict;
}

// A real-time stream that misses one of PipeWire's cycles on a busy machine
// makes the server play that cycle as silence (5.3 ms with the recorder, at
// most the toy's 512-frame request, 10.7 ms; the analyser measures a hole to
// a few hundredths of a millisecond): a hole that starts a new sound, in a
// note (heard in two parts of one frequency) or between two. Where the wave
// comes back part way through a period, the analyser can split the note
// after the hole in two of its frequency, one right after the other. The
// sounds on either side are taken as one, the parts of a note as one of
// their length, and the hole said as a finding that is no fault: a sound
// with it is played again, as one whose lengths strayed.
inline constexpr double LONGEST_MISSED_CYCLE_MS =
    AUDIO_BUFFER_FRAMES * 1000.0 / AUDIO_RATE_HZ + 0.1;
inline constexpr double LONGEST_SPLIT_MS = 0.1;  // between the two parts of a split note

inline std::vector<ReportedNote> joined_across_missed_cycles(std::vector<ReportedNote> notes,
                                                             std::vector<NoteFinding>& findings) {
    using audio_verdicts::printed;
    const auto one_frequency = [](const ReportedNote& a, const ReportedNote& b) {
        return std::fabs(a.frequency_hz - b.frequency_hz) <=
               a.frequency_hz * audio_verdicts::FREQUENCY_TOLERANCE;
    };
    std::size_t after_hole = notes.size();  // the note heard after the latest hole
    double after_hole_end_ms = 0;           // where its latest part ends
    std::size_t n = 0;
    while (n + 1 < notes.size()) {
        const ReportedNote& before = notes[n];
        const ReportedNote& after = notes[n + 1];
        const double end_ms =
            n == after_hole ? after_hole_end_ms : before.start_ms + before.length_ms;
        const double gap_ms = after.start_ms - end_ms;
        const bool hole = after.sound == before.sound + 1 && gap_ms <= LONGEST_MISSED_CYCLE_MS;
        const bool split = n == after_hole && after.sound == before.sound &&
                           one_frequency(before, after) && gap_ms <= LONGEST_SPLIT_MS;
        if (!hole && !split) {
            ++n;
            continue;
        }
        if (hole) {
            findings.push_back(
                {false, printed("note %zu: a hole of %.3f ms at %.1f ms (a cycle missed)", n + 1,
                                gap_ms, end_ms)});
            for (std::size_t later = n + 1; later < notes.size(); ++later) --notes[later].sound;
        }
        after_hole_end_ms = after.start_ms + after.length_ms;
        if (one_frequency(before, after)) {
            notes[n].length_ms += after.length_ms;
            notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(n) + 1);
            after_hole = n;
        } else {
            after_hole = n + 1;
        }
    }
    return notes;
}

// One sound of the figure's notes and no other note; stops at the first
// fault.
inline SoundVerdict sweep_whole(const std::vector<ReportedNote>& heard, const Figure& figure,
                                double tolerance_ms) {
    using audio_verdicts::printed;
    SoundVerdict verdict{SoundOutcome::FAULT, 0, {}};
    const std::vector<ReportedNote> notes = joined_across_missed_cycles(heard, verdict.findings);
    const std::size_t count = figure.frequencies_hz.size();
    if (notes.size() != count) {
        verdict.findings.push_back(
            {true, printed("%zu notes heard, wanted %zu", notes.size(), count)});
        return verdict;
    }
    for (std::size_t n = 0; n < count; ++n) {
        const ReportedNote& note = notes[n];
        const double wanted_hz = figure.frequencies_hz[n];
        if (note.sound != 0 || !audio_verdicts::sounds_at(note.frequency_hz, wanted_hz)) {
            verdict.findings.push_back({true, printed("note %zu: %.1f Hz in sound %d, wanted %.1f",
                                                      n + 1, note.frequency_hz, note.sound + 1,
                                                      audio_verdicts::sounding_hz(wanted_hz))});
            return verdict;
        }
        const double error_ms = std::fabs(note.length_ms - figure.note_ms);
        verdict.worst_error_ms = std::max(verdict.worst_error_ms, error_ms);
        if (error_ms > tolerance_ms) {
            verdict.findings.push_back({false, printed("note %zu: %.3f ms long at %.1f ms", n + 1,
                                                       note.length_ms, note.start_ms)});
        }
    }
    verdict.outcome = audio_verdicts::outcome_of(verdict.findings);
    return verdict;
}

// Note by note against the wanted ones, as far as both go (the count is the
// caller's to check): each at its frequency in its sound, and note_ms long
// within tolerance_ms.
inline SoundVerdict notes_as_wanted(const std::vector<ReportedNote>& notes,
                                    const std::vector<WantedNote>& wanted, double note_ms,
                                    double tolerance_ms) {
    using audio_verdicts::printed;
    SoundVerdict verdict{SoundOutcome::WHOLE, 0, {}};
    for (std::size_t n = 0; n < std::min(notes.size(), wanted.size()); ++n) {
        const ReportedNote& note = notes[n];
        const double error_ms = std::fabs(note.length_ms - note_ms);
        verdict.worst_error_ms = std::max(verdict.worst_error_ms, error_ms);
        if (!audio_verdicts::sounds_at(note.frequency_hz, wanted[n].frequency_hz) ||
            note.sound != wanted[n].sound) {
            verdict.findings.push_back(
                {true,
                 printed("note %zu: %.3f Hz in sound %d, wanted %g Hz in sound %d", n,
                         note.frequency_hz, note.sound, wanted[n].frequency_hz, wanted[n].sound)});
        } else if (error_ms > tolerance_ms) {
            verdict.findings.push_back(
                {false, printed("note %zu lasted %.3f ms", n, note.length_ms)});
        }
    }
    verdict.outcome = audio_verdicts::outcome_of(verdict.findings);
    return verdict;
}

// Lengths further off than this, which the analyser is far finer than, are
// shown even when within the tolerance.
constexpr double SHOWN_LENGTH_ERROR_MS = 0.1;

// The notes of one sound against the figure's, each note_ms long within
// tolerance_ms; with one_cut, one note may be shorter: the one the toy was
// stopped in.
inline SoundVerdict sound_as_wanted(const std::vector<ReportedNote>& notes, int sound,
                                    const Figure& figure, double tolerance_ms, bool one_cut) {
    using audio_verdicts::printed;
    SoundVerdict verdict{SoundOutcome::WHOLE, 0, {}};
    const std::size_t count = figure.frequencies_hz.size();
    std::size_t heard = 0;
    bool cut = false;
    for (const ReportedNote& note : notes) {
        if (note.sound != sound) continue;
        if (++heard > count) {
            verdict.findings.push_back(
                {true, printed("an extra note of %.3f Hz", note.frequency_hz)});
            continue;
        }
        const double wanted_hz = figure.frequencies_hz[heard - 1];
        if (!audio_verdicts::sounds_at(note.frequency_hz, wanted_hz)) {
            verdict.findings.push_back({true, printed("note %zu: %.3f Hz, wanted %g", heard,
                                                      note.frequency_hz, wanted_hz)});
        }
        const double error_ms = std::fabs(note.length_ms - figure.note_ms);
        verdict.worst_error_ms = std::max(verdict.worst_error_ms, error_ms);
        const bool allowed_cut =
            error_ms > tolerance_ms && one_cut && !cut && note.length_ms < figure.note_ms;
        const bool too_long_or_short = error_ms > tolerance_ms && !allowed_cut;
        if (error_ms > SHOWN_LENGTH_ERROR_MS || too_long_or_short) {
            verdict.findings.push_back(
                {too_long_or_short, printed("note %zu: %.3f ms", heard, note.length_ms)});
        }
        if (allowed_cut) {
            cut = true;
            verdict.findings.push_back({false, "  (cut by the stop)"});
        }
    }
    if (heard != count) {
        verdict.findings.push_back({true, printed("%zu notes, wanted %zu", heard, count)});
    }
    const bool faults = std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                    [](const NoteFinding& finding) { return finding.fault; });
    verdict.outcome = faults ? SoundOutcome::FAULT : SoundOutcome::WHOLE;
    return verdict;
}

// A note within a hertz of frequency_hz that began after after_ms.
inline bool heard_after(const std::vector<ReportedNote>& notes, double after_ms,
                        double frequency_hz) {
    return std::any_of(notes.begin(), notes.end(), [&](const ReportedNote& note) {
        return std::fabs(note.frequency_hz - frequency_hz) < 1 && note.start_ms > after_ms;
    });
}

// The longest note of a report, 0 when there is none.
inline double longest_note_ms(const std::vector<ReportedNote>& notes) {
    double longest_ms = 0;
    for (const ReportedNote& note : notes) longest_ms = std::max(longest_ms, note.length_ms);
    return longest_ms;
}
