/*
 * Drives the display services on the headless platform and reads the results back from
 * screen_picture(), the picture that drawing, palette and text calls share. The fixture opens a
 * fresh graphics screen with INK as the drawing colour before each test. State carries over from
 * call to call, so order matters inside a test: picture copies and change counts are taken just
 * before the call they are to judge.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "display/text_font.h"
#include "display_test_support.h"

namespace {
TEST_F(DisplayServices, ModeNineteenStartsEmptyWithTheDefaultPalette) {
    VideoConfig config{};
    get_video_config(config);
    EXPECT_EQ(config.pixels_across, 320);
    EXPECT_EQ(config.pixels_down, 200);
    EXPECT_TRUE(headless_screen_is_open());
    EXPECT_EQ(headless_picture(), &screen_picture());
    EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);

    // Blue is the highest byte and red the lowest, at levels from 0 to 0x3F: entry 1 is pure blue
    // at level 42, and entry 6, 0x00152A, is red 42 with green 21.
    const struct {
        int entry;
        uint32_t colour;  // 0x00BBGGRR
    } spots[] = {
        {0, 0x000000},   {1, 0x2A0000},   {6, 0x00152A},   {7, 0x2A2A2A},   {15, 0x3F3F3F},
        {16, 0x000000},  {23, 0x181818},  {31, 0x3F3F3F},  {32, 0x3F0000},  {36, 0x3F003F},
        {40, 0x00003F},  {44, 0x003F3F},  {48, 0x003F00},  {57, 0x3F1F27},  {104, 0x1C0000},
        {130, 0x1C0E15}, {176, 0x100000}, {247, 0x100C0B}, {248, 0x000000}, {255, 0x000000},
    };
    for (const auto& spot : spots)
        EXPECT_EQ(screen_picture().palette[spot.entry], spot.colour) << "entry " << spot.entry;
}

TEST_F(DisplayServices, ModeSwitchResetsColoursAndPositions) {
    // The colour, both positions, entry 0 and the pixels are moved off their defaults first;
    // otherwise a switch that left one of them alone would go unnoticed.
    set_color(9);
    move_to(100, 100);
    set_text_position(10, 10);
    remap_palette_entry(0, 0x3F);
    fill_rectangle(0, 0, 319, 199);

    ASSERT_NE(set_video_mode(VIDEO_MODE_GRAPHICS), 0);
    EXPECT_EQ(screen_picture().palette[0], 0u);
    EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    line_to(0, 0);  // from the reset position (0, 0): one pixel in colour 15
    EXPECT_TRUE(screen_is({0, 0, 0, 0}, 15));
    output_text("_");  // the underscore fills the bottom row of cell (1, 1)
    EXPECT_EQ(screen_pixel(7, 7), 15);
}

TEST_F(DisplayServices, FailedModeSwitchChangesNothing) {
    fill_rectangle(10, 10, 20, 20);
    remap_palette_entry(3, 0x010203);
    // The copy takes in pixels, palette and change_count, so the memcmp below also demands that a
    // refused switch does not count as a change.
    const IndexedPicture before = screen_picture();
    headless_set_display_available(false);
    EXPECT_EQ(set_video_mode(VIDEO_MODE_GRAPHICS), 0);
    EXPECT_EQ(set_video_mode(13), 0);  // a mode the program does not have
    EXPECT_EQ(std::memcmp(&before, &screen_picture(), sizeof before), 0);
    line_to(0, 0);  // the drawing colour and position survived too
    EXPECT_EQ(screen_pixel(0, 0), INK);
}

TEST_F(DisplayServices, DefaultModeClosesTheScreen) {
    EXPECT_NE(set_video_mode(VIDEO_MODE_DEFAULT), 0);
    EXPECT_FALSE(headless_screen_is_open());
}

TEST_F(DisplayServices, RectanglesAreClippedForAnyCorners) {
    const struct {
        int16_t x1, y1, x2, y2;
        Rect expected;  // left > right when nothing is drawn
    } cases[] = {
        {10, 20, 30, 40, {10, 20, 30, 40}},
        {30, 40, 10, 20, {10, 20, 30, 40}},  // corners in the other order
        {30, 20, 10, 40, {10, 20, 30, 40}},
        {5, 5, 5, 5, {5, 5, 5, 5}},
        {7, 0, 7, 199, {7, 0, 7, 199}},
        {319, 199, 319, 199, {319, 199, 319, 199}},
        {-10, -10, 3, 4, {0, 0, 3, 4}},
        {300, 190, 400, 250, {300, 190, 319, 199}},
        {-32768, -32768, 32767, 32767, {0, 0, 319, 199}},
        {32767, 32767, -32768, -32768, {0, 0, 319, 199}},
        {-32768, 50, -1, 60, {1, 0, 0, -1}},
        {320, 50, 32767, 60, {1, 0, 0, -1}},
        {0, -32768, 319, -1, {1, 0, 0, -1}},
        {0, 200, 319, 32767, {1, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        clear_screen(CLEAR_WHOLE_SCREEN);
        // Read after the clearing, which may itself count as a change, so that a difference can
        // only come from the fill.
        const uint32_t changes = screen_picture().change_count;
        fill_rectangle(c.x1, c.y1, c.x2, c.y2);
        // With left > right no pixel can lie inside, so screen_is then demands an empty screen:
        // for {1, 0, 0, -1} no x is both at least 1 and at most 0.
        EXPECT_TRUE(screen_is(c.expected, INK));
        if (c.expected.left <= c.expected.right) {
            EXPECT_NE(screen_picture().change_count, changes);
        }
    }
}

TEST_F(DisplayServices, RemappingAnEntryRecoloursItsPixelsOnScreen) {
    fill_rectangle(0, 0, 9, 9);
    const uint32_t changes = screen_picture().change_count;
    remap_palette_entry(INK, 0x3F2010);
    EXPECT_EQ(screen_picture().palette[INK], 0x3F2010u);
    EXPECT_EQ(screen_pixel(9, 9), INK);                 // the pixels still hold the entry...
    EXPECT_NE(screen_picture().change_count, changes);  // ...and the picture is shown again
    const int shown = headless_pictures_shown();
    headless_push_key('x');
    read_key();
    EXPECT_EQ(headless_pictures_shown(), shown + 1);
}

TEST_F(DisplayServices, RemapRefusesEntriesAndLevelsOutOfRange) {
    // The refused colours go just past one six-bit level: 0x40 in red, 0x4000 in green, 0x400000
    // in blue, while 0x01000000 lies above all three. The indexes sit just outside 0 to 255 and at
    // the ends of int16_t.
    const struct {
        int16_t index;
        uint32_t colour;
    } refused[] = {{-1, 0},     {256, 0},      {-32768, 0},     {32767, 0},     {1, 0x40},
                   {1, 0x4000}, {1, 0x400000}, {1, 0x01000000}, {1, 0xFFFFFFFF}};
    const IndexedPicture before = screen_picture();
    for (const auto& r : refused) remap_palette_entry(r.index, r.colour);
    EXPECT_EQ(std::memcmp(&before, &screen_picture(), sizeof before), 0);
    remap_palette_entry(255, 0x3F3F3F);  // the largest of everything is fine
    EXPECT_EQ(screen_picture().palette[255], 0x3F3F3Fu);
}

// Where the lit pixels of the screen lie: their bounding box.
Rect lit_bounds() {
    // The box starts inside out so that the first lit pixel sets all four sides. With nothing lit
    // it stays that way, left beyond right.
    Rect bounds{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y)
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x)
            if (screen_picture().pixels[y][x] != 0) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x);
                bounds.bottom = std::max(bounds.bottom, y);
            }
    return bounds;
}

TEST_F(DisplayServices, TextPositionsAreClampedToTheGrid) {
    // Row and column are clamped separately, to 1..25 and 1..40: (-3, 100) becomes cell (1, 40).
    const struct {
        int16_t row, column;
        int32_t cell_row, cell_column;
    } cases[] = {
        {1, 1, 1, 1},     {0, 0, 1, 1},     {-32768, -32768, 1, 1}, {2, 0, 2, 1},
        {5, 20, 5, 20},   {25, 40, 25, 40}, {26, 41, 25, 40},       {32767, 32767, 25, 40},
        {-3, 100, 1, 40}, {100, -3, 25, 1}, {13, 7, 13, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
        clear_screen(CLEAR_WHOLE_SCREEN);
        set_text_position(c.row, c.column);
        output_text("H");  // lights the cell's top left and bottom right of its 7 x 7
        const Rect bounds = lit_bounds();
        // Cells are 8 pixels square and counted from 1: cell (5, 20) starts at x = 8 * 19 = 152
        // and y = 8 * 4 = 32, and its H reaches to 158 and 38.
        EXPECT_EQ(bounds.left, 8 * (c.cell_column - 1));
        EXPECT_EQ(bounds.top, 8 * (c.cell_row - 1));
        EXPECT_EQ(bounds.right, bounds.left + 6);
        EXPECT_EQ(bounds.bottom, bounds.top + 6);
    }
}

TEST_F(DisplayServices, TextIsDrawnInTheTextColourOverWhatIsThere) {
    set_color(9);
    fill_rectangle(0, 0, 15, 7);
    output_text("I");  // the drawing colour is not the text colour
    const uint8_t* glyph = glyph_rows('I');
    // Bit 7 of a glyph row is its leftmost pixel, hence the shift by 7 - x. Set bits must show 15;
    // clear bits must leave the rectangle's 9, as text paints no background.
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 0; x < 8; ++x)
            EXPECT_EQ(screen_pixel(x, y), (glyph[y] >> (7 - x)) & 1 ? 15 : 9) << x << "," << y;
    output_text("I");  // the next cell
    EXPECT_EQ(screen_pixel(8 + 3, 0), 15);
}

TEST_F(DisplayServices, TextWrapsAtTheRowEndAndStopsAtTheLastCell) {
    set_text_position(1, 40);
    output_text("HH");
    EXPECT_EQ(screen_pixel(312, 0), 15);  // cell (1, 40)
    EXPECT_EQ(screen_pixel(0, 8), 15);    // cell (2, 1)
    clear_screen(CLEAR_WHOLE_SCREEN);
    set_text_position(25, 39);
    output_text("HHHHHHHH");  // two cells left; the rest is dropped
    // The letters fill cells (25, 39) and (25, 40), from x = 8 * 38 = 304 to 312 + 6 = 318. The
    // top at 192 also shows that nothing scrolled up or wrapped round to row 1.
    const Rect bounds = lit_bounds();
    EXPECT_EQ(bounds.left, 304);
    EXPECT_EQ(bounds.top, 192);
    EXPECT_EQ(bounds.right, 318);
    EXPECT_EQ(bounds.bottom, 198);
    output_text("H");  // still past the end
    EXPECT_EQ(lit_bounds().left, 304);
    EXPECT_EQ(lit_bounds().top, 192);
}

TEST_F(DisplayServices, ClearScreenKeepsColoursPaletteAndGraphicsPosition) {
    // The mask keeps the levels within 0x3F, giving 0x123416. Unmasked, the 0x56 would be refused
    // and the entry would keep its default, so the test would prove nothing.
    remap_palette_entry(INK, 0x123456 & 0x3F3F3F);
    const uint32_t ink_colour = screen_picture().palette[INK];
    fill_rectangle(0, 0, 319, 199);
    move_to(30, 40);
    set_text_position(12, 12);
    clear_screen(CLEAR_WHOLE_SCREEN);
    EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_EQ(screen_picture().palette[INK], ink_colour);
    line_to(30, 40);  // a single pixel at the kept position, in the kept colour
    EXPECT_TRUE(screen_is({30, 40, 30, 40}, INK));
    output_text("H");  // back in cell (1, 1)
    EXPECT_EQ(screen_pixel(0, 0), 15);
}
}  // namespace
