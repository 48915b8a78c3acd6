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
        std::printf("note %zu sound %d start_ms %.3f length_ms %.3f frequency_hz %.3f\n", n,
                    note.sound, note.start_sample / SAMPLES_PER_MS,
                    (note.end_sample - note.start_sample) / SAMPLES_PER_MS, note.frequency_hz);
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
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "notes") == 0) return print_notes(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "onsets") == 0) return print_onsets(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: %s notes FILE... | onsets FILE...\n", argv[0]);
    return 2;
}
