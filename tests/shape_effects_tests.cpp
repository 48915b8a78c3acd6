#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/effects.h"
#include "effects_test_support.h"

namespace {

class ShapeEffects : public ::testing::Test {
protected:
    void SetUp() override { start_fresh_run(); }

    static void expect_pixels(std::initializer_list<PixelCase> cases) {
        for (const PixelCase& c : cases)
            EXPECT_EQ(screen_pixel(c.x, c.y), c.colour) << "at (" << c.x << ", " << c.y << ")";
    }
};

// In a fresh run the first six values are 41, 18467, 6334, 26500, 19169 and
// 15724; each example below is the first key of such a run.

TEST_F(ShapeEffects, HorizontalStripesOfTheFirstKey) {
    // s = 2, rising, half width 85, centre (260, 169), ramp 12: stripe i spans
    // rows 155 + 2i to 157 + 2i and columns 175 to 345, clipped at 319.
    effect_horizontal_stripes(SCREEN);
    EXPECT_EQ(random_values_drawn(), 6);
    for (int16_t i = 0; i < 16; ++i) {
        const auto colour = static_cast<uint8_t>(192 + i);
        const auto top = static_cast<int16_t>(155 + 2 * i);
        // The row shared with the next stripe belongs to the next stripe.
        expect_pixels({{175, top, colour}, {260, static_cast<int16_t>(top + 1), colour}});
    }
    expect_pixels({
        // The last stripe shows s + 1 rows; the block spans 16 s + 1 rows.
        {200, 187, 207},
        {200, 188, 0},
        {200, 154, 0},
        // Outside the top left corner.
        {174, 155, 0},
        {175, 154, 0},
        // Painted up to the right edge, and nothing wraps round.
        {319, 155, 192},
        {319, 187, 207},
        {0, 155, 0},
        {25, 155, 0},
    });
    EXPECT_EQ(painted_pixel_count(), (319 - 175 + 1) * 33);
}

TEST_F(ShapeEffects, FallingLevelsRunDownFromTheTopOfTheRamp) {
    // One value later: s = 4, falling, half width 5, centre (289, 124), ramp 6.
    skip_random_values(1);
    effect_horizontal_stripes(SCREEN);
    for (int16_t i = 0; i < 16; ++i) {
        const auto colour = static_cast<uint8_t>(96 + 15 - i);
        const auto top = static_cast<int16_t>(96 + 4 * i);
        expect_pixels({{284, top, colour}, {294, static_cast<int16_t>(top + 3), colour}});
    }
    expect_pixels({{289, 160, 96}, {289, 161, 0}, {283, 100, 0}, {295, 100, 0}});
}

TEST_F(ShapeEffects, VerticalStripesOfTheFirstKey) {
    // s = 2, rising, half height 69, centre y 100 then centre x 289, ramp 12:
    // stripe i spans columns 275 + 2i to 277 + 2i and rows 31 to 169.
    effect_vertical_stripes(SCREEN);
    EXPECT_EQ(random_values_drawn(), 6);
    for (int16_t i = 0; i < 16; ++i) {
        const auto colour = static_cast<uint8_t>(192 + i);
        const auto left = static_cast<int16_t>(275 + 2 * i);
        expect_pixels({{left, 31, colour}, {static_cast<int16_t>(left + 1), 169, colour}});
    }
    expect_pixels({
        {307, 100, 207},
        {308, 100, 0},
        {274, 100, 0},
        {275, 30, 0},
        {275, 170, 0},
    });
    EXPECT_EQ(painted_pixel_count(), 33 * (169 - 31 + 1));
}

TEST_F(ShapeEffects, ConcentricEllipsesOfTheFirstKey) {
    // s = 2, rising, centre (139, 95), ramp 1: ellipse i has radius 32 - 2i, so
    // the pixel 31 - 2i from the centre lies in the ring of ellipse i alone.
    effect_concentric_ellipses(SCREEN);
    EXPECT_EQ(random_values_drawn(), 5);
    for (int16_t i = 0; i < 16; ++i) {
        const auto colour = static_cast<uint8_t>(16 + i);
        const auto d = static_cast<int16_t>(31 - 2 * i);
        expect_pixels({{static_cast<int16_t>(139 + d), 95, colour},
                       {static_cast<int16_t>(139 - d), 95, colour},
                       {139, static_cast<int16_t>(95 + d), colour},
                       {139, static_cast<int16_t>(95 - d), colour}});
    }
    expect_pixels({
        // The smallest ellipse, box (141, 97)-(137, 93).
        {139, 95, 31},
        // Past the largest, box (171, 127)-(107, 63), and the corners of its box.
        {172, 95, 0},
        {106, 95, 0},
        {139, 128, 0},
        {139, 62, 0},
        {171, 127, 0},
        {107, 63, 0},
    });
}

TEST_F(ShapeEffects, RandomRectangleOfTheFirstKey) {
    // Corners (41, 67) and (254, 100), colour 217.
    effect_random_rectangle(SCREEN);
    EXPECT_EQ(random_values_drawn(), 5);
    expect_pixels({
        {41, 67, 217},
        {254, 67, 217},
        {41, 100, 217},
        {254, 100, 217},
        {40, 67, 0},
        {41, 66, 0},
        {255, 100, 0},
        {254, 101, 0},
    });
    EXPECT_EQ(painted_pixel_count(), (254 - 41 + 1) * (100 - 67 + 1));
}

TEST_F(ShapeEffects, RandomEllipseOfTheFirstKey) {
    // Inscribed in the same box, in the same colour.
    effect_random_ellipse(SCREEN);
    EXPECT_EQ(random_values_drawn(), 5);
    expect_pixels({
        {147, 83, 217},
        {50, 83, 217},
        {245, 83, 217},
        {147, 70, 217},
        {147, 97, 217},
        {41, 67, 0},
        {254, 100, 0},
        {41, 100, 0},
        {254, 67, 0},
        {39, 83, 0},
        {256, 83, 0},
        {147, 65, 0},
        {147, 102, 0},
    });
    for (int16_t y = 0; y < SCREEN.height; ++y) {
        for (int16_t x = 0; x < SCREEN.width; ++x) {
            if (x < 41 || x > 254 || y < 67 || y > 100) {
                ASSERT_EQ(screen_pixel(x, y), 0) << "outside the box at (" << x << ", " << y << ")";
            }
        }
    }
}

// The number of values to skip in a fresh run before the random shapes get
// x1 == x2 (or y1 == y2 when `equal_y`).
int skip_for_equal_corners(bool equal_y) {
    for (int skipped = 0;; ++skipped) {
        restart_random();
        skip_random_values(skipped);
        const int x1 = next_random() % SCREEN.width;
        const int y1 = next_random() % SCREEN.height;
        const int x2 = next_random() % SCREEN.width;
        const int y2 = next_random() % SCREEN.height;
        if (equal_y ? (y1 == y2 && x1 != x2) : (x1 == x2 && y1 != y2)) return skipped;
    }
}

TEST_F(ShapeEffects, EqualCornersGiveALineOrNoEllipse) {
    for (bool equal_y : {false, true}) {
        const int skipped = skip_for_equal_corners(equal_y);
        restart_random();
        skip_random_values(skipped);
        const int x1 = next_random() % SCREEN.width;
        const int y1 = next_random() % SCREEN.height;
        const int x2 = next_random() % SCREEN.width;
        const int y2 = next_random() % SCREEN.height;

        start_fresh_run();
        skip_random_values(skipped);
        effect_random_ellipse(SCREEN);
        EXPECT_EQ(painted_pixel_count(), 0) << "equal_y " << equal_y;
        EXPECT_EQ(random_values_drawn(), skipped + 5);

        start_fresh_run();
        skip_random_values(skipped);
        effect_random_rectangle(SCREEN);
        // A line one pixel wide (or high) from one corner to the other.
        EXPECT_EQ(painted_pixel_count(), std::abs(x2 - x1) + std::abs(y2 - y1) + 1);
        EXPECT_NE(screen_pixel(static_cast<int16_t>(x1), static_cast<int16_t>(y1)), 0);
        EXPECT_NE(screen_pixel(static_cast<int16_t>(x2), static_cast<int16_t>(y2)), 0);
    }
}

TEST_F(ShapeEffects, BlankFillsTheWholeScreenWithEntryZero) {
    set_color(9);
    fill_rectangle(0, 0, 319, 199);
    effect_blank(SCREEN);
    EXPECT_EQ(painted_pixel_count(), 0);
    EXPECT_EQ(random_values_drawn(), 0);
}

}  // namespace
