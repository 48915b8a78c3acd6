#include "platform/sdl/sdl_audio_stream.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/decisions/sound_device_state.h"
#include "platform/pc/square_wave.h"
#include "platform/sdl/sdl_clock.h"

// The program's thread hands every switch of the speaker, with its time, to
// the audio callback through a single-producer, single-consumer ring; the
// callback places each switch at its own sample and renders the square wave.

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
    square_wave_keep_up(wave, now_us);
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

}  // namespace

void audio_stream_play_out() {
    const int64_t began_us = monotonic_us();
    while (!sound_device_play_out_over(
        began_us, monotonic_us(), last_callback_us.load(std::memory_order_acquire), all_heard())) {
        std::this_thread::sleep_for(PLAY_OUT_POLL);
    }
}

void audio_stream_drop_switches_made_before(int64_t from_us) {
    const uint32_t written = ring.written.load(std::memory_order_acquire);
    uint32_t taken = ring.taken.load(std::memory_order_relaxed);
    while (taken != written && ring.slots[taken % RING_CAPACITY].at_us + US_PER_MS <= from_us) {
        ++taken;
    }
    ring.taken.store(taken, std::memory_order_release);
}

void audio_stream_drop_every_switch() {
    audio_stream_drop_switches_made_before(INT64_MAX);
    ring_overflowed.store(false, std::memory_order_release);
}

SDL_AudioDeviceID audio_stream_open_device() {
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
bool audio_stream_close_device_if_silent(SDL_AudioDeviceID open) {
    SDL_LockAudioDevice(open);
    const bool silent = all_heard() && square_wave_silent(wave);
    if (silent) closing.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(open);
    if (silent) SDL_CloseAudioDevice(open);
    return silent;
}

void audio_stream_reset() {
    ring.written.store(0);
    ring.taken.store(0);
    ring_overflowed.store(false);
    silent_after.store(0);
}

void audio_stream_put_switch(int64_t at_us, bool sounding, uint16_t divisor) {
    latest_state.store((sounding ? SOUNDING_BIT : 0u) | divisor, std::memory_order_release);
    const uint32_t written = ring.written.load(std::memory_order_relaxed);
    if (written - ring.taken.load(std::memory_order_acquire) == RING_CAPACITY) {
        ring_overflowed.store(true, std::memory_order_release);
    } else {
        ring.slots[written % RING_CAPACITY] = {at_us, sounding, divisor};
        ring.written.store(written + 1, std::memory_order_release);
    }
}

int64_t audio_stream_last_callback_us() {
    return last_callback_us.load(std::memory_order_acquire);
}
