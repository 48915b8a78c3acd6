#include "platform/pc/square_wave.h"

#include <cmath>

namespace {
constexpr int64_t US_PER_MS = 1000;

// A real start begins in the middle of the high half, away from both edges.
constexpr double START_PHASE = 0.25;

constexpr double PI = 3.14159265358979323846;

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

// A square wave from -1 to +1, high for the first half period, is
// 4/pi (sin x + sin 3x / 3 + sin 5x / 5 + ...). Each harmonic is also weighted
// by a Lanczos sigma factor, which keeps the ripple beside the edges near 1 %
// instead of the 9 % of a plain cut-off.
void set_divisor(SquareWave& wave, uint16_t divisor) {
    const uint32_t count = divisor == 0 ? LARGEST_TIMER_COUNT : divisor;
    const double frequency_hz = static_cast<double>(PIT_CLOCK_HZ) / count;
    wave.phase_step = frequency_hz / AUDIO_RATE_HZ;
    const auto highest = static_cast<int32_t>(HIGHEST_AUDIBLE_HZ / frequency_hz);
    wave.harmonic_count = (highest + 1) / 2;
    if (wave.harmonic_count > MAX_HARMONICS) wave.harmonic_count = MAX_HARMONICS;
    const double sigma_span = highest + 1.0;
    for (int32_t n = 0; n < wave.harmonic_count; ++n) {
        const double k = 2.0 * n + 1.0;
        const double sigma_angle = PI * k / sigma_span;
        wave.harmonic_weight[n] = 4.0 / (PI * k) * std::sin(sigma_angle) / sigma_angle;
    }
}

double square_value(const SquareWave& wave) {
    // sin((k + 2) x) = 2 cos(2x) sin(kx) - sin((k - 2) x), from sin(-x) and sin(x).
    const double x = 2.0 * PI * wave.phase;
    const double two_cos_2x = 2.0 * std::cos(2.0 * x);
    double before = -std::sin(x);
    double current = -before;
    double value = 0.0;
    for (int32_t n = 0; n < wave.harmonic_count; ++n) {
        value += wave.harmonic_weight[n] * current;
        const double next = two_cos_2x * current - before;
        before = current;
        current = next;
    }
    return value;
}

// A raised-cosine fade from 0 to 1 over FADE_SAMPLES.
double fade_gain(int32_t fade_samples) {
    if (fade_samples >= FADE_SAMPLES) return 1.0;
    return 0.5 - 0.5 * std::cos(PI * fade_samples / FADE_SAMPLES);
}

const PlacedSwitch& queue_front(const SquareWave& wave) {
    return wave.queue[wave.queue_first];
}

const PlacedSwitch& queue_back(const SquareWave& wave) {
    return wave.queue[(wave.queue_first + wave.queue_count - 1) % SQUARE_WAVE_QUEUE_CAPACITY];
}

PlacedSwitch queue_pop(SquareWave& wave) {
    const PlacedSwitch front = queue_front(wave);
    wave.queue_first = (wave.queue_first + 1) % SQUARE_WAVE_QUEUE_CAPACITY;
    --wave.queue_count;
    return front;
}

void hear_pending_change(SquareWave& wave) {
    if (!wave.change_pending) return;
    set_divisor(wave, wave.pending_divisor);
    wave.change_pending = false;
}

// `placed` has just been taken from the queue; the queue's front, if any, is
// the switch after it.
void apply_switch(SquareWave& wave, const PlacedSwitch& placed) {
    hear_pending_change(wave);
    if (placed.sounding) {
        if (wave.gate) {
            // The next note straight after the last: the phase runs on, the
            // divisor changes where a fade would be centred.
            wave.pending_divisor = placed.divisor;
            wave.change_at = placed.sample + HALF_FADE_SAMPLES;
            wave.change_pending = true;
        } else {
            if (wave.fade_samples == 0) wave.phase = START_PHASE;
            set_divisor(wave, placed.divisor);
            wave.gate = true;
        }
        return;
    }
    const bool joined = wave.queue_count > 0 && queue_front(wave).sounding &&
                        queue_front(wave).sample - placed.sample < JOIN_SAMPLES;
    if (!joined) wave.gate = false;
}
}  // namespace

void square_wave_reset(SquareWave& wave) {
    wave = SquareWave{};
}

