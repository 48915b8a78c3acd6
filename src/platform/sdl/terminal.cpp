#include "platform/sdl/terminal.h"

#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/sdl/sanitized_build.h"

// Standard input for the pause of the help screen once the window is gone,
// and the signals that reach the program from the terminal and the system.

namespace {
// Ctrl+C as a byte from a terminal in raw mode: it does not count as the key.
constexpr unsigned char CTRL_C_BYTE = 3;
// Enough for the longest escape sequence one key sends, so that the rest of a
// cursor key's sequence is not left behind for the shell.
constexpr int KEY_BYTES = 32;

// Signals of the keyboard and the terminal: Ctrl+\ (SIGQUIT) and Ctrl+Z
// (SIGTSTP) would end or stop the toy under the child's hands, and a stopped
// toy keeps the keyboard from the desktop; SIGTTIN and SIGTTOU would stop it
// for touching a terminal it does not own (its reads then fail with EIO,
// which ends the help's pause); a broken pipe of standard output is said in
// the toy's own words instead. SIGINT is ignored before these.
constexpr int IGNORED_SIGNALS[] = {SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE};

// Signals that end a program by default: logout and shutdown (SIGHUP,
// SIGTERM), a parent's or a tool's kill, timers nobody set here, and limits
// of CPU time and file size. They end the toy at once and quietly, as they
// would without a handler, but not with the terminal left raw.
constexpr int ENDING_SIGNALS[] = {SIGTERM,   SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
// Of those, the ones whose default also dumps core: a limit the parent set
// is no fault of the toy's, so they end it without a core file.
constexpr int CORE_WITHOUT_FAULT_SIGNALS[] = {SIGXCPU, SIGXFSZ};

// A crash ends the toy as it would, with its core, the terminal put back
// first. The sanitizers' builds leave faults to the sanitizers' handlers,
// whose reports must be seen.
#ifndef VORTA_SANITIZED
constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
#endif

termios saved_settings;
volatile sig_atomic_t terminal_changed = 0;

bool dumps_core_without_fault(int signal_number) {
    for (const int s : CORE_WITHOUT_FAULT_SIGNALS) {
        if (s == signal_number) return true;
    }
    return false;
}

extern "C" void end_on_signal(int signal_number) {
    terminal_restore();
    if (dumps_core_without_fault(signal_number)) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);  // delivered as soon as this handler returns
}

void end_on(int signal_number) {
    struct sigaction action {};
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;  // started under nohup: stay so
    action.sa_handler = end_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

int16_t read_byte() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, &byte, 1);
        if (count == 1) return byte;
        if (count < 0 && errno == EINTR) continue;
        return 0;  // end of file, or no standard input at all: go on at once
    }
}

int16_t read_terminal_key(const termios& settings) {
    termios raw = settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved_settings = settings;
    terminal_changed = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        terminal_changed = 0;
        return read_byte();
    }
    int16_t key = -1;
    while (key < 0) {
        unsigned char bytes[KEY_BYTES];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            key = 0;
            break;
        }
        for (ssize_t i = 0; i < count && key < 0; ++i) {
            if (bytes[i] != CTRL_C_BYTE) key = bytes[i];
        }
    }
    // Whatever else was typed during the pause is dropped rather than handed
    // to the shell.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
    terminal_changed = 0;
    return key;
}
}  // namespace

void terminal_restore() {
    if (terminal_changed != 0) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

void terminal_prepare_signals() {
    std::signal(SIGINT, SIG_IGN);
    for (const int s : IGNORED_SIGNALS) std::signal(s, SIG_IGN);
    for (const int s : ENDING_SIGNALS) end_on(s);
#ifndef VORTA_SANITIZED
    for (const int s : FAULT_SIGNALS) end_on(s);
#endif
}

int16_t terminal_read_key() {
    if (isatty(STDIN_FILENO)) {
        // Started in the background of a shell (`vorta &`), the program would
        // be stopped the moment it touched its terminal, and stay stopped until
        // brought to the foreground: the terminal is not its to read, so the
        // pause goes on at once.
        if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return 0;
        termios settings;
        if (tcgetattr(STDIN_FILENO, &settings) == 0) return read_terminal_key(settings);
    }
    return read_byte();
}
