/*
 * Compares drawn lines, pixel by pixel, with a slow reference that walks the complete line and
 * discards what lies off the screen. Clipping therefore may not shift the pixels that remain, even
 * for lines that start tens of thousands of pixels away. A second test follows the current
 * position, which line_to advances and the filled shapes leave alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "display_test_support.h"

namespace {
// The whole line, unclipped, stepped one pixel at a time: at step i of the
// longer axis the shorter one has moved i * minor / major, rounded to the
// nearest pixel with halves going on.
std::vector<std::pair<int32_t, int32_t>> reference_line(int32_t x0, int32_t y0, int32_t x1,
                                                        int32_t y1) {
    // Worked in 32 bits because the distance from -32768 to 32767 is 65535, more than int16_t
    // holds.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    std::vector<std::pair<int32_t, int32_t>> points;
    // Starting at half of the threshold 2 * major gives the rounding. From (5, 100) to (300, 107)
    // major is 295 and each step adds 14, so 590 is reached after 22 steps and (27, 101) is the
    // first pixel on the next row.
    int64_t error = major;  // twice the distance past the last pixel boundary, plus major
    int32_t moved = 0;
    for (int64_t i = 0; i <= major; ++i) {
        const int32_t along = static_cast<int32_t>(i);
        // Stored before the step is taken, so a line of length zero gives its one point and the
        // increment after it has no effect.
        points.emplace_back(x_major ? x0 + sx * along : x0 + sx * moved,
                            x_major ? y0 + sy * moved : y0 + sy * along);
        error += 2 * minor;
        if (error >= 2 * major) {
            ++moved;
            error -= 2 * major;
        }
    }
    return points;
}

TEST_F(DisplayServices, LinesDrawExactlyTheVisiblePixelsOfTheWholeLine) {
    // Some of these lines must show nothing. From (-1000, 199) to (1000, 200) the move to row 200
    // falls exactly halfway, at x = 0, and since halves go on, the columns from 0 lie below the
    // screen.
    const struct {
        int16_t x0, y0, x1, y1;
    } cases[] = {
        {10, 10, 10, 10},
        {0, 0, 319, 199},
        {319, 199, 0, 0},
        {5, 100, 300, 107},
        {50, 3, 58, 190},
        {319, 0, 0, 199},
        {-32768, -32768, 32767, 32767},
        {32767, 32767, -32768, -32768},
        {32767, -32768, -32768, 32767},
        {-32768, 5, 32767, 5},
        {7, -32768, 7, 32767},
        {-32768, -32000, 32767, 32000},
        {-300, -1, 400, 250},
        {-32768, 0, -32768, 199},
        {-100, -100, -1, 300},
        {320, 0, 500, 199},
        {-32768, 32767, 32767, 32766},
        {-50, 210, 400, 198},
        {160, 100, 32767, -32768},
        {-1000, 199, 1000, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        clear_screen(CLEAR_WHOLE_SCREEN);
        move_to(c.x0, c.y0);
        line_to(c.x1, c.y1);
        static uint8_t expected[SCREEN_HEIGHT][SCREEN_WIDTH];
        std::memset(expected, 0, sizeof expected);
        for (auto [x, y] : reference_line(c.x0, c.y0, c.x1, c.y1))
            if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) expected[y][x] = INK;
        EXPECT_EQ(std::memcmp(expected, screen_picture().pixels, sizeof expected), 0);
    }
}

TEST_F(DisplayServices, LineToMovesTheCurrentPositionButShapesDoNot) {
    move_to(10, 10);
    line_to(20, 10);
    fill_rectangle(100, 100, 110, 110);
    fill_ellipse(150, 150, 170, 170);
    line_to(20, 20);  // goes on from (20, 10)
    for (int16_t y = 10; y <= 20; ++y) EXPECT_EQ(screen_pixel(20, y), INK) << y;
    EXPECT_EQ(screen_pixel(10, 11), 0);
}
}  // namespace
