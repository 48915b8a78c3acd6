/*
 * Checks the arithmetic between an output's mode, its logical size and the pixels of a window on
 * it. guess_output_scale goes from the two sizes to a fraction, and window_pixels goes from a
 * logical size and such a fraction to the buffer to draw and the screen to place the picture on.
 * Both are run over tables whose rows include fractional scales and sizes that are still unknown.
 */
#include <gtest/gtest.h>

#include "platform/decisions/output_scale.h"

namespace {
struct GuessCase {
    const char* what;
    int mode_width, mode_height, logical_width, logical_height;
    int numerator, denominator;
};

TEST(OutputScale, TheScaleIsTheSimplestFractionThatGivesTheLogicalSize) {
    // Logical sizes are whole numbers, so the plain quotient is not enough: 2560 / 1.5 is 1706.7,
    // and both 1706 and 1707 must give 3/2. In the same way 1920 / 1.3 is 1476.9, which arrives as
    // 1476 and must give 13/10. A size of zero yields 1/1, so no division by it may take place.
    const GuessCase cases[] = {
        {"unscaled", 1920, 1080, 1920, 1080, 1, 1},
        {"150 %, exact", 1920, 1080, 1280, 720, 3, 2},
        {"150 %, sway drops the fraction of 1706.7", 2560, 1440, 1706, 960, 3, 2},
        {"150 %, a compositor that rounds it up", 2560, 1440, 1707, 960, 3, 2},
        {"125 %", 1920, 1080, 1536, 864, 5, 4},
        {"125 % of 1280 x 1024 (819.2 tall)", 1280, 1024, 1024, 819, 5, 4},
        {"175 % (1097.1 x 617.1)", 1920, 1080, 1097, 617, 7, 4},
        {"130 %", 1920, 1080, 1476, 830, 13, 10},
        {"200 %", 3840, 2160, 1920, 1080, 2, 1},
        {"300 %", 3840, 2160, 1280, 720, 3, 1},
        {"a mode smaller than its logical size", 1280, 720, 1920, 1080, 2, 3},
        {"sizes that disagree: the width decides", 1920, 1080, 1280, 1080, 3, 2},
        {"no mode known", 0, 0, 1280, 720, 1, 1},
        {"no logical size known", 1920, 1080, 0, 0, 1, 1},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScaleFraction scale =
            guess_output_scale(c.mode_width, c.mode_height, c.logical_width, c.logical_height);
        EXPECT_EQ(scale.numerator, c.numerator);
        EXPECT_EQ(scale.denominator, c.denominator);
    }
}

struct PixelsCase {
    const char* what;
    int logical_width, logical_height;
    ScaleFraction scale;
    int mode_width, mode_height;
    WindowPixels expected;
};

TEST(OutputScale, AWindowCoversWhatTheCompositorDrawsItOnAndThePictureKeepsToTheOutput) {
    // The expected pairs are the logical size, the buffer and the screen. The buffer is logical
    // size times scale, rounded to nearest: 1706 * 3 / 2 is 2559, while 1707 * 3 / 2 is 2560.5 and
    // becomes 2561. In both rows the screen stays at the mode's 2560, so the picture does not
    // shift by that column. With no mode, or a window well short of it, the screen equals the
    // buffer. 180/120 shows that the fraction need not be reduced.
    const PixelsCase cases[] = {
        {"unscaled", 1280, 1024, UNSCALED, 1280, 1024, {1280, 1024, 1280, 1024, 1280, 1024}},
        {"150 % exact", 1280, 720, {3, 2}, 1920, 1080, {1280, 720, 1920, 1080, 1920, 1080}},
        {"150 % of 2560 x 1440: a column short of the output, placed for the whole of it",
         1706,
         960,
         {3, 2},
         2560,
         1440,
         {1706, 960, 2559, 1440, 2560, 1440}},
        {"a column past it", 1707, 960, {3, 2}, 2560, 1440, {1707, 960, 2561, 1440, 2560, 1440}},
        {"175 %: 1919.75 x 1079.75 round to the output",
         1097,
         617,
         {7, 4},
         1920,
         1080,
         {1097, 617, 1920, 1080, 1920, 1080}},
        {"the fractional-scale protocol's 120ths",
         1280,
         720,
         {180, 120},
         1920,
         1080,
         {1280, 720, 1920, 1080, 1920, 1080}},
        {"200 %", 640, 480, {2, 1}, 1280, 960, {640, 480, 1280, 960, 1280, 960}},
        {"a window smaller than its output has a screen of its own",
         800,
         600,
         UNSCALED,
         1920,
         1080,
         {800, 600, 800, 600, 800, 600}},
        {"no mode known", 1024, 768, {2, 1}, 0, 0, {1024, 768, 2048, 1536, 2048, 1536}},
        {"no scale: taken as unscaled",
         1024,
         768,
         {0, 0},
         1024,
         768,
         {1024, 768, 1024, 768, 1024, 768}},
        {"no size yet", 0, 0, {3, 2}, 1920, 1080, {0, 0, 0, 0, 0, 0}},
    };
    for (const PixelsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPixels got =
            window_pixels(c.logical_width, c.logical_height, c.scale, c.mode_width, c.mode_height);
        // Checked field by field first, so that a failure names the field and both numbers, which
        // the comparison of whole structs below cannot do.
        EXPECT_EQ(got.buffer_width, c.expected.buffer_width);
        EXPECT_EQ(got.buffer_height, c.expected.buffer_height);
        EXPECT_EQ(got.screen_width, c.expected.screen_width);
        EXPECT_EQ(got.screen_height, c.expected.screen_height);
        EXPECT_TRUE(got == c.expected);
    }
}
}  // namespace
