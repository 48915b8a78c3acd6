#include "platform/sdl/sdl_platform.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/decisions/driver_choice.h"
#include "platform/pc/switch_timing.h"
#include "platform/sdl/descriptors.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/logind_lock.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_testing.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/terminal.h"

// The face of the machine that people meet: the SDL window while the
// graphics screen is open, the terminal before and after it.

namespace {
// A wait that has more than this left sleeps in the wait for the desktop,
// which wakes for every event but counts in whole milliseconds and may wake
// late; the last stretch is slept to the microsecond.
constexpr int64_t EVENT_WAIT_MARGIN_US = 3000;
constexpr int WAIT_WITHOUT_LIMIT = -1;
// At ???, the longest wait for the sound thread to let go of SDL's state
// (a sound server that does not answer can hold it in SDL's audio start):
// after that the windows close regardless, and the keyboard is given back.
constexpr auto LONGEST_WAIT_TO_CLOSE = std::chrono::milliseconds(1000);
constexpr std::size_t WHY_BYTES = 160;

SwitchTiming switch_timing;
bool run_started = false;
// The program owns the process's descriptors; the face's own tests keep theirs.
bool owns_descriptors = true;

// The speaker's switches whose time has come go on to the sound thread.
void play_released_switches(const ReleasedSwitches& released) {
    for (int i = 0; i < released.count; ++i) {
        const TimedSwitch& timed = released.switches[i];
        sdl_audio_speaker_switched(int64_t{timed.at_ms} * 1000, timed.sounding, timed.divisor);
    }
}

// A sound card of the kernel's own: a playback device of ALSA.
bool has_sound_card() {
    DIR* devices = opendir("/dev/snd");
    if (devices == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(devices)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (std::strncmp(entry->d_name, "pcmC", 4) == 0 && entry->d_name[length - 1] == 'p') {
            found = true;
            break;
        }
    }
    closedir(devices);
    return found;
}

// At the end of the run, however it ends: the last sound plays out and SDL
// shuts down.
void end_of_run() {
    logind_lock_stop();
    // A sound thread that did not end may still be inside SDL's audio.
    if (!sdl_audio_stop()) return;
    // A run that ends here with the window still open ends because the
    // connection to the display broke before it was watched (Xlib's own
    // handler then exits the program; a watched one ends it without exit
    // handlers): shutting SDL down would wait for the dead display for ever.
    if (sdl_video_is_open()) return;
    SDL_Quit();
}

// The play run begins with the window; the sound and the lock on the
// machine's power keys start beside it.
void start_run() {
    run_started = true;
    error_pipe_start_writer();
    logind_lock_start();
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (asked == nullptr || *asked == '\0') {
        // Above the environment's value: SDL takes an empty one for a name
        // and then tries every driver it has.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, audio_driver_order(has_sound_card()),
                                SDL_HINT_OVERRIDE);
    }
    // SDL's event queue outlives the window, for as long as the run: its
    // audio drivers post their devices' comings and goings into it from
    // their own threads, and stopping it destroys its locks.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    sdl_audio_start();
    std::atexit(end_of_run);
}

// The program's first step: the interrupt signal is ignored first of all.
void sdl_ignore_interrupt_signal() {
    terminal_prepare_signals();
    if (!owns_descriptors) return;
    descriptors_open_standard();
    error_pipe_start();
}

int16_t sdl_read_key() {
    int16_t code = 0;
    if (sdl_video_is_open()) {
        sdl_input_pump();
        // Shown before every key, not only before a wait: with keys pending
        // each response is still seen, as it was on the VGA at once.
        sdl_video_show_if_changed();
        while (!sdl_input_take_key(code)) {
            // Before every wait: the last pump or wake may have found the
            // display gone, and the next wait would never end.
            display_connection_check();
            sdl_input_wait(WAIT_WITHOUT_LIMIT);
            sdl_input_pump();
            sdl_video_show_if_changed();
        }
        return code;
    }
    // Presses left over from the window come first, then the terminal.
    if (sdl_input_take_key(code)) return code;
    return terminal_read_key();
}

void sdl_write_text(const char* text) {
    output_written(std::fputs(text, stdout) != EOF);
}
void sdl_flush_text() {
    output_written(std::fflush(stdout) == 0);
}

bool sdl_open_screen(const IndexedPicture* picture) {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    // With too few descriptors SDL's X11 start fails or polls for ever, and
    // the sound libraries fail, each in words of its own.
    char why[WHY_BYTES];
    if (!descriptors_enough(why, sizeof why)) {
        sdl_report("no window", why);
        return false;
    }
    // SDL's own handlers would turn SIGINT and SIGTERM into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!sdl_video_open(picture)) return false;
    display_connection_watch();
    if (!run_started) start_run();
    return true;
}
void sdl_close_screen() {
    std::unique_lock<std::timed_mutex> alone(sdl_setup_lock(), std::defer_lock);
    (void)alone.try_lock_for(LONGEST_WAIT_TO_CLOSE);
    display_connection_forget();
    sdl_video_close();
}

void sdl_speaker_switched(bool sounding, uint16_t divisor) {
    play_released_switches(
        switch_timing_switched(switch_timing, sounding, divisor, monotonic_ms()));
}

int32_t sdl_elapsed_ms() {
    const int32_t now_ms = switch_timing_now(switch_timing, monotonic_ms());
    play_released_switches(switch_timing_clock_read(switch_timing, now_ms));
    return now_ms;
}

void sdl_pass_time_until(int32_t target_ms) {
    const int64_t target_us = static_cast<int64_t>(target_ms) * 1000;
    for (;;) {
        if (sdl_video_is_open()) {
            sdl_input_pump();
            display_connection_check();
            sdl_video_show_if_changed();
        }
        const int64_t remaining_us = target_us - monotonic_us();
        if (remaining_us <= 0) return;
        if (!sdl_video_is_open() || remaining_us <= EVENT_WAIT_MARGIN_US) {
            sleep_until_us(target_us);
            return;
        }
        sdl_input_wait(static_cast<int>((remaining_us - EVENT_WAIT_MARGIN_US) / 1000));
    }
}

// The wait as the program sees it: one that ended a little late counts as
// on time (switch_timing_now).
void sdl_pass_time_until_on_time(int32_t target_ms) {
    sdl_pass_time_until(target_ms);
    switch_timing_wait_ended(switch_timing, target_ms, monotonic_ms());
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
    sdl_pass_time_until_on_time,
};
}  // namespace

const PlatformFace* sdl_platform_face() {
    return &SDL_FACE;
}

int sdl_platform_exit_status(int status) {
    return output_exit_status(status);
}

void sdl_keep_descriptors() {
    owns_descriptors = false;
}

std::timed_mutex& sdl_setup_lock() {
    static std::timed_mutex lock;
    return lock;
}

void sdl_report(const char* what, const char* why) {
    // One write: standard error is a pipe that takes a short line whole or
    // not at all (error_pipe_start), never waiting.
    std::fprintf(stderr, "vorta: %s: %s\n", what,
                 why != nullptr && *why != '\0' ? why : "no reason given");
    std::clearerr(stderr);
}

// For builds with the leak checker: SDL talks to D-Bus (screen saver, input
// methods) and on purpose never calls dbus_shutdown(), so libdbus's global
// data is still allocated at exit. That is not a leak of ours. Nor is the
// query SDL 2.26's pulseaudio driver makes for each device that appears
// while it runs (a server coming back) and never lets go of: only SDL calls
// libpulse, whose frames end the leak checker's short stacks.
// The sanitizer runtime looks this reserved name up.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libdbus-1.so\n"
           "leak:libpulse.so\n";
}
