#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/sdl_clock.h"
#include "platform/square_wave.h"

// The speaker on SDL's audio output. The program's thread timestamps every
// switch of the speaker and hands it to the audio callback through a
// single-producer, single-consumer ring; the callback places each switch at
// its own sample and renders the square wave.

namespace {
struct TimedSwitch {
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
    TimedSwitch slots[RING_CAPACITY];
    std::atomic<uint32_t> written{0};  // by the program's thread
    std::atomic<uint32_t> taken{0};    // by the callback
};

SDL_AudioDeviceID device = 0;
SwitchRing ring;
SquareWave wave;  // the callback's own while the device runs

// When the ring is full the switch is lost; the callback then puts the speaker
// in its latest state, so it never stays on by mistake.
std::atomic<bool> ring_overflowed{false};
std::atomic<uint32_t> latest_state{0};  // sounding in bit 16, the divisor below

// How many switches had been taken when the wave was last found silent, or -1
// while it sounds.
std::atomic<int64_t> silent_after{0};

constexpr uint32_t SOUNDING_BIT = 1u << 16;

void hand_over_switches(int64_t now_us) {
    const uint32_t written = ring.written.load(std::memory_order_acquire);
    uint32_t taken = ring.taken.load(std::memory_order_relaxed);
    while (taken != written) {
        const TimedSwitch& next = ring.slots[taken % RING_CAPACITY];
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
    int64_t now_us = monotonic_us();
    hand_over_switches(now_us);
    const int64_t ready_us = square_wave_ready_us(wave, frames);
    if (ready_us > now_us) {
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
}  // namespace

void sdl_audio_start() {
    if (device != 0) return;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound on this machine

    square_wave_reset(wave);
    ring.written.store(0);
    ring.taken.store(0);
    ring_overflowed.store(false);
    silent_after.store(0);

    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE_HZ;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = AUDIO_BUFFER_FRAMES;
    wanted.callback = fill_audio;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the
    // callback always sees this format and buffer size.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

void sdl_audio_speaker_switched(bool sounding, uint16_t divisor) {
    if (device == 0) return;
    const TimedSwitch made = {monotonic_us(), sounding, divisor};
    latest_state.store((sounding ? SOUNDING_BIT : 0u) | divisor, std::memory_order_release);
    const uint32_t written = ring.written.load(std::memory_order_relaxed);
    if (written - ring.taken.load(std::memory_order_acquire) == RING_CAPACITY) {
        ring_overflowed.store(true, std::memory_order_release);
        return;
    }
    ring.slots[written % RING_CAPACITY] = made;
    ring.written.store(written + 1, std::memory_order_release);
}

void sdl_audio_stop() {
    if (device == 0) return;
    const int64_t give_up_us = monotonic_us() + LONGEST_PLAY_OUT_US;
    const auto all_made = static_cast<int64_t>(ring.written.load(std::memory_order_relaxed));
    while (silent_after.load(std::memory_order_acquire) != all_made &&
           monotonic_us() < give_up_us) {
        std::this_thread::sleep_for(PLAY_OUT_POLL);
    }
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
