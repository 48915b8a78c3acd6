#pragma once
// What the tests of the display services share: a fresh graphics screen with
// a drawing colour, and ways to read it back.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/display_services.h"
#include "platform/headless/headless_platform.h"

inline constexpr uint8_t INK = 5;

class DisplayServices : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        ASSERT_NE(set_video_mode(VIDEO_MODE_GRAPHICS), 0);
        set_color(INK);
    }
};

struct Rect {
    int32_t left, top, right, bottom;
};

// Every pixel inside `rect` has `inside`, every other pixel `outside`.
inline ::testing::AssertionResult screen_is(Rect rect, uint8_t inside, uint8_t outside = 0) {
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y)
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            const bool in = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
            const uint8_t got = screen_picture().pixels[y][x];
            if (got != (in ? inside : outside))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int{got};
        }
    return ::testing::AssertionSuccess();
}

inline int count_pixels(uint8_t colour) {
    int count = 0;
    for (const auto& row : screen_picture().pixels)
        for (uint8_t pixel : row) count += pixel == colour;
    return count;
}
