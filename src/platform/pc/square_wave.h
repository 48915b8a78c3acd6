#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc/switch_timing.h"
#include "platform/platform.h"

// The PC speaker as a stream of samples: turns timestamped switches of the
// speaker into a band-limited square wave of 16-bit samples at 48000 Hz.
//
// Every switch is placed at its own sample, a fixed latency after its
// timestamp. While the speaker keeps switching, sample positions follow the
// timestamps at exactly 48 samples per millisecond, so a note is as long in
// samples as it was in time. Only while everything is silent does the mapping
// anchor afresh to the stream, at the next switch on.
//
// Pure: the caller passes the time of every switch and the time it hands it
// over; nothing here reads a clock.

inline constexpr int32_t AUDIO_RATE_HZ = 48000;
inline constexpr int64_t SAMPLES_PER_MS = AUDIO_RATE_HZ / 1000;
inline constexpr int32_t AUDIO_BUFFER_FRAMES = 512;  // at most this many per request: 10.7 ms

// A toy must not blast: a square wave at this level is about 15 dB below full scale.
inline constexpr int16_t SQUARE_WAVE_AMPLITUDE = 5800;

// About a millisecond of fade where the sound really starts or stops, so it
// does not click. The fade is centred half a fade after the switch, and every
// change of note is heard that same half fade after its switch, so lengths stay
// exact.
inline constexpr int32_t FADE_SAMPLES = 48;
inline constexpr int32_t HALF_FADE_SAMPLES = FADE_SAMPLES / 2;

// A switch off followed this soon by a switch on is one note following the
// other: the sound goes straight on with the new divisor, without a fade.
inline constexpr int32_t JOIN_SAMPLES = 48;

// Switches are handed over up to this long after the time they carry (a
// wait that ended a little late counts as on time: switch_timing.h).
inline constexpr int64_t SWITCH_HANDED_OVER_LATE_US = int64_t{SWITCH_HANDED_ON_LATE_MS} * 1000;

// From a switch to its sample: a whole request, the look-ahead that joining
// needs, the time a switch may come after the time it carries, and room for
// a request that comes a few milliseconds early.
inline constexpr int64_t SWITCH_LATENCY_SAMPLES = 912;  // 19 ms

// A stream that falls further behind its switches than this (its callbacks
// stopped with the whole process, SIGSTOP, and came again after SIGCONT)
// drops the time it missed instead of playing it late: the note that was
// sounding would last as long as the stop, and every later one come as late.
// Only a stream whose requests stopped as long counts as stopped: one that
// falls behind request by request (SDL's disk driver on a busy machine)
// plays late but whole.
inline constexpr int64_t LONGEST_LAG_SAMPLES = 9600;  // 200 ms
inline constexpr int64_t LONGEST_REQUEST_GAP_US = LONGEST_LAG_SAMPLES * 1000 / SAMPLES_PER_MS;

// The wave is the sum of its odd harmonics up to this frequency, below the
// Nyquist frequency of 24000 Hz, so nothing folds back as aliasing. A divisor
// whose fundamental lies above it sounds as silence: no one hears it anyway.
inline constexpr uint32_t HIGHEST_AUDIBLE_HZ = 20000;

// A count of 0 in the timer is the largest it can take: 65536.
inline constexpr uint32_t LARGEST_TIMER_COUNT = 65536;

// The odd harmonics of the lowest tone the timer makes.
inline constexpr int32_t MAX_HARMONICS = static_cast<int32_t>(
    (uint64_t{HIGHEST_AUDIBLE_HZ} * LARGEST_TIMER_COUNT / PIT_CLOCK_HZ + 1) / 2);

inline constexpr std::size_t SQUARE_WAVE_QUEUE_CAPACITY = 64;

struct PlacedSwitch {
    int64_t sample;
    bool sounding;
    uint16_t divisor;
};

struct SquareWave {
    int64_t position;  // the next sample to render

    // Timestamps to samples: anchor_us falls on anchor_sample.
    bool anchored;
    int64_t anchor_us;
    int64_t anchor_sample;
    // How far behind its switches the sound began: a device opened after the
    // key (a sound server coming back) hears the first switches at once and
    // the rest in step with them, late but whole. Only lag beyond this counts
    // as time the stream missed.
    int64_t lag_at_start_samples;
    bool requested;  // a request came before, at last_request_us
    int64_t last_request_us;

    // Switches placed but not yet rendered, oldest first.
    PlacedSwitch queue[SQUARE_WAVE_QUEUE_CAPACITY];
    std::size_t queue_first;
    std::size_t queue_count;

    // The sound at `position`.
    bool gate;               // sounding or fading in; off: fading out or silent
    int32_t fade_samples;    // 0 (silent) to FADE_SAMPLES (full level)
    double phase;            // 0 to 1 through one period, rising edge at 0
    double phase_step;       // per sample
    int32_t harmonic_count;  // odd harmonics 1, 3, 5, ... that sound; 0 for an inaudible divisor
    double harmonic_weight[MAX_HARMONICS];
    bool change_pending;  // the next note's divisor, heard from change_at
    uint16_t pending_divisor;
    int64_t change_at;
};

void square_wave_reset(SquareWave& wave);

// Places a switch made at `switch_us`, handed over at `now_us` while the stream
// is about to render wave.position. Returns false, placing nothing, when the
// queue is full: hand it over again later.
bool square_wave_switch(SquareWave& wave, int64_t switch_us, bool sounding, uint16_t divisor,
                        int64_t now_us);

// Nothing sounding, fading or waiting to be rendered.
bool square_wave_silent(const SquareWave& wave);

// Called at every request, before the switches are handed over, at
// `now_us`: a stream more than LONGEST_LAG_SAMPLES further behind than it
// began is brought back to where it began, the time in between counted as
// gone. Switches already
// placed in the time dropped are heard at once, in order.
void square_wave_keep_up(SquareWave& wave, int64_t now_us);

// The time from which the next `frames` samples can be rendered knowing every
// switch that can still affect them (those made up to then are handed over,
// SWITCH_HANDED_OVER_LATE_US after the time they carry at the latest).
// While silent, any time will do: the smallest int64_t.
int64_t square_wave_ready_us(const SquareWave& wave, int32_t frames);

// The sample at which a switch made at `switch_us` is heard, under the current
// anchor.
int64_t square_wave_sample_at(const SquareWave& wave, int64_t switch_us);

void square_wave_render(SquareWave& wave, int16_t* samples, int32_t frames);
