// Keeps the sound the tests record, with the moments it arrived.
//
//   sound_recorder SOURCE PREFIX [WRITERS]
//
// SOURCE is a named pipe, or "-" for standard input (one writer). SDL's disk
// audio driver starts its file afresh every time the audio device opens; a
// pipe in the file's place hands every open to this program instead, and
// each is kept whole: the n-th writer (from 0) gives PREFIX.n.raw, the bytes
// it wrote, and PREFIX.n.times:
//
//   open T        when the writer opened the pipe
//   T S           after each read: by T, S samples (16-bit) had arrived
//   close T       when the writer closed it
//
// T is CLOCK_REALTIME in ns. Another writer is awaited until WRITERS of them
// have come and gone (none: until stopped). SIGTERM or SIGINT end it; what
// had already reached the pipe is kept.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
volatile sig_atomic_t stop_requested = 0;

void request_stop(int) {
    stop_requested = 1;
}

long long realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Without SA_RESTART a stop request interrupts a blocking open or read.
void install_stop_handlers() {
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

struct Recording {
    std::FILE* samples;
    std::FILE* times;
    long long bytes;
};

bool keep(Recording& recording, const char* data, ssize_t length) {
    if (std::fwrite(data, 1, static_cast<std::size_t>(length), recording.samples) !=
        static_cast<std::size_t>(length)) {
        return false;
    }
    recording.bytes += length;
    std::fprintf(recording.times, "%lld %lld\n", realtime_ns(), recording.bytes / 2);
    // The tests look at the arrivals while they come.
    return std::fflush(recording.times) == 0;
}

// Reads one writer to its end. Returns false on an error.
bool record_writer(int fd, Recording& recording) {
    char buffer[65536];
    for (;;) {
        if (stop_requested) {
            // Whatever is already in the pipe, then no more.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            ssize_t got;
            while ((got = read(fd, buffer, sizeof buffer)) > 0) {
                if (!keep(recording, buffer, got)) return false;
            }
            return true;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            std::perror("sound_recorder: read");
            return false;
        }
        if (!keep(recording, buffer, got)) {
            std::perror("sound_recorder: write");
            return false;
        }
    }
}

int record(const char* source, const std::string& prefix, long writers) {
    const bool from_stdin = std::strcmp(source, "-") == 0;
    if (from_stdin) writers = 1;
    for (long n = 0; writers == 0 || n < writers; ++n) {
        int fd = from_stdin ? STDIN_FILENO : -1;
        while (fd < 0 && !stop_requested) {
            fd = open(source, O_RDONLY);
            if (fd < 0 && errno != EINTR) {
                std::perror("sound_recorder: open");
                return 1;
            }
        }
        if (fd < 0) return 0;  // stopped while no one was writing
        const long long opened_ns = realtime_ns();
        const std::string name = prefix + "." + std::to_string(n);
        Recording recording{std::fopen((name + ".raw").c_str(), "wb"),
                            std::fopen((name + ".times").c_str(), "w"), 0};
        bool fine = recording.samples != nullptr && recording.times != nullptr;
        if (fine) {
            std::fprintf(recording.times, "open %lld\n", opened_ns);
            std::fflush(recording.times);
            fine = record_writer(fd, recording);
            std::fprintf(recording.times, "close %lld\n", realtime_ns());
        } else {
            std::perror("sound_recorder: create");
        }
        if (recording.samples != nullptr && std::fclose(recording.samples) != 0) fine = false;
        if (recording.times != nullptr && std::fclose(recording.times) != 0) fine = false;
        if (!from_stdin) close(fd);
        if (!fine) return 1;
        if (stop_requested) return 0;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SOURCE PREFIX [WRITERS]\n", argv[0]);
        return 2;
    }
    install_stop_handlers();
    return record(argv[1], argv[2], argc == 4 ? std::atol(argv[3]) : 0);
}
