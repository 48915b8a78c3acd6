#include "platform/sdl/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <thread>

#include "platform/decisions/error_lines.h"
#include "platform/sdl/sanitized_build.h"
#include "platform/sdl/sdl_platform.h"

#ifdef VORTA_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

// The process's descriptors: the three standard ones never left closed,
// standard error a pipe of the toy's own, and enough descriptors for a play
// run.
//
// Standard error may be a pipe nobody reads or a terminal paused with
// Ctrl+S; a write to it then waits, and any thread that waits there (the
// sound thread, SDL's, libpulse's) may hold what the window needs. Its
// descriptor is shared with the parent's shell and terminal, so it must not
// be made non-blocking. Instead descriptor 2 becomes the write end of a
// non-blocking pipe, which a thread of its own empties into the standard
// error the toy was started with: a write to descriptor 2 never waits, and
// what does not fit in the pipe is dropped. The lines pass through
// error_lines, so that only the toy's own reach the parent.

namespace {
constexpr const char* NULL_DEVICE = "/dev/null";
// A play run had at most 41 open at once (X11 with a PipeWire stream, 19 of
// them PipeWire's eventfds; natively on sway with two monitors 10 without
// sound). SDL and the sound libraries loop or fail in words of their own when
// they cannot open one (at 5, SDL's X11 start polled for ever), so a run
// wants room to spare.
constexpr rlim_t DESCRIPTORS_NEEDED = 64;
// At the end, the longest wait for the lines still in the pipe.
constexpr auto LONGEST_WAIT_FOR_LINES = std::chrono::milliseconds(300);
constexpr std::size_t READ_BYTES = 4096;

int real_error_fd = -1;  // the standard error the toy was started with
int pipe_read_fd = -1;
std::atomic<bool> finished{false};
std::atomic<bool> writer_started{false};
std::binary_semaphore writer_ended{0};
ErrorLines lines;

// Standard output's first failure, 0 while every write went through.
int output_error = 0;

void write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // gone or broken: the rest is dropped
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void pass_lines_on() {
    static char bytes[READ_BYTES];
    static char passed[error_lines_room(READ_BYTES)];
    for (;;) {
        const ssize_t count = read(pipe_read_fd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // every write end is closed
        write_all(real_error_fd, passed,
                  error_lines_take(lines, bytes, static_cast<std::size_t>(count), passed));
    }
    write_all(real_error_fd, passed, error_lines_finish(lines, passed));
    writer_ended.release();
}

void open_null_on(int fd, int flags) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    const int opened = open(NULL_DEVICE, flags);
    // The lowest free descriptor: this one, as the lower ones are open.
    if (opened != fd && opened >= 0) close(opened);
}
}  // namespace

void descriptors_open_standard() {
    open_null_on(STDIN_FILENO, O_RDONLY);
    open_null_on(STDOUT_FILENO, O_WRONLY);
    open_null_on(STDERR_FILENO, O_WRONLY);
}

void error_pipe_start() {
    if (real_error_fd >= 0) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const int real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (real < 0 || fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
        if (real >= 0) close(real);
        close(ends[0]);
        close(ends[1]);
        return;
    }
    real_error_fd = real;
    pipe_read_fd = ends[0];
    error_lines_reset(lines);
#ifdef VORTA_SANITIZED
    // The sanitizers' reports are no lines of the toy's, and must be seen.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(real_error_fd)));
#endif
    dup2(ends[1], STDERR_FILENO);  // descriptor 2 does not close on exec
    close(ends[1]);
    std::atexit(error_pipe_finish);
}

void error_pipe_start_writer() {
    if (real_error_fd < 0 || writer_started.exchange(true)) return;
    try {
        std::thread(pass_lines_on).detach();
    } catch (...) {
        writer_started.store(false);  // the lines wait in the pipe, or are dropped
    }
}

void error_pipe_finish() {
    if (real_error_fd < 0 || finished.exchange(true)) return;
    error_pipe_start_writer();
    // Descriptor 2 holds the pipe's only write end: with /dev/null in its
    // place, the writer reads what is left, then the end. Whatever is
    // written to descriptor 2 after this is dropped.
    const int null_fd = open(NULL_DEVICE, O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return;
    dup2(null_fd, STDERR_FILENO);
    close(null_fd);
    if (writer_started.load()) (void)writer_ended.try_acquire_for(LONGEST_WAIT_FOR_LINES);
}

bool descriptors_enough(char* why, std::size_t why_bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= DESCRIPTORS_NEEDED) return true;
    // The soft limit may be raised up to the hard one.
    if (limit.rlim_max >= DESCRIPTORS_NEEDED) {
        limit.rlim_cur = DESCRIPTORS_NEEDED;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
    }
    std::snprintf(why, why_bytes,
                  "too many open files (at most %llu may be open, the toy needs %llu)",
                  static_cast<unsigned long long>(limit.rlim_max),
                  static_cast<unsigned long long>(DESCRIPTORS_NEEDED));
    return false;
}

void output_written(bool written) {
    if (!written && output_error == 0) output_error = errno != 0 ? errno : EIO;
}

int output_exit_status(int status) {
    output_written(std::fflush(stdout) == 0);
    if (output_error == 0) return status;
    char why[128];
    std::snprintf(why, sizeof why, "what the toy wrote there was lost (%s)",
                  std::strerror(output_error));
    sdl_report("standard output", why);
    return status != 0 ? status : 1;
}
