#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display_services.h"
#include "display/text_font.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr uint8_t INK = 5;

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
::testing::AssertionResult screen_is(Rect rect, uint8_t inside, uint8_t outside = 0) {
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

int count_pixels(uint8_t colour) {
    int count = 0;
    for (const auto& row : screen_picture().pixels)
        for (uint8_t pixel : row) count += pixel == colour;
    return count;
}

TEST_F(DisplayServices, ModeNineteenStartsEmptyWithTheDefaultPalette) {
    VideoConfig config{};
    get_video_config(config);
    EXPECT_EQ(config.pixels_across, 320);
    EXPECT_EQ(config.pixels_down, 200);
    EXPECT_TRUE(headless_screen_is_open());
    EXPECT_EQ(headless_picture(), &screen_picture());
    EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);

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
        const uint32_t changes = screen_picture().change_count;
        fill_rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(screen_is(c.expected, INK));
        if (c.expected.left <= c.expected.right) {
            EXPECT_NE(screen_picture().change_count, changes);
        }
    }
}

// The whole line, unclipped, stepped one pixel at a time: at step i of the
// longer axis the shorter one has moved i * minor / major, rounded to the
// nearest pixel with halves going on.
std::vector<std::pair<int32_t, int32_t>> reference_line(int32_t x0, int32_t y0, int32_t x1,
                                                        int32_t y1) {
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    std::vector<std::pair<int32_t, int32_t>> points;
    int64_t error = major;  // twice the distance past the last pixel boundary, plus major
    int32_t moved = 0;
    for (int64_t i = 0; i <= major; ++i) {
        const int32_t along = static_cast<int32_t>(i);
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
