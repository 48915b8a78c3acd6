#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <semaphore>

#include "platform/decisions/sound_device_state.h"
#include "platform/sdl/sdl_audio_stream.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_platform.h"

// The speaker on SDL's audio output (the switches' way to the callback is in
// sdl_audio_stream.cpp).
//
// A device that stays open streams silence all the time, which keeps the
// sound server and the toy awake for nothing, so the device is closed after a
// few seconds of silence and opened again at the next key press. Opening
// takes a few milliseconds (and, with no sound server, a tenth of a second
// of retries), so a thread of its own does it, never the program's.
//
// A sound server can go away and come back (a crash, an update) or start
// after the toy. The device it leaves is given up, SDL's audio driver
// stopped, and the next key starts both again (sound_device_state decides
// when).

namespace {
// ---- The thread that opens and closes the device ----

// At the end of the run, the longest wait for the window's thread to let go
// of SDL's state.
constexpr auto LONGEST_WAIT_FOR_SDL = std::chrono::milliseconds(500);
// At the end of the run, the longest wait for the sound thread: the play-out,
// then that wait for SDL's state, then the device's close.
constexpr auto LONGEST_WAIT_FOR_SOUND = std::chrono::milliseconds(2000);

struct SoundThread {
    // An SDL thread, so that SDL frees what it keeps for the thread (its
    // error text) when the thread ends.
    SDL_Thread* thread;
    // Released once for any number of wakes asked for while one is pending;
    // a wake asked for between a timed-out wait and the clearing of
    // wake_pending may leave it released twice, for a wake that finds
    // nothing to do.
    std::counting_semaphore<> woken{0};
    std::atomic<bool> wake_pending;
    std::binary_semaphore ended{0};
    std::atomic<bool> key_waiting;  // a key press the thread has not yet been told of
    std::atomic<int64_t> key_us;
    std::atomic<bool> removed;  // the driver said the open device went away
    std::atomic<bool> stop_wanted;
    // The thread's own:
    SDL_AudioDeviceID device;  // 0 while closed
    SoundDevice state;
    char why[256];    // why the latest try failed
    char driver[32];  // the driver that opened the device
};
SoundThread sound_thread;

// Whether switches are worth keeping: the sound thread runs.
std::atomic<bool> may_sound{false};
std::atomic<int64_t> last_sound_us{0};  // the latest switch or key press
std::atomic<bool> device_open{false};   // keys need not wake the thread
std::atomic<SDL_AudioDeviceID> watched_device{0};

// From any thread; never waits.
void wake_sound_thread() {
    if (!sound_thread.wake_pending.exchange(true)) sound_thread.woken.release();
}

void say(SoundNews news) {
    char line[sizeof sound_thread.why + sizeof sound_thread.driver + 64];
    const char* lost = news == SoundNews::LOST_REMOVED       ? "went away"
                       : news == SoundNews::LOST_NO_CALLBACK ? "stopped asking for sound"
                                                             : nullptr;
    if (lost != nullptr) {
        std::snprintf(line, sizeof line, "the output of %s %s; trying again at the next key",
                      sound_thread.driver, lost);
        sdl_report("no sound", line);
    } else if (news == SoundNews::MISSING) {
        sdl_report("no sound", sound_thread.why);
    } else if (news == SoundNews::BACK) {
        std::snprintf(line, sizeof line, "playing through %s", sound_thread.driver);
        sdl_report("sound", line);
    }
}

// Starts SDL's audio driver if asked to, then opens the device; false, with
// sound_thread.why saying why, when either fails.
bool try_sound(bool start_driver) {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    if (start_driver && SDL_AudioInit(nullptr) != 0) {
        // SDL's error tells only of the last driver it tried.
        const char* tried = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::snprintf(sound_thread.why, sizeof sound_thread.why,
                      "no audio driver started (tried %s; the last said: %s)",
                      tried != nullptr ? tried : "SDL's own list", SDL_GetError());
        return false;
    }
    sound_thread.device = audio_stream_open_device();
    if (sound_thread.device == 0) {
        std::snprintf(sound_thread.why, sizeof sound_thread.why, "%s", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::snprintf(sound_thread.driver, sizeof sound_thread.driver, "%s",
                  driver != nullptr ? driver : "SDL");
    watched_device.store(sound_thread.device, std::memory_order_release);
    return true;
}

// The device, if any, is closed and SDL's audio driver stopped, so that the
// next try starts afresh with whatever server is there by then.
void give_up_sound() {
    watched_device.store(0, std::memory_order_release);
    {
        const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
        if (sound_thread.device != 0) SDL_CloseAudioDevice(sound_thread.device);
        sound_thread.device = 0;
        SDL_AudioQuit();
    }
    audio_stream_drop_every_switch();
}

bool close_if_silent() {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    const bool closed = audio_stream_close_device_if_silent(sound_thread.device);
    if (closed) {
        watched_device.store(0, std::memory_order_release);
        sound_thread.device = 0;
    }
    return closed;
}

// Does what `step` asks and returns the step that follows from it.
SoundStep carry_out(SoundStep step) {
    say(step.news);
    SoundStep next{SoundAction::NONE, SoundNews::NONE};
    switch (step.action) {
        case SoundAction::NONE:
            break;
        case SoundAction::START_AND_OPEN:
        case SoundAction::OPEN: {
            audio_stream_drop_switches_made_before(sound_thread.state.keep_switches_from_us);
            const bool opened = try_sound(step.action == SoundAction::START_AND_OPEN);
            next = sound_device_tried(sound_thread.state, opened,
                                      sound_device_driver_goes_silent(sound_thread.driver),
                                      monotonic_us());
            break;
        }
        case SoundAction::CLOSE_IF_SILENT: {
            const bool closed = close_if_silent();
            next = sound_device_close_tried(sound_thread.state, closed, monotonic_us(),
                                            last_sound_us.load(std::memory_order_acquire));
            break;
        }
        case SoundAction::GIVE_UP:
            give_up_sound();
            break;
    }
    device_open.store(sound_device_is_open(sound_thread.state), std::memory_order_release);
    return next;
}

// The next thing to do: a key, a lost device or the time; NONE after a wait.
SoundStep next_step() {
    if (sound_thread.key_waiting.exchange(false)) {
        return sound_device_key(sound_thread.state, sound_thread.key_us.load());
    }
    if (sound_thread.removed.exchange(false)) return sound_device_removed(sound_thread.state);
    const int64_t now_us = monotonic_us();
    const SoundStep step =
        sound_device_time(sound_thread.state, now_us, last_sound_us.load(std::memory_order_acquire),
                          audio_stream_last_callback_us());
    if (step.action != SoundAction::NONE || step.news != SoundNews::NONE) return step;
    const int64_t wake_at_us = sound_device_wake_at_us(sound_thread.state);
    if (wake_at_us == SOUND_NO_WAKE_US) {
        sound_thread.woken.acquire();
    } else if (wake_at_us > now_us) {
        (void)sound_thread.woken.try_acquire_for(std::chrono::microseconds(wake_at_us - now_us));
    }
    // Whatever is asked after this wakes the thread again.
    sound_thread.wake_pending.store(false);
    return step;
}

void close_for_good() {
    if (sound_thread.device != 0) audio_stream_play_out();
    // A program that exits from inside a change of SDL's state (Xlib exits
    // when the display's connection breaks) never lets go of the lock; the
    // process ends all the same.
    std::unique_lock<std::timed_mutex> alone(sdl_setup_lock(), std::defer_lock);
    if (!alone.try_lock_for(LONGEST_WAIT_FOR_SDL)) return;
    watched_device.store(0, std::memory_order_release);
    if (sound_thread.device != 0) SDL_CloseAudioDevice(sound_thread.device);
    sound_thread.device = 0;
    device_open.store(false, std::memory_order_release);
    SDL_AudioQuit();
}

int run_sound_thread(void*) {
    // SDL starts the driver on this thread; with no sound server that takes
    // its retries here, not in the program's start. The play run begins: be
    // ready for the first key.
    SoundStep step = sound_device_started(sound_thread.state, monotonic_us());
    for (;;) {
        // What one step leads to is done too, so that a try's news is told.
        while (step.action != SoundAction::NONE || step.news != SoundNews::NONE) {
            step = carry_out(step);
        }
        if (sound_thread.stop_wanted.load()) break;
        step = next_step();
    }
    close_for_good();
    sound_thread.ended.release();
    return 0;
}

// SDL's drivers post their news from threads of their own; this hears it
// there, whether or not the program's thread is reading events.
int watch_for_removal(void*, SDL_Event* event) {
    if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0) return 0;
    const SDL_AudioDeviceID watched = watched_device.load(std::memory_order_acquire);
    if (watched == 0 || event->adevice.which != watched) return 0;
    sound_thread.removed.store(true);
    wake_sound_thread();
    return 0;
}
}  // namespace

void sdl_audio_start() {
    if (sound_thread.thread != nullptr) return;
    audio_stream_reset();
    sound_thread.key_waiting.store(false);
    sound_thread.removed.store(false);
    sound_thread.stop_wanted.store(false);
    sound_thread.wake_pending.store(false);
    while (sound_thread.woken.try_acquire()) {
    }
    (void)sound_thread.ended.try_acquire();
    sound_thread.device = 0;
    sound_thread.driver[0] = '\0';
    sound_device_reset(sound_thread.state);
    device_open.store(false);
    may_sound.store(true, std::memory_order_release);
    SDL_AddEventWatch(watch_for_removal, nullptr);
    sound_thread.thread = SDL_CreateThread(run_sound_thread, "vorta-sound", nullptr);
    if (sound_thread.thread == nullptr) {
        may_sound.store(false, std::memory_order_release);
        SDL_DelEventWatch(watch_for_removal, nullptr);
        sdl_report("no sound", SDL_GetError());
    }
}

void sdl_audio_key_pressed() {
    if (!may_sound.load(std::memory_order_acquire)) return;
    const int64_t now_us = monotonic_us();
    last_sound_us.store(now_us, std::memory_order_release);
    // A device that is closed, missing or lost is opened or tried again: a
    // sound server may have come up since.
    if (device_open.load(std::memory_order_acquire)) return;
    sound_thread.key_us.store(now_us);
    sound_thread.key_waiting.store(true);
    wake_sound_thread();
}

void sdl_audio_speaker_switched(int64_t at_us, bool sounding, uint16_t divisor) {
    if (!may_sound.load(std::memory_order_acquire)) return;
    audio_stream_put_switch(at_us, sounding, divisor);
    last_sound_us.store(monotonic_us(), std::memory_order_release);
}

bool sdl_audio_stop() {
    if (sound_thread.thread == nullptr) return true;
    may_sound.store(false, std::memory_order_release);
    sound_thread.stop_wanted.store(true);
    wake_sound_thread();
    // A thread stuck in a sound server's start is left to the process's end.
    const bool ended = sound_thread.ended.try_acquire_for(LONGEST_WAIT_FOR_SOUND);
    if (ended) {
        SDL_WaitThread(sound_thread.thread, nullptr);
    } else {
        SDL_DetachThread(sound_thread.thread);
    }
    SDL_DelEventWatch(watch_for_removal, nullptr);
    sound_thread.thread = nullptr;
    return ended;
}
