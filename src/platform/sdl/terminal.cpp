#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/sdl/sdl_face.h"

// Standard input for the pause of the help screen once the window is gone,
// and the signals that reach the program from the terminal and the system.

namespace {
// Ctrl+C as a byte from a terminal in raw mode: it does not count as the key.
constexpr unsigned char CTRL_C_BYTE = 3;
// Enough for the longest escape sequence one key sends, so that the rest of a
// cursor key's sequence is not left behind for the shell.
constexpr int KEY_BYTES = 32;

termios saved_settings;
volatile sig_atomic_t terminal_changed = 0;

// SIGTERM and SIGHUP (logout, shutdown, a parent's kill) end the program at
// once, as they would without a handler, but not with the terminal left raw.
extern "C" void end_on_signal(int signal_number) {
    terminal_restore();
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
    end_on(SIGTERM);
    end_on(SIGHUP);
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
