/*
 * Fits a 4:3 rectangle into a window, maps its pixels back to picture pixels and widens colour
 * levels, all in integer arithmetic.
 */
#include "platform/decisions/viewport.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
constexpr int64_t ASPECT_WIDTH = 4;
constexpr int64_t ASPECT_HEIGHT = 3;
constexpr uint32_t LEVEL_MASK = PALETTE_LEVEL_MAX;  // 63: the low six bits
}  // namespace

ViewportRect fit_four_by_three(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return {0, 0, 0, 0};
    int64_t width = window_width;
    int64_t height = width * ASPECT_HEIGHT / ASPECT_WIDTH;
    // Full width is tried first: 1920 x 1080 would need a height of 1440, so the height becomes
    // 1080, the width 1440 and x 240.
    if (height > window_height) {
        height = window_height;
        width = height * ASPECT_WIDTH / ASPECT_HEIGHT;
    }
    return {static_cast<int>((window_width - width) / 2),
            static_cast<int>((window_height - height) / 2), static_cast<int>(width),
            static_cast<int>(height)};
}

int source_index(int offset, int span_length, int source_length) {
    if (span_length <= 0) return 0;
    // Doubling both sides puts the half pixel of the centre in whole numbers: with 320 shown over
    // 960, offset 2 gives 1600 / 1920 = 0 and offset 3 gives 2240 / 1920 = 1.
    const int64_t index = (2 * static_cast<int64_t>(offset) + 1) * source_length /
                          (2 * static_cast<int64_t>(span_length));
    if (index < 0) return 0;
    if (index >= source_length) return source_length - 1;
    return static_cast<int>(index);
}

uint8_t level_to_8_bits(uint32_t level) {
    const uint32_t v = level & LEVEL_MASK;
    // The top two bits fill the low ones, so 32 becomes 130 and 63 reaches 255, not 252.
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

Rgb8 palette_colour_to_rgb(uint32_t colour) {
    return {level_to_8_bits(colour), level_to_8_bits(colour >> 8), level_to_8_bits(colour >> 16)};
}
