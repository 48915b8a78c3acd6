#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_face.h"
#include "platform/sound_device_state.h"
#include "platform/square_wave.h"

// The speaker on SDL's audio output. The program's thread hands every switch
// of the speaker, with its time, to the audio callback through a
// single-producer, single-consumer ring; the callback places each switch at
// its own sample and renders the square wave.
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
struct RingSwitch {
    int64_t at_us;
    bool sounding;
    uint16_t divisor;
};

constexpr uint32_t RING_CAPACITY = 1024;  // switches not yet taken by the callback

// While sounding, a request may not be rendered before every switch that can
// still affect it has been made. A device that asks faster than real time (as
// SDL's disk driver does) is held back for at most this long per request.
constexpr int64_t LONGEST_HOLD_US = int64_t{2} * AUDIO_BUFFER_FRAMES * 1000000 / AUDIO_RATE_HZ;

constexpr int64_t US_PER_MS = 1000;
constexpr auto PLAY_OUT_POLL = std::chrono::milliseconds(1);

struct SwitchRing {
    RingSwitch slots[RING_CAPACITY];
    std::atomic<uint32_t> written{0};  // by the program's thread
    std::atomic<uint32_t> taken{0};    // by the callback
};

SwitchRing ring;
SquareWave wave;  // the callback's own while the device is open

// When the ring is full the switch is lost; the callback then puts the speaker
// in its latest state, so it never stays on by mistake.
std::atomic<bool> ring_overflowed{false};
std::atomic<uint32_t> latest_state{0};  // sounding in bit 16, the divisor below
constexpr uint32_t SOUNDING_BIT = 1u << 16;

// How many switches had been taken when the wave was last found silent, or -1
// while it sounds.
std::atomic<int64_t> silent_after{0};

// Set, under the device's lock, before the device closes: the callback then
// takes no more switches, which wait in the ring for the next open.
std::atomic<bool> closing{false};

// The latest callback: on SDL's pipewire driver the only sign that the
// server is still there.
std::atomic<int64_t> last_callback_us{0};

void hand_over_switches(int64_t now_us) {
    const uint32_t written = ring.written.load(std::memory_order_acquire);
    uint32_t taken = ring.taken.load(std::memory_order_relaxed);
    while (taken != written) {
        const RingSwitch& next = ring.slots[taken % RING_CAPACITY];
        if (!square_wave_switch(wave, next.at_us, next.sounding, next.divisor, now_us)) break;
        ++taken;
        ring.taken.store(taken, std::memory_order_release);
    }
    if (taken == written && ring_overflowed.exchange(false, std::memory_order_acq_rel)) {
        const uint32_t state = latest_state.load(std::memory_order_acquire);
        square_wave_switch(wave, now_us, (state & SOUNDING_BIT) != 0,
                           static_cast<uint16_t>(state & 0xFFFFu), now_us);
    }
}

void fill_audio(void*, Uint8* stream, int length_bytes) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int32_t frames = length_bytes / static_cast<int32_t>(sizeof(int16_t));
    const bool taking = !closing.load(std::memory_order_acquire);
    int64_t now_us = monotonic_us();
    last_callback_us.store(now_us, std::memory_order_release);
    if (taking) hand_over_switches(now_us);
    const int64_t ready_us = square_wave_ready_us(wave, frames);
    if (taking && ready_us > now_us) {
        const int64_t hold_us = ready_us - now_us;
        std::this_thread::sleep_for(
            std::chrono::microseconds(hold_us < LONGEST_HOLD_US ? hold_us : LONGEST_HOLD_US));
        now_us = monotonic_us();
        hand_over_switches(now_us);
    }
    square_wave_render(wave, samples, frames);
    silent_after.store(square_wave_silent(wave) ? ring.taken.load(std::memory_order_relaxed) : -1,
                       std::memory_order_release);
}

bool all_heard() {
    return silent_after.load(std::memory_order_acquire) ==
           static_cast<int64_t>(ring.written.load(std::memory_order_acquire));
}