bool square_wave_silent(const SquareWave& wave) {
    return !wave.gate && wave.fade_samples == 0 && wave.queue_count == 0 && !wave.change_pending;
}

int64_t square_wave_sample_at(const SquareWave& wave, int64_t switch_us) {
    return wave.anchor_sample + floor_div((switch_us - wave.anchor_us) * SAMPLES_PER_MS, US_PER_MS);
}

void square_wave_keep_up(SquareWave& wave, int64_t now_us) {
    const bool requests_stopped =
        !wave.requested || now_us - wave.last_request_us > LONGEST_REQUEST_GAP_US;
    wave.requested = true;
    wave.last_request_us = now_us;
    if (!requests_stopped || !wave.anchored || square_wave_silent(wave)) return;
    const int64_t lag = square_wave_sample_at(wave, now_us) - wave.position -
                        SWITCH_LATENCY_SAMPLES - wave.lag_at_start_samples;
    if (lag <= LONGEST_LAG_SAMPLES) return;
    wave.anchor_sample -= lag;
    for (std::size_t i = 0; i < wave.queue_count; ++i) {
        int64_t& sample = wave.queue[(wave.queue_first + i) % SQUARE_WAVE_QUEUE_CAPACITY].sample;
        sample = sample - lag > wave.position ? sample - lag : wave.position;
    }
    if (wave.change_pending) {
        wave.change_at =
            wave.change_at - lag > wave.position ? wave.change_at - lag : wave.position;
    }
}

bool square_wave_switch(SquareWave& wave, int64_t switch_us, bool sounding, uint16_t divisor,
                        int64_t now_us) {
    if (wave.queue_count == SQUARE_WAVE_QUEUE_CAPACITY) return false;
    if (square_wave_silent(wave)) {
        if (!sounding) return true;  // it was silent already
        // A fresh start: anchor the mapping so that this switch is heard one
        // latency after it was made, or at once if it is older than that.
        int64_t age_samples = floor_div((now_us - switch_us) * SAMPLES_PER_MS, US_PER_MS);
        if (age_samples < 0) age_samples = 0;
        const int64_t latency_left = SWITCH_LATENCY_SAMPLES - age_samples;
        wave.anchor_us = switch_us;
        wave.anchor_sample = wave.position + (latency_left > 0 ? latency_left : 0);
        wave.lag_at_start_samples = latency_left < 0 ? -latency_left : 0;
        wave.anchored = true;
    }
    int64_t sample = square_wave_sample_at(wave, switch_us);
    // A switch handed over too late is heard as soon as it can be, in order.
    if (sample < wave.position) sample = wave.position;
    if (wave.queue_count > 0 && sample < queue_back(wave).sample) sample = queue_back(wave).sample;
    const std::size_t slot = (wave.queue_first + wave.queue_count) % SQUARE_WAVE_QUEUE_CAPACITY;
    wave.queue[slot] = {sample, sounding, divisor};
    ++wave.queue_count;
    return true;
}

int64_t square_wave_ready_us(const SquareWave& wave, int32_t frames) {
    if (square_wave_silent(wave)) return INT64_MIN;
    // Every switch up to the end of the request and the joining look-ahead
    // beyond it must be known.
    const int64_t needed_sample = wave.position + frames + JOIN_SAMPLES;
    return wave.anchor_us +
           ceil_div((needed_sample - wave.anchor_sample) * US_PER_MS, SAMPLES_PER_MS) +
           SWITCH_HANDED_OVER_LATE_US;
}

void square_wave_render(SquareWave& wave, int16_t* samples, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        while (wave.queue_count > 0 && queue_front(wave).sample <= wave.position) {
            const PlacedSwitch placed = queue_pop(wave);
            apply_switch(wave, placed);
        }
        if (wave.change_pending && wave.position >= wave.change_at) hear_pending_change(wave);

        if (wave.gate) {
            if (wave.fade_samples < FADE_SAMPLES) ++wave.fade_samples;
        } else if (wave.fade_samples > 0) {
            --wave.fade_samples;
        }

        double value = 0.0;
        if (wave.fade_samples > 0) {
            value = square_value(wave) * fade_gain(wave.fade_samples);
            wave.phase += wave.phase_step;
            if (wave.phase >= 1.0) wave.phase -= 1.0;
        }
        samples[i] = static_cast<int16_t>(std::lround(value * SQUARE_WAVE_AMPLITUDE));
        ++wave.position;
    }
}
