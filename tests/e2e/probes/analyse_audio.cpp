// Analyses the raw samples that SDL's disk audio driver records (16-bit mono,
// 48000 Hz) for the end-to-end tests of the sound.
//
//   analyse_audio notes FILE
//       one line per note: "note N sound S start_ms T length_ms L frequency_hz F",
//       then "silence_after_ms M" (silence from the last sample of sound to the end)
//   analyse_audio watch FILE ONSETS SECONDS
//       follows the file as it is written and prints "onset_ns T sample S" for
//       each of the first ONSETS sounds after silence: T (CLOCK_REALTIME) is
//       when the device reached the sound's first sample S
//
// The driver hands the file a buffer of samples at a time, but through stdio,
// which passes them on 4 KiB at a time, as it starts writing the next buffer:
// the file holding N samples at time T means the device reached sample N at T.
// Between two such moments it went at a steady pace, which places a sample
// inside them in time to a fraction of a millisecond.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio_analysis.h"

namespace {
constexpr int RATE_HZ = 48000;
constexpr double SAMPLES_PER_MS = RATE_HZ / 1000.0;
constexpr long SILENCE_BEFORE_ONSET_SAMPLES = 2400;  // 50 ms
constexpr long POLL_NS = 200000;
constexpr double NOMINAL_NS_PER_SAMPLE = 1e9 / RATE_HZ;

int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int print_notes(const char* path) {
    const std::vector<int16_t> samples = read_raw_samples(path);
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

int watch(const char* path, int onsets, double seconds) {
    const int64_t give_up_ns = realtime_ns() + static_cast<int64_t>(seconds * 1e9);
    int fd = -1;
    off_t offset = 0;
    long quiet = SILENCE_BEFORE_ONSET_SAMPLES;
    int seen = 0;
    int16_t buffer[4096];
    int64_t last_growth_ns = 0;  // when the file last grew, and to how many samples
    int64_t last_size = 0;
    while (seen < onsets && realtime_ns() < give_up_ns) {
        if (fd < 0) fd = open(path, O_RDONLY);
        struct stat status {};
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_size < offset) {
            offset = 0;  // the driver started the file afresh
            quiet = SILENCE_BEFORE_ONSET_SAMPLES;
        }
        ssize_t got = fd >= 0 ? pread(fd, buffer, sizeof buffer, offset) : 0;
        if (got <= 0) {
            const timespec pause = {0, POLL_NS};
            nanosleep(&pause, nullptr);
            continue;
        }
        got -= got % static_cast<ssize_t>(sizeof(int16_t));
        const int64_t now_ns = realtime_ns();
        const int64_t size = (offset + got) / 2;
        const double ns_per_sample =
            last_growth_ns == 0 ? NOMINAL_NS_PER_SAMPLE
                                : static_cast<double>(now_ns - last_growth_ns) / (size - last_size);
        last_growth_ns = now_ns;
        last_size = size;
        for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof(int16_t)); ++i) {
            if (buffer[i] == 0) {
                ++quiet;
                continue;
            }
            if (quiet >= SILENCE_BEFORE_ONSET_SAMPLES && seen < onsets) {
                const int64_t sample = offset / 2 + i;
                const auto reached_ns =
                    now_ns -
                    static_cast<int64_t>(static_cast<double>(size - sample) * ns_per_sample);
                std::printf("onset_ns %lld sample %lld\n", static_cast<long long>(reached_ns),
                            static_cast<long long>(sample));
                std::fflush(stdout);
                ++seen;
            }
            quiet = 0;
        }
        offset += got;
    }
    return seen == onsets ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "notes") == 0) return print_notes(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "watch") == 0) {
        return watch(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
    }
    std::fprintf(stderr, "usage: %s notes FILE | watch FILE ONSETS SECONDS\n", argv[0]);
    return 2;
}
