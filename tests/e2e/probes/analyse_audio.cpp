// Analyses the toy's recorded sound (raw 16-bit mono samples at 48000 Hz) for
// the end-to-end tests and tools/measure. A recording may come in several
// files, one for every time the audio device was open (see sound_recorder.cpp):
// they are joined in the order given, each one starting after silence.
//
//   analyse_audio notes FILE...
//       one line per note: "note N sound S start_ms T length_ms L frequency_hz F",
//       then "silence_after_ms M" (silence from the last sample of sound to the end)
//   analyse_audio onsets FILE...
//       "onset_ns T sample S" for each sound after 50 ms of silence (or at the
//       start of a file): T (CLOCK_REALTIME) is when its first sample S reached
//       the recorder, from FILE's arrival times (FILE with .times for .raw)
//
// and judges the sound tests' notes, reading the report of `notes` on
// standard input (see audio_verdicts.h); FIGURE is "NOTE_MS HZ HZ ...":
//
//   analyse_audio sounds-whole TOLERANCE_MS FIGURE...
//       one sound per FIGURE, whole; what was wrong on standard error, then
//       "whole", "length" (only lengths strayed) or "fault", and the largest
//       length error in ms; exit 0 when whole
//   analyse_audio sweep-whole TOLERANCE_MS FIGURE
//       the same for one sound and no other note, stopping at the first fault
//   analyse_audio notes-as-wanted NOTE_MS TOLERANCE_MS HZ:SOUND...
//       note by note: "fault TEXT" or "length TEXT" for each one wrong, then
//       "worst_error_ms E"; exit 0 when whole
//   analyse_audio sound-as-wanted SOUND TOLERANCE_MS [--one-cut] FIGURE
//       sound SOUND (from 0) holds FIGURE's notes; what was wrong, a line each
//   analyse_audio heard-after AFTER_MS HZ
//       a note within a hertz of HZ began after AFTER_MS
//   analyse_audio longest-note NAME LIMIT_MS
//       "NAME: N notes heard, the longest L ms"; no note longer than LIMIT_MS
//
// Each of those exits 0 when the sound passes, 1 when not.
//
// Samples arrive a batch at a time. Between two arrivals they came at a steady
// pace, which places a sample inside a batch in time to a fraction of a
// millisecond: by SDL's disk driver, which passes its file 4 KiB at a time as
// it starts on the next buffer, the file holding N samples at T means the
// device reached sample N at T; from a sound server, T is when the recorder of
// the sink's monitor was handed sample N, a fragment of its latency after the
// sink played it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio_analysis.h"
#include "audio_verdicts.h"

namespace {
constexpr int RATE_HZ = 48000;
constexpr double SAMPLES_PER_MS = RATE_HZ / 1000.0;
constexpr long SILENCE_BEFORE_ONSET_SAMPLES = 2400;  // 50 ms
constexpr double NOMINAL_NS_PER_SAMPLE = 1e9 / RATE_HZ;

std::vector<int16_t> joined_samples(int count, char** paths) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        const std::vector<int16_t> part = read_raw_samples(paths[i]);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

int print_notes(int count, char** paths) {
    const std::vector<int16_t> samples = joined_samples(count, paths);
    const AudioAnalysis heard = analyse_audio(samples, RATE_HZ);
    std::printf("samples %zu peak %d\n", samples.size(), heard.peak);
    for (std::size_t n = 0; n < heard.notes.size(); ++n) {
        const HeardNote& note = heard.notes[n];
        const ReportedNote reported{note.sound, note.start_sample / SAMPLES_PER_MS,
                                    (note.end_sample - note.start_sample) / SAMPLES_PER_MS,
                                    note.frequency_hz};
        std::printf("%s\n", report_line(n, reported).c_str());
    }
    const double silence_samples =
        heard.first_nonzero == samples.size()
            ? static_cast<double>(samples.size())
            : static_cast<double>(samples.size() - 1 - heard.last_nonzero);
    std::printf("silence_after_ms %.3f\n", silence_samples / SAMPLES_PER_MS);
    return 0;
}

// The arrivals of one file: (realtime ns, samples arrived by then).
std::vector<std::pair<long long, long long>> read_arrivals(const std::string& raw_path) {
    std::vector<std::pair<long long, long long>> arrivals;
    std::string path = raw_path;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".raw") == 0)
        path.resize(path.size() - 4);
    std::FILE* file = std::fopen((path + ".times").c_str(), "r");
    if (file == nullptr) return arrivals;
    char line[128];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        long long at_ns = 0;
        long long samples = 0;
        if (std::sscanf(line, "%lld %lld", &at_ns, &samples) == 2)
            arrivals.push_back({at_ns, samples});
    }
    std::fclose(file);
    return arrivals;
}

int print_onsets(int count, char** paths) {
    long long joined_start = 0;  // the first sample of this file in the joined recording
    for (int f = 0; f < count; ++f) {
        const std::vector<int16_t> samples = read_raw_samples(paths[f]);
        const auto arrivals = read_arrivals(paths[f]);
        if (!samples.empty() && arrivals.empty()) {
            std::fprintf(stderr, "analyse_audio: no arrival times for %s\n", paths[f]);
            return 1;
        }
        long quiet = SILENCE_BEFORE_ONSET_SAMPLES;
        std::size_t batch = 0;  // the arrival that brought sample i
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] == 0) {
                ++quiet;
                continue;
            }
            if (quiet >= SILENCE_BEFORE_ONSET_SAMPLES) {
                const auto sample = static_cast<long long>(i);
                while (batch + 1 < arrivals.size() && arrivals[batch].second <= sample) ++batch;
                const auto [at_ns, arrived] = arrivals[batch];
                const double ns_per_sample =
                    batch == 0 ? NOMINAL_NS_PER_SAMPLE
                               : static_cast<double>(at_ns - arrivals[batch - 1].first) /
                                     static_cast<double>(arrived - arrivals[batch - 1].second);
                const auto reached_ns =
                    at_ns -
                    static_cast<long long>(static_cast<double>(arrived - sample) * ns_per_sample);
                std::printf("onset_ns %lld sample %lld\n", reached_ns, joined_start + sample);
            }
            quiet = 0;
        }
        joined_start += static_cast<long long>(samples.size());
    }
    return 0;
}

