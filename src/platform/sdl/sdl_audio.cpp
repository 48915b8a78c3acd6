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

// At the end of the run the last sound plays out first, but not for longer.
constexpr int64_t LONGEST_PLAY_OUT_US = 500000;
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
    const int64_t give_up_us = monotonic_us() + LONGEST_PLAY_OUT_US;
    while (!all_heard() && monotonic_us() < give_up_us) std::this_thread::sleep_for(PLAY_OUT_POLL);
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

// With the speaker silent this long, the device closes.
constexpr int64_t SILENCE_BEFORE_CLOSING_US = 3000000;
// A sound still playing out when that time is up is looked at again after this.
constexpr int64_t CLOSING_RETRY_US = 100000;
// At the end of the run, the longest wait for the window's thread to let go
// of SDL's state.
constexpr auto LONGEST_WAIT_FOR_SDL = std::chrono::milliseconds(500);

struct Keeper {
    // An SDL thread, so that SDL frees what it keeps for the thread (its
    // error text) when the thread ends.
    SDL_Thread* thread;
    std::mutex lock;
    std::condition_variable woken;
    bool open_wanted;  // a key press since the device last opened
    bool stop_wanted;
    SDL_AudioDeviceID device;  // 0 while closed; the keeper's own
    bool failure_said;
};
Keeper keeper;

// Whether switches are worth keeping: sound started and was not found missing.
std::atomic<bool> may_sound{false};
std::atomic<int64_t> last_sound_us{0};  // the latest switch or key press
std::atomic<bool> device_open{false};

void open_device_now() {
    const std::lock_guard<std::timed_mutex> alone(sdl_setup_lock());
    keeper.device = open_audio_device();
    device_open.store(keeper.device != 0, std::memory_order_release);
    if (keeper.device == 0 && !keeper.failure_said) {
        keeper.failure_said = true;
        sdl_report("no sound", SDL_GetError());
    }
}

int keep_device(void*) {
    // SDL starts the driver on this thread; with no sound server that takes
    // its retries here, not in the program's start.
    std::unique_lock<std::timed_mutex> alone(sdl_setup_lock());
    if (SDL_AudioInit(nullptr) != 0) {
        may_sound.store(false, std::memory_order_release);
        // SDL's error tells only of the last driver it tried.
        char why[256];
        const char* tried = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::snprintf(why, sizeof why, "no audio driver started (tried %s; the last said: %s)",
                      tried != nullptr ? tried : "SDL's own list", SDL_GetError());
        sdl_report("no sound", why);
        return 0;
    }
    alone.unlock();
    std::unique_lock<std::mutex> held(keeper.lock);
    keeper.open_wanted = true;  // the play run begins: be ready for the first key
    while (!keeper.stop_wanted) {
        if (keeper.open_wanted) {
            keeper.open_wanted = false;
            last_sound_us.store(monotonic_us(), std::memory_order_release);
            if (keeper.device == 0) {
                held.unlock();
                open_device_now();
                held.lock();
            }
            continue;
        }
        if (keeper.device == 0) {
            keeper.woken.wait(held);
            continue;
        }
        const int64_t now_us = monotonic_us();
        const int64_t close_at_us =
            last_sound_us.load(std::memory_order_acquire) + SILENCE_BEFORE_CLOSING_US;
        int64_t wake_at_us = close_at_us;
        if (now_us >= close_at_us) {
            held.unlock();
            alone.lock();
            const bool closed = close_audio_device_if_silent(keeper.device);
            alone.unlock();
            held.lock();
            if (closed) {
                keeper.device = 0;
                device_open.store(false, std::memory_order_release);
                continue;
            }
            wake_at_us = now_us + CLOSING_RETRY_US;
        }
        keeper.woken.wait_for(held, std::chrono::microseconds(wake_at_us - now_us));
    }
    held.unlock();
    if (keeper.device != 0) play_out_last_sound();
    // A program that exits from inside a change of SDL's state (Xlib exits
    // when the display's connection breaks) never lets go of the lock; the
    // process ends all the same.
    if (!alone.try_lock_for(LONGEST_WAIT_FOR_SDL)) return 0;
    if (keeper.device != 0) {
        SDL_CloseAudioDevice(keeper.device);
        keeper.device = 0;
        device_open.store(false, std::memory_order_release);
    }
    SDL_AudioQuit();
    return 0;
}

void want_device_open() {
    {
        const std::lock_guard<std::mutex> held(keeper.lock);
        keeper.open_wanted = true;
    }
    keeper.woken.notify_one();
}
}  // namespace

void sdl_audio_start() {
    if (keeper.thread != nullptr) return;
    ring.written.store(0);
    ring.taken.store(0);
    ring_overflowed.store(false);
    silent_after.store(0);
    keeper.open_wanted = false;
    keeper.stop_wanted = false;
    keeper.device = 0;
    keeper.failure_said = false;
    may_sound.store(true, std::memory_order_release);
    keeper.thread = SDL_CreateThread(keep_device, "vorta-sound", nullptr);
    if (keeper.thread == nullptr) {
        may_sound.store(false, std::memory_order_release);
        sdl_report("no sound", SDL_GetError());
    }
}

void sdl_audio_key_pressed() {
    if (!may_sound.load(std::memory_order_acquire)) return;
    last_sound_us.store(monotonic_us(), std::memory_order_release);
    // A device that failed to open is tried again too: a sound server may
    // have come up since.
    if (!device_open.load(std::memory_order_acquire)) want_device_open();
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
    keeper.thread = nullptr;
    may_sound.store(false, std::memory_order_release);
}