void play_out_last_sound() {
    const int64_t began_us = monotonic_us();
    while (!sound_device_play_out_over(
        began_us, monotonic_us(), last_callback_us.load(std::memory_order_acquire), all_heard())) {
        std::this_thread::sleep_for(PLAY_OUT_POLL);
    }
}

// With no device open the callback takes nothing, so the ring is this
// thread's: what was made before `from_us` can no longer be heard.
void drop_switches_made_before(int64_t from_us) {
    const uint32_t written = ring.written.load(std::memory_order_acquire);
    uint32_t taken = ring.taken.load(std::memory_order_relaxed);
    while (taken != written && ring.slots[taken % RING_CAPACITY].at_us + US_PER_MS <= from_us) {
        ++taken;
    }
    ring.taken.store(taken, std::memory_order_release);
}

void drop_every_switch() {
    drop_switches_made_before(INT64_MAX);
    ring_overflowed.store(false, std::memory_order_release);
}

SDL_AudioDeviceID open_audio_device() {
    square_wave_reset(wave);
    silent_after.store(ring.taken.load(std::memory_order_acquire), std::memory_order_release);
    closing.store(false, std::memory_order_release);

    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE_HZ;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = AUDIO_BUFFER_FRAMES;
    wanted.callback = fill_audio;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the
    // callback always sees this format and buffer size.
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    last_callback_us.store(monotonic_us(), std::memory_order_release);
    if (opened != 0) SDL_PauseAudioDevice(opened, 0);
    return opened;
}

// Closes the device if nothing is left to hear; false, with it still open,
// otherwise. Under the device's lock the callback is not running, so what it
// has heard can be looked at; a switch made after that look waits in the ring.
bool close_audio_device_if_silent(SDL_AudioDeviceID open) {
    SDL_LockAudioDevice(open);
    const bool silent = all_heard() && square_wave_silent(wave);
    if (silent) closing.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(open);
    if (silent) SDL_CloseAudioDevice(open);
    return silent;
}

// ---- The thread that opens and closes the device ----

// At the end of the run, the longest wait for the window's thread to let go
// of SDL's state.
constexpr auto LONGEST_WAIT_FOR_SDL = std::chrono::milliseconds(500);

struct Keeper {
    // An SDL thread, so that SDL frees what it keeps for the thread (its
    // error text) when the thread ends.
    SDL_Thread* thread;
    std::mutex lock;
    std::condition_variable woken;
    bool key_waiting;  // a key press the thread has not yet been told of
    int64_t key_us;
    bool removed;  // the driver said the open device went away
    bool stop_wanted;
    // The thread's own, unlocked:
    SDL_AudioDeviceID device;  // 0 while closed
    SoundDevice state;
    char why[256];    // why the latest try failed
    char driver[32];  // the driver that opened the device
};
Keeper keeper;

// Whether switches are worth keeping: the sound thread runs.
std::atomic<bool> may_sound{false};
std::atomic<int64_t> last_sound_us{0};  // the latest switch or key press
std::atomic<bool> device_open{false};   // keys need not wake the thread
std::atomic<SDL_AudioDeviceID> watched_device{0};

void say(SoundNews news) {
    char line[sizeof keeper.why + sizeof keeper.driver + 64];
    switch (news) {
        case SoundNews::NONE:
            return;
        case SoundNews::MISSING:
            sdl_report("no sound", keeper.why);
            return;
        case SoundNews::LOST_REMOVED:
            std::snprintf(line, sizeof line, "the output of %s went away; tried again at a key",
                          keeper.driver);
            sdl_report("no sound", line);
            return;
        case SoundNews::LOST_NO_CALLBACK:
            std::snprintf(line, sizeof line,
                          "the output of %s stopped asking for sound; tried again at a key",
                          keeper.driver);
            sdl_report("no sound", line);
            return;
        case SoundNews::BACK:
            std::snprintf(line, sizeof line, "playing through %s", keeper.driver);
            sdl_report("sound", line);
            return;
    }
}