// ---- Verdicts ----

std::vector<ReportedNote> notes_on_standard_input() {
    std::string report;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) report.append(buffer, got);
    return notes_of_report(report);
}

// "75 100 300": the note length, then the frequencies.
Figure figure_of(const char* text) {
    char* end = nullptr;
    Figure figure{std::strtod(text, &end), {}};
    for (const char* at = end;; at = end) {
        const double hz = std::strtod(at, &end);
        if (end == at) break;
        figure.frequencies_hz.push_back(hz);
    }
    return figure;
}

const char* outcome_word(SoundOutcome outcome) {
    switch (outcome) {
        case SoundOutcome::WHOLE:
            return "whole";
        case SoundOutcome::LENGTHS_ONLY:
            return "length";
        case SoundOutcome::FAULT:
            break;
    }
    return "fault";
}

// The findings on standard error, the outcome and the largest error (as
// short as it goes, "0.021") on standard output.
int report_verdict(const SoundVerdict& verdict) {
    for (const NoteFinding& finding : verdict.findings)
        std::fprintf(stderr, "%s\n", finding.text.c_str());
    std::printf("%s %.6g\n", outcome_word(verdict.outcome), verdict.worst_error_ms);
    return verdict.outcome == SoundOutcome::WHOLE ? 0 : 1;
}

int judge(int argc, char** argv) {
    const std::string command = argv[1];
    if (command == "sounds-whole" && argc >= 4) {
        std::vector<Figure> figures;
        for (int i = 3; i < argc; ++i) figures.push_back(figure_of(argv[i]));
        return report_verdict(
            sounds_whole(notes_on_standard_input(), figures, std::strtod(argv[2], nullptr)));
    }
    if (command == "sweep-whole" && argc == 4) {
        return report_verdict(sweep_whole(notes_on_standard_input(), figure_of(argv[3]),
                                          std::strtod(argv[2], nullptr)));
    }
    if (command == "notes-as-wanted" && argc >= 5) {
        std::vector<WantedNote> wanted;
        for (int i = 4; i < argc; ++i) {
            char* end = nullptr;
            const double hz = std::strtod(argv[i], &end);
            wanted.push_back({hz, *end == ':' ? std::atoi(end + 1) : 0});
        }
        const SoundVerdict verdict =
            notes_as_wanted(notes_on_standard_input(), wanted, std::strtod(argv[2], nullptr),
                            std::strtod(argv[3], nullptr));
        for (const NoteFinding& finding : verdict.findings)
            std::printf("%s %s\n", finding.fault ? "fault" : "length", finding.text.c_str());
        std::printf("worst_error_ms %.6g\n", verdict.worst_error_ms);
        return verdict.outcome == SoundOutcome::WHOLE ? 0 : 1;
    }
    const bool one_cut = argc == 6 && std::strcmp(argv[4], "--one-cut") == 0;
    if (command == "sound-as-wanted" && (argc == 5 || one_cut)) {
        const SoundVerdict verdict =
            sound_as_wanted(notes_on_standard_input(), std::atoi(argv[2]),
                            figure_of(argv[argc - 1]), std::strtod(argv[3], nullptr), one_cut);
        for (const NoteFinding& finding : verdict.findings)
            std::printf("%s\n", finding.text.c_str());
        return verdict.outcome == SoundOutcome::WHOLE ? 0 : 1;
    }
    if (command == "heard-after" && argc == 4) {
        return heard_after(notes_on_standard_input(), std::strtod(argv[2], nullptr),
                           std::strtod(argv[3], nullptr))
                   ? 0
                   : 1;
    }
    if (command == "longest-note" && argc == 4) {
        const std::vector<ReportedNote> notes = notes_on_standard_input();
        const double longest_ms = longest_note_ms(notes);
        std::printf("%s: %zu notes heard, the longest %.1f ms\n", argv[2], notes.size(),
                    longest_ms);
        return longest_ms <= std::strtod(argv[3], nullptr) ? 0 : 1;
    }
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "notes") == 0) return print_notes(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "onsets") == 0) return print_onsets(argc - 2, argv + 2);
    if (argc >= 2) {
        const int verdict = judge(argc, argv);
        if (verdict >= 0) return verdict;
    }
    std::fprintf(stderr,
                 "usage: %s notes FILE... | onsets FILE...\n"
                 "       %s sounds-whole TOLERANCE_MS FIGURE... | sweep-whole TOLERANCE_MS FIGURE\n"
                 "       %s notes-as-wanted NOTE_MS TOLERANCE_MS HZ:SOUND...\n"
                 "       %s sound-as-wanted SOUND TOLERANCE_MS [--one-cut] FIGURE\n"
                 "       %s heard-after AFTER_MS HZ | longest-note NAME LIMIT_MS\n"
                 "       (verdicts read a report of notes on standard input)\n",
                 argv[0], argv[0], argv[0], argv[0], argv[0]);
    return 2;
}
