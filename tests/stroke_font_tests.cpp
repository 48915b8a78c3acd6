/*
 * Checks the stroke font twice over: as raw bytes, by walking the table record by record, and
 * through find_glyph and glyph_segment, which decode the same bytes. One expected list,
 * FONT_GLYPHS, drives the table walk, the lookup and the grid check, so a changed glyph must be
 * changed there too. The order of its entries matters to the walk alone.
 */
#include <gtest/gtest.h>

#include <array>

#include "effects/effects.h"

namespace {

struct GlyphCase {
    uint8_t code;
    int8_t count;
    int8_t advance;
};

// The 30 glyphs in stored order.
constexpr GlyphCase FONT_GLYPHS[] = {
    {0x20, 0, 5}, {'A', 5, 7},  {'B', 10, 7}, {'C', 7, 7},  {'D', 6, 7},  {'E', 4, 6},
    {'F', 3, 5},  {'G', 9, 7},  {'H', 3, 6},  {'I', 1, 3},  {'J', 4, 5},  {'K', 3, 7},
    {'L', 2, 5},  {'M', 4, 7},  {'N', 3, 7},  {'O', 8, 7},  {'P', 6, 6},  {'Q', 9, 7},
    {'R', 7, 7},  {'S', 10, 7}, {'T', 2, 5},  {'U', 5, 7},  {'V', 2, 7},  {'W', 4, 7},
    {'X', 2, 7},  {'Y', 5, 7},  {'Z', 3, 6},  {0x8F, 9, 7}, {0x8E, 7, 7}, {0x99, 10, 7},
};

// Returns null for a code without a record, which the lookup test takes to mean that find_glyph
// must come back empty.
const GlyphCase* font_case(int code) {
    for (const GlyphCase& c : FONT_GLYPHS)
        if (c.code == code) return &c;
    return nullptr;
}

TEST(StrokeFont, HoldsThirtyRecordsInStoredOrderThenTheEndMark) {
    EXPECT_EQ(sizeof(stroke_font), 703u);
    std::size_t offset = 0;
    for (const GlyphCase& c : FONT_GLYPHS) {
        // Stops the test before a wrong offset can lead to a read past the records.
        ASSERT_LT(offset, STROKE_FONT_RECORD_BYTES);
        EXPECT_EQ(stroke_font[offset], c.code) << "at byte " << offset;
        EXPECT_EQ(static_cast<int8_t>(stroke_font[offset + 1]), c.count) << "code " << +c.code;
        EXPECT_EQ(static_cast<int8_t>(stroke_font[offset + 2]), c.advance) << "code " << +c.code;
        // A record is three header bytes and four coordinate bytes per segment. The space takes 3
        // bytes, so 'A' starts at 3; its 5 segments make 23 bytes, so 'B' starts at 26.
        offset += 3 + 4 * static_cast<std::size_t>(c.count);
    }
    // 30 headers of 3 bytes and 153 segments of 4 bytes: 90 + 612 = 702, the index of the end
    // mark.
    EXPECT_EQ(offset, 702u);
    EXPECT_EQ(stroke_font[702], 0xFF);
}

TEST(StrokeFont, FindsAGlyphForExactlyTheCodesWithARecord) {
    for (int code = 0; code <= 255; ++code) {
        const std::optional<Glyph> glyph = find_glyph(static_cast<uint8_t>(code));
        const GlyphCase* expected = font_case(code);
        ASSERT_EQ(glyph.has_value(), expected != nullptr) << "code " << code;
        // Past this line expected is not null either, since the assertion above made the two
        // agree.
        if (!glyph) continue;
        EXPECT_EQ(glyph->code, code);
        EXPECT_EQ(glyph->count, expected->count) << "code " << code;
        EXPECT_EQ(glyph->advance, expected->advance) << "code " << code;
    }
    // The end mark is no record: code 255 has no glyph, nor do the small
    // letters, the digits and the codes from 128 up other than the three capitals.
    for (int code :
         {255, 128, 0x8D, 0x90, 0x98, 0x9A, 200, int{'a'}, int{'z'}, int{'0'}, int{'9'}, 0, 10})
        EXPECT_FALSE(find_glyph(static_cast<uint8_t>(code)).has_value()) << "code " << code;
}

TEST(StrokeFont, SegmentsComeInStoredOrder) {
    const std::optional<Glyph> p = find_glyph('P');
    ASSERT_TRUE(p.has_value());
    const StrokeSegment expected[] = {{1, 7, 1, 0}, {1, 0, 4, 0}, {4, 0, 5, 1},
                                      {5, 1, 5, 2}, {5, 2, 3, 4}, {3, 4, 1, 4}};
    ASSERT_EQ(p->count, 6);
    for (int16_t i = 0; i < 6; ++i) {
        const StrokeSegment s = glyph_segment(*p, i);
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array{s.x1, s.y1, s.x2, s.y2}),
                  (std::array{expected[i].x1, expected[i].y1, expected[i].x2, expected[i].y2}))
            << "segment " << i;
    }
    // Negative coordinates are read as signed bytes.
    const std::optional<Glyph> ring = find_glyph(0x8F);
    ASSERT_TRUE(ring.has_value());
    // Segments count from 0, so this is the seventh of the ring's nine.
    const StrokeSegment top = glyph_segment(*ring, 6);
    EXPECT_EQ((std::array{top.x1, top.y1, top.x2, top.y2}), (std::array<int8_t, 4>{4, -2, 3, -3}));
}

TEST(StrokeFont, CapitalsStayOnTheDesignGridAndOnlyMarksRiseAboveIt) {
    for (const GlyphCase& c : FONT_GLYPHS) {
        const std::optional<Glyph> glyph = find_glyph(c.code);
        ASSERT_TRUE(glyph.has_value());
        const bool marked = c.code >= 0x80;
        bool above = false;
        for (int16_t i = 0; i < glyph->count; ++i) {
            const StrokeSegment s = glyph_segment(*glyph, i);
            for (int8_t x : {s.x1, s.x2}) {
                EXPECT_GE(x, 0) << "code " << +c.code;
                EXPECT_LE(x, 6) << "code " << +c.code;
            }
            for (int8_t y : {s.y1, s.y2}) {
                EXPECT_GE(y, marked ? -3 : 0) << "code " << +c.code;
                EXPECT_LE(y, 7) << "code " << +c.code;
                above = above || y < 0;
            }
        }
        // Fails as well when a marked capital has no segment end above row 0.
        EXPECT_EQ(above, marked) << "code " << +c.code;
    }
}

}  // namespace
