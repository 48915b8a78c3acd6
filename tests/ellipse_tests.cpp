#include <gtest/gtest.h>

#include "display_test_support.h"

namespace {
// The filled pixels of an ellipse inscribed in `box`, on an otherwise empty
// screen: inside the box, one run per row, symmetric about both axes where
// the screen shows both halves.
void expect_solid_ellipse(Rect box) {
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        int32_t first = -1, last = -1, count = 0;
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            if (screen_picture().pixels[y][x] == 0) continue;
            ASSERT_EQ(screen_picture().pixels[y][x], INK);
            ASSERT_TRUE(x >= box.left && x <= box.right && y >= box.top && y <= box.bottom)
                << "(" << x << ", " << y << ") outside the box";
            if (first < 0) first = x;
            last = x;
            ++count;
        }
        if (count == 0) continue;
        ASSERT_EQ(count, last - first + 1) << "row " << y << " has a gap";
        if (first > 0 && last < SCREEN_WIDTH - 1) {  // the whole row is on screen
            ASSERT_EQ(first + last, box.left + box.right) << "row " << y << " is lopsided";
        }
        const int32_t mirror_y = box.top + box.bottom - y;
        if (mirror_y >= 0 && mirror_y < SCREEN_HEIGHT) {
            ASSERT_EQ(screen_picture().pixels[mirror_y][first], INK) << "row " << y;
        }
    }
}

TEST_F(DisplayServices, EllipsesFillTheirBoxWithoutLeaking) {
    const Rect boxes[] = {
        {100, 50, 200, 150}, {10, 10, 11, 11}, {10, 10, 12, 13},   {0, 0, 319, 199},
        {40, 20, 41, 180},   {5, 90, 300, 91}, {150, 0, 170, 199}, {3, 3, 10, 40},
    };
    for (const Rect& box : boxes) {
        SCOPED_TRACE(::testing::Message()
                     << box.left << "," << box.top << " " << box.right << "," << box.bottom);
        clear_screen(CLEAR_WHOLE_SCREEN);
        fill_ellipse(static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom),
                     static_cast<int16_t>(box.left), static_cast<int16_t>(box.top));
        expect_solid_ellipse(box);
        // It reaches the middle of every side of its box.
        const int32_t mid_x = (box.left + box.right) / 2, mid_y = (box.top + box.bottom) / 2;
        EXPECT_EQ(screen_picture().pixels[mid_y][box.left], INK);
        EXPECT_EQ(screen_picture().pixels[mid_y][box.right], INK);
        EXPECT_EQ(screen_picture().pixels[box.top][mid_x], INK);
        EXPECT_EQ(screen_picture().pixels[box.bottom][mid_x], INK);
    }
    clear_screen(CLEAR_WHOLE_SCREEN);
    fill_ellipse(100, 50, 200, 150);
    EXPECT_EQ(screen_pixel(100, 50), 0);  // the corners of the box stay out
    EXPECT_EQ(screen_pixel(200, 150), 0);
}

TEST_F(DisplayServices, EllipsesReachingPastTheScreenFillWhatIsVisible) {
    const struct {
        int16_t x1, y1, x2, y2;
        int expected_pixels;  // -1: some, but not the whole screen
    } cases[] = {
        {-32768, -32768, 32767, 32767, SCREEN_WIDTH * SCREEN_HEIGHT},  // the centre is off screen
        {-32768, -32768, -1, -1, 0},
        {320, 0, 32767, 199, 0},
        {-32768, 300, 32767, 32767, 0},
        {-2000, -300, 100, 300, -1},  // centre far off to the left
        {100, -5000, 400, 100, -1},   // centre far above
        {-400, -400, 400, 400, SCREEN_WIDTH * SCREEN_HEIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        clear_screen(CLEAR_WHOLE_SCREEN);
        fill_ellipse(c.x1, c.y1, c.x2, c.y2);
        if (c.expected_pixels >= 0) {
            EXPECT_EQ(count_pixels(INK), c.expected_pixels);
            continue;
        }
        const int filled = count_pixels(INK);
        EXPECT_GT(filled, 1000);
        EXPECT_LT(filled, SCREEN_WIDTH * SCREEN_HEIGHT);
        expect_solid_ellipse({c.x1, c.y1, c.x2, c.y2});
    }
    // Centred far off to the left, the ellipse's middle row is row 0, where it
    // ends at x = 100; further down it curves back off the screen.
    clear_screen(CLEAR_WHOLE_SCREEN);
    fill_ellipse(-2000, -300, 100, 300);
    EXPECT_EQ(screen_pixel(100, 0), INK);
    EXPECT_EQ(screen_pixel(101, 0), 0);
    EXPECT_EQ(screen_pixel(0, 100), INK);
    EXPECT_EQ(screen_pixel(0, 199), 0);
}

TEST_F(DisplayServices, EllipseOfZeroWidthOrHeightDrawsNothing) {
    const struct {
        int16_t x1, y1, x2, y2;
    } cases[] = {{50, 50, 50, 90}, {50, 50, 90, 50}, {50, 50, 50, 50}, {-32768, 7, 32767, 7}};
    for (const auto& c : cases) {
        const uint32_t changes = screen_picture().change_count;
        fill_ellipse(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);
        EXPECT_EQ(screen_picture().change_count, changes);
    }
}

TEST_F(DisplayServices, EllipseFillStopsAtTheDrawingColourOnly) {
    set_color(3);
    fill_rectangle(120, 90, 130, 110);  // another colour inside: painted over
    set_color(INK);
    fill_rectangle(170, 0, 170, 199);  // a wall in the drawing colour across the right part
    fill_ellipse(100, 50, 200, 150);
    EXPECT_EQ(screen_pixel(125, 100), INK);
    EXPECT_EQ(screen_pixel(169, 100), INK);
    EXPECT_EQ(screen_pixel(180, 100), 0);    // behind the wall, not reached from the centre
    EXPECT_EQ(screen_pixel(200, 100), INK);  // the outline is there all the same
    EXPECT_EQ(screen_pixel(171, 60), 0);
}

TEST_F(DisplayServices, EllipseWithItsCentreAlreadyInTheDrawingColourIsOnlyOutlined) {
    fill_rectangle(150, 100, 150, 100);
    fill_ellipse(100, 50, 200, 150);
    EXPECT_EQ(screen_pixel(100, 100), INK);  // outline
    EXPECT_EQ(screen_pixel(150, 50), INK);
    EXPECT_EQ(screen_pixel(120, 100), 0);  // inside, not filled
    EXPECT_EQ(screen_pixel(150, 101), 0);
    EXPECT_LT(count_pixels(INK), 700);  // a thin ring, not a disc of about 7900 pixels
}
}  // namespace
