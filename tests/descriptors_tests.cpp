// The process's descriptors as the program sets them up, each test in a
// child process of its own: standard error becomes a pipe of the toy's, and
// descriptors closed at the start are opened on /dev/null.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "platform/sdl/descriptors.h"
#include "platform/sdl/sanitized_build.h"

namespace {
// The longest a child may take; one that waits on its standard error never ends.
constexpr auto CHILD_TIME_LIMIT = std::chrono::seconds(20);
constexpr int FLOOD_LINES = 20000;  // some 400 kB, far more than two pipes hold

// Runs `body` in a child whose standard error is a pipe nobody reads until
// the child has ended; returns the child's wait status (-1: still running
// after the limit, then killed) and leaves what reached the pipe in `said`.
template <typename Body>
int run_child(Body body, std::string& said) {
    int real[2];
    if (pipe(real) != 0) return -2;
    const pid_t child = fork();
    if (child == 0) {
        dup2(real[1], STDERR_FILENO);
        close(real[0]);
        close(real[1]);
        _exit(body());
    }
    close(real[1]);
    int status = -1;
    const auto give_up_at = std::chrono::steady_clock::now() + CHILD_TIME_LIMIT;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up_at) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    said.clear();
    char bytes[4096];
    for (ssize_t count; (count = read(real[0], bytes, sizeof bytes)) > 0;)
        said.append(bytes, count);
    close(real[0]);
    return status;
}

bool is_dev_null(int fd) {
    struct stat of_fd {};
    struct stat of_null {};
    return fstat(fd, &of_fd) == 0 && stat("/dev/null", &of_null) == 0 && S_ISCHR(of_fd.st_mode) &&
           of_fd.st_rdev == of_null.st_rdev;
}
}  // namespace

TEST(ErrorPipe, PassesOnlyTheToysLinesAndNeverWaitsForAFullStandardError) {
    std::string said;
    const int status = run_child(
        [] {
            error_pipe_start();
            std::fprintf(stderr, "vorta: first\n");
            error_pipe_start_writer();
            if (write(STDERR_FILENO, "ALSA lib noise\n", 15) != 15) return 3;
            std::fprintf(stderr, "SDL: a library's line in two ");
            std::fprintf(stderr, "vorta: second\n");
            std::fprintf(stderr, "pieces\n");
            // Nobody reads the real standard error: these fill it and the
            // toy's pipe, and the rest is dropped, without a wait.
            for (int i = 0; i < FLOOD_LINES; ++i) std::fprintf(stderr, "vorta: flood %05d\n", i);
            error_pipe_finish();
            return 0;
        },
        said);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(said.rfind("vorta: first\nvorta: second\nvorta: flood 00000\n", 0), 0u)
        << said.substr(0, 200);
    std::istringstream passed(said.substr(0, said.rfind('\n') + 1));  // a last line may be cut
    int lines = 0;
    int floods = 0;
    for (std::string line; std::getline(passed, line); ++lines) {
        EXPECT_EQ(line.rfind("vorta: ", 0), 0u) << line;
        if (line.rfind("vorta: flood ", 0) == 0) ++floods;
    }
    EXPECT_EQ(lines, floods + 2);
    EXPECT_GT(floods, 1000);
    EXPECT_LT(floods, FLOOD_LINES);  // what did not fit was dropped
}

TEST(ErrorPipe, TheLinesLeftInThePipeReachStandardErrorAtTheEnd) {
    std::string said;
    const int status = run_child(
        [] {
            error_pipe_start();
            std::fprintf(stderr, "vorta: one\n");
            std::fprintf(stderr, "vorta: last, unfinished");
            error_pipe_finish();
            return 0;
        },
        said);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(said, "vorta: one\nvorta: last, unfinished\n");
}

TEST(ErrorPipe, SanitizerReportsStillReachTheRealStandardError) {
#ifndef VORTA_SANITIZED
    GTEST_SKIP() << "not a sanitizer's build";
#else
    std::string said;
    const int status = run_child(
        [] {
            error_pipe_start();
            volatile int past_the_end = 4;
            char* bytes = new char[4];
            bytes[past_the_end] = 1;  // the sanitizer ends the child here
            delete[] bytes;
            return 0;
        },
        said);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(said.find("AddressSanitizer: heap-buffer-overflow"), std::string::npos) << said;
#endif
}

TEST(Descriptors, ClosedStandardDescriptorsAreOpenedOnDevNull) {
    std::string said;
    const int status = run_child(
        [] {
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
            descriptors_open_standard();
            for (int fd = 0; fd < 3; ++fd) {
                if (!is_dev_null(fd)) return 10 + fd;
            }
            int ends[2];
            if (pipe(ends) != 0 || ends[0] < 3) return 20;  // no connection lands on them
            return 0;
        },
        said);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
