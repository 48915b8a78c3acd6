/*
 * Starts graphics on the headless machine and checks the screen size, the palette, the banner's
 * pixels and the case of no display. The fixture resets the shared machine, then each test calls
 * start_graphics itself and reads the resulting picture. BANNER holds the expected texts;
 * banner_character looks up one cell in it, and the font's glyph for that character gives the
 * pixels to expect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "display/text_font.h"
#include "platform/headless/headless_platform.h"

namespace {

class GraphicsStartup : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
};

struct BannerLine {
    int cell_row, cell_column;  // where the text starts, counted from 1
    const char* text;
};

constexpr BannerLine BANNER[] = {
    {1, 1, "Type three question marks to exit."},
    {2, 1, "Enter \"VORTA help\" for instructions."},
    {5, 1, "Mapping palette..."},
    {5, 20, "...ready."},
    {7, 10, "Press any key!"},
};

// The character the banner puts in a cell, or '\0' for an empty cell.
char banner_character(int cell_row, int cell_column) {
    for (const BannerLine& line : BANNER) {
        // Position within the line's text, from 0. In row 5, column 22 lies past the 18 characters
        // of the first text but is offset 2 of the one starting at column 20, so the search goes
        // on to find a dot.
        const int offset = cell_column - line.cell_column;
        if (line.cell_row == cell_row && offset >= 0 &&
            offset < static_cast<int>(std::strlen(line.text)))
            return line.text[offset];
    }
    return '\0';
}

TEST_F(GraphicsStartup, FillsTheScreenInfoAndLeavesTheRampsInPlace) {
    // Values start_graphics must overwrite; a field left alone would show as -1.
    ScreenInfo screen{-1, -1};
    ASSERT_TRUE(start_graphics(screen));
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 200);
    EXPECT_TRUE(headless_screen_is_open());
    EXPECT_EQ(screen_picture().palette[15], 0x00003Fu);  // the banner's entry is bright red
    EXPECT_EQ(screen_picture().palette[0], 0u);
    // Column 109 must hold entry 77, which pins the bars' left offset of 32.
    EXPECT_EQ(screen_pixel(32 + 77, 95), 77);  // the bars are there
}

// Every cell of the top seven rows holds exactly its banner character, in
// entry 15, and nothing else: texts, positions and the empty rows 3, 4 and 6.
TEST_F(GraphicsStartup, WritesTheBannerCellByCell) {
    ScreenInfo screen{};
    ASSERT_TRUE(start_graphics(screen));
    for (int cell_row = 1; cell_row <= 7; ++cell_row)
        for (int cell_column = 1; cell_column <= TEXT_COLUMNS; ++cell_column) {
            const char character = banner_character(cell_row, cell_column);
            // An empty cell is compared with the glyph of a space. The cast keeps a character code
            // from turning negative where char is signed.
            const uint8_t* glyph =
                glyph_rows(static_cast<unsigned char>(character ? character : ' '));
            for (int y = 0; y < GLYPH_SIZE_PX; ++y)
                for (int x = 0; x < GLYPH_SIZE_PX; ++x) {
                    // Cells count from 1 and are 8 pixels wide: row 7, column 10 begins at pixel
                    // (72, 48).
                    const int16_t px = static_cast<int16_t>(8 * (cell_column - 1) + x);
                    const int16_t py = static_cast<int16_t>(8 * (cell_row - 1) + y);
                    // The highest bit of a glyph row is its leftmost pixel, so x = 0 reads bit 7.
                    const uint8_t expected = (glyph[y] >> (7 - x)) & 1 ? 15 : 0;
                    // An assertion rather than an expectation, so one shifted text stops the test
                    // at its first wrong pixel instead of reporting thousands.
                    ASSERT_EQ(screen_pixel(px, py), expected)
                        << "cell (" << cell_row << ", " << cell_column << ") '" << character
                        << "' pixel (" << px << ", " << py << ")";
                }
        }
    // Between the banner and the bars the screen is empty.
    for (int16_t y = 56; y < 90; ++y)
        for (int16_t x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(screen_pixel(x, y), 0) << x << "," << y;
}

TEST_F(GraphicsStartup, FirstLitPixelOfEachLineFallsInItsStartingCell) {
    ScreenInfo screen{};
    ASSERT_TRUE(start_graphics(screen));
    // Rows 1, 2, 5 and 7 of the banner in pixels; the last starts in column 10, hence 72.
    const struct { int16_t top_y, cell_left_x; } starts[] = {{0, 0}, {8, 0}, {32, 0}, {48, 72}};
    for (const auto& start : starts) {
        int16_t first_x = -1;
        // Scans column by column from the left, so the first hit is the line's leftmost lit pixel.
        // An empty line leaves -1, which fails the lower bound.
        for (int16_t x = 0; x < SCREEN_WIDTH && first_x < 0; ++x)
            for (int16_t y = start.top_y; y < start.top_y + 8; ++y)
                if (screen_pixel(x, y) != 0) first_x = x;
        EXPECT_GE(first_x, start.cell_left_x) << start.top_y;
        EXPECT_LT(first_x, start.cell_left_x + 8) << start.top_y;
    }
    // "...ready." starts in column 20, after the empty column 19 of row 5.
    for (int16_t x = 144; x < 152; ++x)
        for (int16_t y = 32; y < 40; ++y) EXPECT_EQ(screen_pixel(x, y), 0) << x << "," << y;
    EXPECT_NE(screen_pixel(152 + 3, 32 + 6), 0);  // the first dot
}

TEST_F(GraphicsStartup, WithoutADisplayNothingIsDoneAtAll) {
    // Taken after the fixture's reset and before the attempt, so the comparison at the end covers
    // pixels, palette and counters alike.
    const IndexedPicture before = screen_picture();
    headless_set_display_available(false);
    // Two different values, so that a swap of the fields would show as well as a write.
    ScreenInfo screen{-7, -9};
    EXPECT_FALSE(start_graphics(screen));
    EXPECT_EQ(screen.width, -7);
    EXPECT_EQ(screen.height, -9);
    EXPECT_FALSE(headless_screen_is_open());
    EXPECT_EQ(headless_screen_opens(), 0);
    EXPECT_EQ(std::memcmp(&before, &screen_picture(), sizeof before), 0);
    EXPECT_EQ(headless_output(), "");
}

}  // namespace
