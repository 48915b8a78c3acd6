#pragma once
#include <cstddef>
#include <cstdint>

// An independent account of what one key costs the random source, for the
// soak and the fuzzers: it keeps its own copy of the generator and knows, per
// key code, how many values the responses draw. Comparing its state with
// random_state() after every key shows that each response drew exactly what
// it should, no more, no less, and in the right place for Space.

namespace key_model {

inline constexpr int16_t ENTER = 13;
inline constexpr int16_t SPACE = 32;
inline constexpr int16_t QUESTION_MARK = '?';

inline constexpr uint32_t START_STATE = 1;
inline constexpr uint32_t MULTIPLIER = 214013;
inline constexpr uint32_t INCREMENT = 2531011;

// Values drawn by effects 1 to 13 (index 0 unused): the arpeggios draw their
// direction, the letter its character, colour, x and y, the stripes six, the
// random shapes and the concentric ellipses five; sweeps, trills and the
// blank screen draw nothing.
inline constexpr int EFFECT_DRAWS[14] = {0, 1, 4, 0, 6, 0, 6, 0, 5, 0, 5, 1, 5, 0};

struct Generator {
    uint32_t state = START_STATE;

    int16_t draw() {
        state = state * MULTIPLIER + INCREMENT;
        return static_cast<int16_t>((state >> 16) & 0x7FFF);
    }
    void skip(int draws) {
        for (int i = 0; i < draws; ++i) draw();
    }
};

// The effect number a key code selects; Space draws it, so it needs the
// generator. 0 for Enter, which only clears the screen.
inline int effect_of_key(int16_t key, Generator& generator) {
    if (key == ENTER) return 0;
    if (key == SPACE) return generator.draw() % 12 + 2;
    return key % 12 + 1;
}

// Advances `generator` as the response to `key` advances the real source.
inline int respond(int16_t key, Generator& generator) {
    const int effect = effect_of_key(key, generator);
    generator.skip(EFFECT_DRAWS[effect]);
    return effect;
}

// The key loop's quit rule seen from outside: every key read that is not a
// question mark is answered at once, and three question marks read in a row
// end the loop.
struct QuitCounter {
    int question_marks_in_a_row = 0;
    bool loop_over = false;

    // Returns true when `key`, just read by the loop, gets a response.
    bool take(int16_t key) {
        if (key != QUESTION_MARK) {
            question_marks_in_a_row = 0;
            return true;
        }
        if (++question_marks_in_a_row == 3) loop_over = true;
        return false;
    }
};

// FNV-1a, to tell two pictures apart cheaply.
inline uint64_t hash_bytes(const void* data, std::size_t size,
                           uint64_t hash = 14695981039346656037u) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211u;
    }
    return hash;
}

}  // namespace key_model
