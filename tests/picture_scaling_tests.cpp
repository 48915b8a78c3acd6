/*
 * Checks how the 320 x 200 indexed picture is scaled into a window's pixel buffer, whole or only
 * where it changed. The tests draw into a Canvas, a plain byte buffer, and compare it with
 * expected_pixel, a slow reference that works out one pixel at a time. Other tests cover the two
 * rectangles a partial draw depends on: changed_picture_rect finds what differs in picture pixels,
 * and window_rect_of turns such a rectangle into window pixels. A partial draw is right only on a
 * buffer that already holds the earlier picture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/decisions/picture_scaling.h"

namespace {
// A picture whose every pixel differs from its neighbours, with a palette
// whose every entry is a different colour.
std::unique_ptr<IndexedPicture> patterned_picture() {
    auto picture = std::make_unique<IndexedPicture>();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Steps of 7 across and 13 down, modulo 256, so sampling one column or row off gives a
            // different index.
            picture->pixels[y][x] = static_cast<uint8_t>(x * 7 + y * 13);
        }
    }
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
        // Each of the three levels stays within 0 to 63. Entry 200, for example, has 8, 50 and 55.
        // The first level gives i modulo 64 and the second tells the four blocks of 64 apart, so
        // no two entries are alike.
        picture->palette[i] = static_cast<uint32_t>(i % 64 | (i / 4) << 8 | (63 - i % 64) << 16);
    }
    return picture;
}

ColourTable index_colours() {
    ColourTable colours{};
    // The low byte is the index itself, so a pixel read back shows which entry was used, even in a
    // target of one byte per pixel: entry 5 is 0x105 and reads as 0x05.
    for (int i = 0; i < PALETTE_ENTRIES; ++i) colours.entries[i] = 0x100 + i;  // never black
    colours.black = 0x7;
    return colours;
}

// A target with a pitch wider than its rows, filled with a marker value.
struct Canvas {
    // target points into bytes. Moving a Canvas keeps that pointer good, but a copy's target would
    // still point at the first one's bytes.
    std::vector<uint8_t> bytes;
    PixelTarget target;
};
constexpr uint8_t MARKER = 0xAB;
constexpr int SPARE_PITCH_BYTES = 5;

Canvas canvas(int width, int height, int bytes_per_pixel) {
    Canvas c;
    // Widened before multiplying. The 5 spare bytes expose code that takes width times pixel size
    // for the pitch: 641 pixels of 2 bytes give a pitch of 1287, not 1282.
    const std::size_t pitch = static_cast<std::size_t>(width) * bytes_per_pixel + SPARE_PITCH_BYTES;
    c.bytes.assign(pitch * height, MARKER);
    c.target = {c.bytes.data(), pitch, width, height, bytes_per_pixel};
    return c;
}

uint32_t read_pixel(const PixelTarget& t, int x, int y) {
    uint32_t value = 0;
    // Copied bytewise because the odd pitch leaves rows unaligned. On a little-endian machine the
    // bytes fill the low end of value and the rest stays 0. At most 4 bytes per pixel fit.
    std::memcpy(&value, t.pixels + y * t.pitch_bytes + x * t.bytes_per_pixel, t.bytes_per_pixel);
    return value;
}

uint32_t narrowed(uint32_t value, int bytes_per_pixel) {
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. Two bytes
    // give the mask 0xFFFF.
    return bytes_per_pixel == 4 ? value : value & ((1u << (8 * bytes_per_pixel)) - 1);
}

// The picture as the viewport's rules put it, one pixel at a time.
uint32_t expected_pixel(const IndexedPicture& picture, const ColourTable& colours, int width,
                        int height, int x, int y) {
    const ViewportRect v = fit_four_by_three(width, height);
    // An empty viewport fails this test for all pixels, so source_index is never called with a
    // span of 0.
    if (x < v.x || x >= v.x + v.width || y < v.y || y >= v.y + v.height) return colours.black;
    // Offsets are counted from the viewport's corner, not the window's. Placement is taken from
    // the header's own functions, so this checks the drawing against them.
    return colours.entries[picture.pixels[source_index(y - v.y, v.height, SCREEN_HEIGHT)]
                                         [source_index(x - v.x, v.width, SCREEN_WIDTH)]];
}

// The target holds the picture as placed on a screen of `screen_width` x
// `screen_height` (the target's own size when 0), of which it is the upper
// left part.
void expect_whole_picture(const Canvas& c, const IndexedPicture& picture,
                          const ColourTable& colours, int screen_width = 0, int screen_height = 0) {
    const PixelTarget& t = c.target;
    if (screen_width == 0) screen_width = t.width;
    if (screen_height == 0) screen_height = t.height;
    int wrong = 0;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const uint32_t expected =
                narrowed(expected_pixel(picture, colours, screen_width, screen_height, x, y),
                         t.bytes_per_pixel);
            // The count goes up for each wrong pixel, but only the first three are reported, so a
            // badly drawn picture does not flood the log.
            if (read_pixel(t, x, y) != expected && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << read_pixel(t, x, y)
                              << ", not " << expected;
            }
        }
        for (int b = 0; b < SPARE_PITCH_BYTES; ++b) {  // past the row: untouched
            // A write past the row is fatal, but ASSERT only leaves this helper; the calling test
            // goes on.
            ASSERT_EQ(t.pixels[y * t.pitch_bytes + t.width * t.bytes_per_pixel + b], MARKER);
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct SizeCase {
    int width;
    int height;
    int bytes_per_pixel;
};

TEST(PictureScaling, TheWholePictureIsEveryPixelUnderItsCentreWithBlackAround) {
    const SizeCase cases[] = {
        {1024, 768, 4},   // 4:3, no bands
        {1280, 1024, 4},  // bands above and below
        {1920, 1080, 3},  // bands at the sides
        {641, 480, 2},    // odd: uneven bands
        {320, 200, 1},    // smaller than the picture is tall at 4:3
        {1, 1, 4},        // no picture at all, only black
    };
    const auto picture = patterned_picture();
    const ColourTable colours = index_colours();
    for (const SizeCase& s : cases) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.bytes_per_pixel);
        Canvas c = canvas(s.width, s.height, s.bytes_per_pixel);
        const PixelRect drawn =
            draw_scaled_picture(c.target, *picture, colours, WHOLE_PICTURE, true);
        const ViewportRect v = fit_four_by_three(s.width, s.height);
        // For the 1 x 1 window 4:3 leaves a height of 0. The returned rectangle's position means
        // nothing then, and only the black pixel is checked.
        if (v.height > 0) {
            EXPECT_EQ(drawn.x, v.x);
            EXPECT_EQ(drawn.y, v.y);
            EXPECT_EQ(drawn.width, v.width);
            EXPECT_EQ(drawn.height, v.height);
        }
        expect_whole_picture(c, *picture, colours);
    }
    Canvas odd = canvas(8, 6, 5);  // an unknown pixel size is left alone
    // Refused by an empty rectangle, and the whole buffer must still hold the marker.
    EXPECT_EQ(draw_scaled_picture(odd.target, *picture, colours, WHOLE_PICTURE, true).width, 0);
    EXPECT_EQ(odd.bytes, std::vector<uint8_t>(odd.bytes.size(), MARKER));
}

// Which window pixels of a span show picture pixels first..first+count-1.
std::pair<int, int> brute_span(int span, int source, int first, int count) {
    // Tries each window pixel and keeps the first hit and one past the last, returned as start and
    // length. This is enough because source_index does not go backwards, so the hits are
    // contiguous. At 1024 wide a picture pixel is 3.2 window pixels, so it gets 3 or 4 of them.
    int from = -1, to = -1;
    for (int o = 0; o < span; ++o) {
        const int index = source_index(o, span, source);
        if (index >= first && index < first + count) {
            if (from < 0) from = o;
            to = o + 1;
        }
    }
    return from < 0 ? std::pair{0, 0} : std::pair{from, to - from};
}

TEST(PictureScaling, ChangedPicturePixelsMapToExactlyTheWindowPixelsShowingThem) {
    // The larger views repeat picture pixels. The 266 x 200 one shrinks 320 columns to 266, so
    // some columns are shown nowhere and a small change may map to nothing.
    const ViewportRect views[] = {
        {0, 0, 1024, 768}, {240, 0, 1440, 1080}, {480, 0, 2880, 2160},
        {27, 0, 266, 200}, {0, 0, 320, 240},
    };
    const PixelRect rects[] = {
        WHOLE_PICTURE,    {0, 0, 1, 1},   {319, 199, 1, 1}, {100, 50, 17, 3},
        {1, 1, 318, 198}, {5, 0, 1, 200}, {0, 0, 0, 0},
    };
    for (const ViewportRect& v : views) {
        for (const PixelRect& r : rects) {
            SCOPED_TRACE(testing::Message()
                         << "view " << v.width << "x" << v.height << " rect " << r.x << "," << r.y
                         << " " << r.width << "x" << r.height);
            const auto [x, width] = brute_span(v.width, SCREEN_WIDTH, r.x, r.width);
            const auto [y, height] = brute_span(v.height, SCREEN_HEIGHT, r.y, r.height);
            const PixelRect got = window_rect_of(v, r);
            if (width == 0 || height == 0) {
                // One empty side is enough; the position is left unchecked because an empty
                // rectangle has none.
                EXPECT_TRUE(got.width == 0 || got.height == 0);  // shown by no window pixel
                continue;
            }
            // brute_span counts from the viewport's edge, while window_rect_of answers in window
            // coordinates, so the viewport's corner is added.
            EXPECT_EQ(got.x, v.x + x);
            EXPECT_EQ(got.y, v.y + y);
            EXPECT_EQ(got.width, width);
            EXPECT_EQ(got.height, height);
        }
    }
}

// The change is a plain function pointer, so the lambdas in the table must not capture anything.
struct ChangeCase {
    const char* what;
    void (*change)(IndexedPicture&);
    PixelRect expected;
};

TEST(PictureScaling, TheChangedRectangleBoundsEveryPixelThatLooksDifferent) {
    // Widths count both ends: x from 4 to 300 is 297, y from 3 to 150 is 148. Palette changes
    // count only through the pixels that use the entry. Entry 200 is held at (30, 20) and (10,
    // 60), which gives 21 x 41 from (10, 20), while 201 is held nowhere. Entry 0 fills the rest of
    // the picture, so if the top two bits of a level counted, the last case would report nearly
    // the whole screen.
    const ChangeCase cases[] = {
        {"nothing", [](IndexedPicture&) {}, {0, 0, 0, 0}},
        {"one pixel", [](IndexedPicture& p) { p.pixels[7][9] ^= 1; }, {9, 7, 1, 1}},
        {"two far apart",
         [](IndexedPicture& p) {
             p.pixels[3][300] ^= 1;
             p.pixels[150][4] ^= 1;
         },
         {4, 3, 297, 148}},
        {"the corners",
         [](IndexedPicture& p) {
             p.pixels[0][0] ^= 1;
             p.pixels[199][319] ^= 1;
         },
         WHOLE_PICTURE},
        {"an entry that two pixels hold",
         [](IndexedPicture& p) { p.palette[200] ^= 0x000100; },
         {10, 20, 21, 41}},
        {"an entry no pixel holds",
         [](IndexedPicture& p) { p.palette[201] ^= 0x3F; },
         {0, 0, 0, 0}},
        {"bits of an entry the DAC ignores",
         [](IndexedPicture& p) { p.palette[0] |= 0xC0C0C0C0; },
         {0, 0, 0, 0}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = std::make_unique<IndexedPicture>();
        before->pixels[20][30] = 200;
        before->pixels[60][10] = 200;
        // Starts as a copy of before, so the change made next is the only difference between them.
        auto now = std::make_unique<IndexedPicture>(*before);
        c.change(*now);
        const PixelRect expected = c.expected;
        const PixelRect got = changed_picture_rect(*before, *now);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
    }
}

// A buffer brought up to date by drawing only what changed since the picture
// it holds ends up as if drawn whole: the rule the Wayland buffers live by.
TEST(PictureScaling, DrawingOnlyTheChangeGivesTheWholeNewPicture) {
    const SizeCase sizes[] = {{1024, 768, 4}, {1366, 768, 4}, {333, 250, 4}};
    for (const SizeCase& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const auto before = patterned_picture();
        auto now = std::make_unique<IndexedPicture>(*before);
        // Together with the pixel at (0, 199) this gives one changed rectangle, x 0 to 149 and y
        // 40 to 199. Most of what it holds is unchanged and must come out the same when drawn
        // again.
        for (int y = 40; y < 45; ++y) std::memset(&now->pixels[y][100], 3, 50);
        now->pixels[199][0] = 1;
        Canvas c = canvas(s.width, s.height, s.bytes_per_pixel);
        ColourTable colours = index_colours();
        draw_scaled_picture(c.target, *before, colours, WHOLE_PICTURE, true);
        // Passes false where the first draw passed true. The bands at the sides of the 1366 wide
        // target must still be black afterwards, so they rest on that first draw.
        const PixelRect drawn = draw_scaled_picture(c.target, *now, colours,
                                                    changed_picture_rect(*before, *now), false);
        EXPECT_GT(drawn.width, 0);
        expect_whole_picture(c, *now, colours);
    }
}

// A window's buffer a pixel short of its output's edge, or past it, holds
// exactly the output's pixels it covers, drawn whole or by its changes.
TEST(PictureScaling, APartOfAScreenHoldsThePixelsTheScreenHasThere) {
    // Against a 640 x 480 screen these are one column short, one past on both sides, one row
    // short, and a small upper left part. Pixels beyond the screen are expected black.
    const SizeCase targets[] = {{639, 480, 4}, {641, 481, 4}, {640, 479, 4}, {100, 60, 4}};
    constexpr int SCREEN_W = 640;
    constexpr int SCREEN_H = 480;
    const auto before = patterned_picture();
    auto now = std::make_unique<IndexedPicture>(*before);
    // On the 640 x 480 screen this patch covers x 600 to 639 and y 456 to 479. It reaches the
    // edges where the first three targets differ, and lies wholly outside the 100 x 60 one.
    for (int y = 190; y < 200; ++y) std::memset(&now->pixels[y][300], 5, 20);  // at the corner
    const ColourTable colours = index_colours();
    for (const SizeCase& s : targets) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " of 640x480");
        Canvas c = canvas(s.width, s.height, s.bytes_per_pixel);
        draw_scaled_picture_on_screen(c.target, SCREEN_W, SCREEN_H, *before, colours, WHOLE_PICTURE,
                                      true);
        expect_whole_picture(c, *before, colours, SCREEN_W, SCREEN_H);
        const PixelRect drawn =
            draw_scaled_picture_on_screen(c.target, SCREEN_W, SCREEN_H, *now, colours,
                                          changed_picture_rect(*before, *now), false);
        // The returned rectangle has to be clipped to the target, since the patch on the screen
        // can reach a column or row the buffer does not have.
        EXPECT_LE(drawn.x + drawn.width, s.width);
        EXPECT_LE(drawn.y + drawn.height, s.height);
        expect_whole_picture(c, *now, colours, SCREEN_W, SCREEN_H);
    }
}

TEST(PictureScaling, XrgbColoursAreOpaqueEightBitLevels) {
    auto picture = std::make_unique<IndexedPicture>();
    // Blue is 63, green 32 and red 16. Spread over eight bits as v * 4 + v / 16 they become 255,
    // 130 and 65, that is FF, 82 and 41. The order turns round as well: red moves to the high end
    // below the opaque FF, giving 0xFF4182FF.
    picture->palette[1] = 0x003F2010;  // 0x00BBGGRR of 6-bit levels
    ColourTable colours;
    xrgb8888_colours(*picture, colours);
    EXPECT_EQ(colours.entries[1], 0xFF4182FFu);
    EXPECT_EQ(colours.entries[0], 0xFF000000u);
    EXPECT_EQ(colours.black, 0xFF000000u);
}
}  // namespace
