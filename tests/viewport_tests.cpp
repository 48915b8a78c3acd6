#include <gtest/gtest.h>

#include <vector>

#include "platform/decisions/viewport.h"
#include "platform/platform.h"

namespace {
struct FitCase {
    int window_width;
    int window_height;
    ViewportRect expected;
};

TEST(Viewport, PictureFillsTheLargestCentredFourByThreeRectangle) {
    const FitCase cases[] = {
        {1024, 768, {0, 0, 1024, 768}},      // a 4:3 screen is filled
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: black at the sides
        {1280, 1024, {0, 32, 1280, 960}},    // 5:4: black above and below
        {600, 2000, {0, 775, 600, 450}},     // standing on end
        {320, 200, {27, 0, 266, 200}},
        {1, 1, {0, 0, 1, 0}},
        {0, 0, {0, 0, 0, 0}},
        {-5, 100, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const ViewportRect r = fit_four_by_three(c.window_width, c.window_height);
        EXPECT_EQ(r.x, c.expected.x) << c.window_width << "x" << c.window_height;
        EXPECT_EQ(r.y, c.expected.y) << c.window_width << "x" << c.window_height;
        EXPECT_EQ(r.width, c.expected.width) << c.window_width << "x" << c.window_height;
        EXPECT_EQ(r.height, c.expected.height) << c.window_width << "x" << c.window_height;
    }
}

// How many screen pixels show each picture pixel across a span.
std::vector<int> widths_of_pixels(int span_length, int source_length) {
    std::vector<int> widths(source_length, 0);
    int previous = 0;
    for (int offset = 0; offset < span_length; ++offset) {
        const int index = source_index(offset, span_length, source_length);
        EXPECT_GE(index, previous);      // never goes back
        EXPECT_LE(index, previous + 1);  // never skips a pixel when enlarging
        previous = index;
        ++widths[index];
    }
    return widths;
}

TEST(Viewport, PixelsStaySharpAndEvenAtWholeMultiples) {
    for (int width : widths_of_pixels(4 * SCREEN_WIDTH, SCREEN_WIDTH)) EXPECT_EQ(width, 4);
    for (int height : widths_of_pixels(5 * SCREEN_HEIGHT, SCREEN_HEIGHT)) EXPECT_EQ(height, 5);
    // In between, each pixel is one of two neighbouring widths.
    for (int width : widths_of_pixels(1440, SCREEN_WIDTH)) {
        EXPECT_GE(width, 4);
        EXPECT_LE(width, 5);
    }
    for (int height : widths_of_pixels(768, SCREEN_HEIGHT)) {
        EXPECT_GE(height, 3);
        EXPECT_LE(height, 4);
    }
    EXPECT_EQ(source_index(0, 1024, SCREEN_WIDTH), 0);
    EXPECT_EQ(source_index(1023, 1024, SCREEN_WIDTH), SCREEN_WIDTH - 1);
    EXPECT_EQ(source_index(0, 0, SCREEN_WIDTH), 0);
}

TEST(Viewport, SixBitLevelsSpreadOverEightBits) {
    const int cases[][2] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& c : cases) EXPECT_EQ(level_to_8_bits(c[0]), c[1]) << c[0];
    EXPECT_EQ(level_to_8_bits(0x7F), 255);  // bits above the six are not the DAC's

    const Rgb8 rgb = palette_colour_to_rgb(0x003F2010);  // 0x00BBGGRR
    EXPECT_EQ(rgb.red, 65);
    EXPECT_EQ(rgb.green, 130);
    EXPECT_EQ(rgb.blue, 255);
    const Rgb8 white = palette_colour_to_rgb(0xFFFFFFFF);
    EXPECT_EQ(white.red, 255);
    EXPECT_EQ(white.green, 255);
    EXPECT_EQ(white.blue, 255);
}
}  // namespace
