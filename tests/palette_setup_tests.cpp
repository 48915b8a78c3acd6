/*
 * Checks the colours and the two bars that setup_palette() leaves behind. The fixture sets the
 * graphics mode, fills the screen with one known colour and then calls it once, so the tests
 * mostly just read the palette or the pixels. Palette entries are compared as packed 6-bit levels,
 * first at chosen entries and then by recomputing all 256 from a table of ramps.
 */
#include <gtest/gtest.h>

#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr uint8_t BACKGROUND = 200;  // shows which pixels the bars left alone

class PaletteSetup : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        ASSERT_NE(set_video_mode(VIDEO_MODE_GRAPHICS), 0);
        set_color(BACKGROUND);
        fill_rectangle(0, 0, 319, 199);
        setup_palette();
    }
};

// Red is in the lowest byte: levels 51, 15 and 0 pack to 51 + 15 * 256 = 0xF33, the value expected
// of entry 140.
uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

TEST_F(PaletteSetup, SpotValues) {
    const struct {
        int entry;
        uint32_t red, green, blue;
    } spots[] = {
        {0, 0, 0, 0},      {1, 7, 0, 0},     {15, 63, 0, 0},   {16, 0, 63, 0},  {31, 0, 3, 0},
        {96, 63, 63, 63},  {111, 3, 3, 3},   {112, 63, 3, 0},  {127, 3, 63, 0}, {144, 0, 3, 63},
        {191, 3, 0, 63},   {208, 63, 63, 3}, {224, 63, 3, 63}, {239, 3, 63, 3}, {240, 3, 63, 63},
        {250, 43, 23, 23}, {255, 63, 3, 3},
    };
    for (const auto& spot : spots)
        EXPECT_EQ(screen_picture().palette[spot.entry], rgb(spot.red, spot.green, spot.blue))
            << "entry " << spot.entry;
    EXPECT_EQ(screen_picture().palette[140], 0xF33u);
}

// Every entry against the ramp table: per ramp, whether red, green and blue
// are off (0), rising (U, 4l + 3) or falling (D, 63 - 4l); entry 0 is black.
TEST_F(PaletteSetup, EveryEntryHoldsItsRampLevel) {
    const char* ramps[16] = {"U00", "0D0", "00D", "DD0", "0DD", "D0D", "DDD", "DU0",
                             "UD0", "0UD", "0DU", "D0U", "U0D", "DDU", "DUD", "UDD"};
    for (uint32_t ramp = 0; ramp < 16; ++ramp)
        for (uint32_t level = 0; level < 16; ++level) {
            // A rising ramp goes from 3 to 63 and a falling one from 63 to 3, so a moving
            // component never reaches 0. Entry 140 is ramp 8 ("UD0") at level 12: red is 4 * 12 +
            // 3 = 51 and green 63 - 48 = 15.
            const auto value = [&](char function) -> uint32_t {
                return function == 'U' ? 4 * level + 3 : function == 'D' ? 63 - 4 * level : 0;
            };
            const uint32_t entry = 16 * ramp + level;
            // By the ramp rule entry 0 would have red 3, so black needs a case of its own.
            const uint32_t expected = entry == 0 ? 0
                                                 : rgb(value(ramps[ramp][0]), value(ramps[ramp][1]),
                                                       value(ramps[ramp][2]));
            EXPECT_EQ(screen_picture().palette[entry], expected) << "entry " << entry;
        }
}

TEST_F(PaletteSetup, BarsShowEveryEntryAndTouchNothingElse) {
    for (int entry = 0; entry < 256; ++entry) {
        for (int16_t y = 90; y <= 100; ++y)
            ASSERT_EQ(screen_pixel(static_cast<int16_t>(32 + entry), y), entry) << y;
        // The lower bar runs right to left and sits one column further right, covering 33 to 288
        // where the upper one covers 32 to 287.
        for (int16_t y = 101; y <= 111; ++y)
            ASSERT_EQ(screen_pixel(static_cast<int16_t>(288 - entry), y), entry) << y;
    }
    const struct {
        int16_t x, y;
    } untouched[] = {{31, 95},  {288, 95},  {32, 106}, {289, 106}, {31, 90}, {288, 100},
                     {32, 101}, {289, 111}, {100, 89}, {100, 112}, {0, 0},   {319, 199}};
    for (const auto& pixel : untouched)
        EXPECT_EQ(screen_pixel(pixel.x, pixel.y), BACKGROUND) << pixel.x << "," << pixel.y;
    int bar_pixels = 0;
    for (const auto& row : screen_picture().pixels)
        for (uint8_t value : row) bar_pixels += value != BACKGROUND;
    EXPECT_EQ(bar_pixels, 2 * 256 * 11 - 2 * 11);  // entry 200's own columns match the background
}

TEST_F(PaletteSetup, LeavesTheDrawingColourAt255) {
    // The colour was 200 before setup and the corners are inclusive, so this paints one pixel in
    // whatever colour setup_palette() left.
    fill_rectangle(0, 0, 0, 0);
    EXPECT_EQ(screen_pixel(0, 0), 255);
}

}  // namespace
