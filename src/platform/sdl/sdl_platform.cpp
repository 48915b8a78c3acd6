#include "platform/sdl/sdl_platform.h"

#include <time.h>

#include <cstdio>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_face.h"

// The face of the machine that people meet: the SDL window while the
// graphics screen is open, the terminal before and after it.

namespace {
// A wait that has more than this left sleeps in SDL's event wait, which wakes
// for every event; the last stretch is slept exactly.
constexpr int64_t EVENT_WAIT_MARGIN_US = 2000;
constexpr int RETRY_AFTER_FAILED_WAIT_MS = 10;

void sdl_ignore_interrupt_signal() {
    // SDL's own handlers would turn SIGINT and SIGTERM into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    terminal_prepare_signals();
}

int16_t sdl_read_key() {
    int16_t code = 0;
    if (sdl_video_is_open()) {
        sdl_input_pump();
        // Shown before every key, not only before a wait: with keys pending
        // each response is still seen, as it was on the VGA at once.
        sdl_video_show_if_changed();
        while (!sdl_input_take_key(code)) {
            SDL_Event event;
            if (SDL_WaitEvent(&event) != 0) {
                sdl_input_handle_event(event);
            } else {
                SDL_Delay(RETRY_AFTER_FAILED_WAIT_MS);
            }
        }
        return code;
    }
    // Presses left over from the window come first, then the terminal.
    if (sdl_input_take_key(code)) return code;
    return terminal_read_key();
}

void sdl_write_text(const char* text) {
    std::fputs(text, stdout);
}
void sdl_flush_text() {
    std::fflush(stdout);
}

bool sdl_open_screen(const IndexedPicture* picture) {
    return sdl_video_open(picture);
}
void sdl_close_screen() {
    sdl_video_close();
}

void sdl_speaker_switched(bool sounding, uint16_t divisor) {
    sdl_audio_speaker_switched(sounding, divisor);
}

int32_t sdl_elapsed_ms() {
    return monotonic_ms();
}

void sleep_us(int64_t duration_us) {
    timespec duration = {static_cast<time_t>(duration_us / 1000000),
                         static_cast<long>(duration_us % 1000000 * 1000)};
    while (nanosleep(&duration, &duration) != 0) {
    }
}

void sdl_pass_time_until(int32_t target_ms) {
    const int64_t target_us = static_cast<int64_t>(target_ms) * 1000;
    for (;;) {
        if (sdl_video_is_open()) {
            sdl_input_pump();
            sdl_video_show_if_changed();
        }
        const int64_t remaining_us = target_us - monotonic_us();
        if (remaining_us <= 0) return;
        if (!sdl_video_is_open() || remaining_us <= EVENT_WAIT_MARGIN_US) {
            sleep_us(remaining_us);
            return;
        }
        SDL_Event event;
        const int wait_ms = static_cast<int>((remaining_us - EVENT_WAIT_MARGIN_US / 2) / 1000);
        if (SDL_WaitEventTimeout(&event, wait_ms) != 0) sdl_input_handle_event(event);
    }
}

const PlatformFace SDL_FACE = {
    sdl_ignore_interrupt_signal,
    sdl_read_key,
    sdl_write_text,
    sdl_flush_text,
    sdl_open_screen,
    sdl_close_screen,
    sdl_speaker_switched,
    sdl_elapsed_ms,
    sdl_pass_time_until,
};
}  // namespace

const PlatformFace* sdl_platform_face() {
    return &SDL_FACE;
}

void sdl_report(const char* what, const char* why) {
    std::fprintf(stderr, "vorta: %s: %s\n", what,
                 why != nullptr && *why != '\0' ? why : "no reason given");
}

// For builds with the leak checker: SDL talks to D-Bus (screen saver, input
// methods) and on purpose never calls dbus_shutdown(), so libdbus's global
// data is still allocated at exit. That is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