// Starts SDL's audio driver if asked to, then opens the device; false, with
// keeper.why saying why, when either fails.
bool try_sound(bool start_driver) {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    if (start_driver && SDL_AudioInit(nullptr) != 0) {
        // SDL's error tells only of the last driver it tried.
        const char* tried = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::snprintf(keeper.why, sizeof keeper.why,
                      "no audio driver started (tried %s; the last said: %s)",
                      tried != nullptr ? tried : "SDL's own list", SDL_GetError());
        return false;
    }
    keeper.device = open_audio_device();
    if (keeper.device == 0) {
        std::snprintf(keeper.why, sizeof keeper.why, "%s", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::snprintf(keeper.driver, sizeof keeper.driver, "%s", driver != nullptr ? driver : "SDL");
    watched_device.store(keeper.device, std::memory_order_release);
    return true;
}

// The device, if any, is closed and SDL's audio driver stopped, so that the
// next try starts afresh with whatever server is there by then.
void give_up_sound() {
    watched_device.store(0, std::memory_order_release);
    {
        const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
        if (keeper.device != 0) SDL_CloseAudioDevice(keeper.device);
        keeper.device = 0;
        SDL_AudioQuit();
    }
    drop_every_switch();
}

bool close_if_silent() {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    const bool closed = close_audio_device_if_silent(keeper.device);
    if (closed) {
        watched_device.store(0, std::memory_order_release);
        keeper.device = 0;
    }
    return closed;
}

// Does what `step` asks, with the keeper's lock let go meanwhile, and returns
// the step that follows from it.
SoundStep carry_out(SoundStep step, std::unique_lock<std::mutex>& held) {
    say(step.news);
    held.unlock();
    SoundStep next{SoundAction::NONE, SoundNews::NONE};
    switch (step.action) {
        case SoundAction::NONE:
            break;
        case SoundAction::START_AND_OPEN:
        case SoundAction::OPEN: {
            drop_switches_made_before(keeper.state.last_sound_us);
            const bool opened = try_sound(step.action == SoundAction::START_AND_OPEN);
            next =
                sound_device_tried(keeper.state, opened,
                                   sound_device_driver_goes_silent(keeper.driver), monotonic_us());
            break;
        }
        case SoundAction::CLOSE_IF_SILENT: {
            const bool closed = close_if_silent();
            next = sound_device_close_tried(keeper.state, closed, monotonic_us(),
                                            last_sound_us.load(std::memory_order_acquire));
            break;
        }
        case SoundAction::GIVE_UP:
            give_up_sound();
            break;
    }
    device_open.store(sound_device_is_open(keeper.state), std::memory_order_release);
    held.lock();
    return next;
}

// The next thing to do: a key, a lost device or the time; NONE after a wait.
SoundStep next_step(std::unique_lock<std::mutex>& held) {
    if (keeper.key_waiting) {
        keeper.key_waiting = false;
        return sound_device_key(keeper.state, keeper.key_us);
    }
    if (keeper.removed) {
        keeper.removed = false;
        return sound_device_removed(keeper.state);
    }
    const int64_t now_us = monotonic_us();
    const SoundStep step =
        sound_device_time(keeper.state, now_us, last_sound_us.load(std::memory_order_acquire),
                          last_callback_us.load(std::memory_order_acquire));
    if (step.action != SoundAction::NONE || step.news != SoundNews::NONE) return step;
    const int64_t wake_at_us = sound_device_wake_at_us(keeper.state);
    if (wake_at_us == SOUND_NO_WAKE_US) {
        keeper.woken.wait(held);
    } else if (wake_at_us > now_us) {
        keeper.woken.wait_for(held, std::chrono::microseconds(wake_at_us - now_us));
    }
    return step;
}

int keep_device(void*) {
    std::unique_lock<std::mutex> held(keeper.lock);
    // SDL starts the driver on this thread; with no sound server that takes
    // its retries here, not in the program's start. The play run begins: be
    // ready for the first key.
    SoundStep step = sound_device_started(keeper.state, monotonic_us());
    for (;;) {
        // What one step leads to is done too, so that a try's news is told.
        while (step.action != SoundAction::NONE || step.news != SoundNews::NONE) {
            step = carry_out(step, held);
        }
        if (keeper.stop_wanted) break;
        step = next_step(held);
    }
    held.unlock();
    if (keeper.device != 0) play_out_last_sound();
    // A program that exits from inside a change of SDL's state (Xlib exits
    // when the display's connection breaks) never lets go of the lock; the
    // process ends all the same.
    std::unique_lock<std::timed_mutex> alone(sdl_setup_lock(), std::defer_lock);
    if (!alone.try_lock_for(LONGEST_WAIT_FOR_SDL)) return 0;
    watched_device.store(0, std::memory_order_release);
    if (keeper.device != 0) SDL_CloseAudioDevice(keeper.device);
    keeper.device = 0;
    device_open.store(false, std::memory_order_release);
    SDL_AudioQuit();
    return 0;
}

// SDL's drivers post their news from threads of their own; this hears it
// there, whether or not the program's thread is reading events.
int watch_for_removal(void*, SDL_Event* event) {
    if (event->type != SDL_AUDIODEVICEREMOVED || event->adevice.iscapture != 0) return 0;
    const SDL_AudioDeviceID watched = watched_device.load(std::memory_order_acquire);
    if (watched == 0 || event->adevice.which != watched) return 0;
    {
        const std::lock_guard<std::mutex> held(keeper.lock);
        keeper.removed = true;
    }
    keeper.woken.notify_one();
    return 0;
}
}  // namespace

void sdl_audio_start() {
    if (keeper.thread != nullptr) return;
    ring.written.store(0);
    ring.taken.store(0);
    ring_overflowed.store(false);
    silent_after.store(0);
    keeper.key_waiting = false;
    keeper.removed = false;
    keeper.stop_wanted = false;
    keeper.device = 0;
    keeper.driver[0] = '\0';
    sound_device_reset(keeper.state);
    device_open.store(false);
    may_sound.store(true, std::memory_order_release);
    SDL_AddEventWatch(watch_for_removal, nullptr);
    keeper.thread = SDL_CreateThread(keep_device, "vorta-sound", nullptr);
    if (keeper.thread == nullptr) {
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
    {
        const std::lock_guard<std::mutex> held(keeper.lock);
        keeper.key_waiting = true;
        keeper.key_us = now_us;
    }
    keeper.woken.notify_one();
}

void sdl_audio_speaker_switched(int64_t at_us, bool sounding, uint16_t divisor) {
    if (!may_sound.load(std::memory_order_acquire)) return;
    latest_state.store((sounding ? SOUNDING_BIT : 0u) | divisor, std::memory_order_release);
    const uint32_t written = ring.written.load(std::memory_order_relaxed);
    if (written - ring.taken.load(std::memory_order_acquire) == RING_CAPACITY) {
        ring_overflowed.store(true, std::memory_order_release);
    } else {
        ring.slots[written % RING_CAPACITY] = {at_us, sounding, divisor};
        ring.written.store(written + 1, std::memory_order_release);
    }
    last_sound_us.store(monotonic_us(), std::memory_order_release);
}

void sdl_audio_stop() {
    if (keeper.thread == nullptr) return;
    {
        const std::lock_guard<std::mutex> held(keeper.lock);
        keeper.stop_wanted = true;
    }
    keeper.woken.notify_one();
    SDL_WaitThread(keeper.thread, nullptr);
    SDL_DelEventWatch(watch_for_removal, nullptr);
    keeper.thread = nullptr;
    may_sound.store(false, std::memory_order_release);
}
