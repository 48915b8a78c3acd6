/*
 * Compares the glyph bitmaps of the printable characters 32 to 126 with one another and with the
 * box that stands in for other codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/text_font.h"

namespace {

TEST(TextFont, GivesEveryPrintableCharacterItsOwnGlyph) {
    std::vector<std::string> seen;
    for (int code = 32; code <= 126; ++code) {
        // The explicit length keeps zero rows from ending the string early.
        const std::string rows(
            reinterpret_cast<const char*>(glyph_rows(static_cast<unsigned char>(code))),
            GLYPH_SIZE_PX);
        // The space must be blank, and no other character may be.
        EXPECT_EQ(rows == std::string(GLYPH_SIZE_PX, '\0'), code == ' ') << char(code);
        for (const std::string& other : seen) EXPECT_NE(rows, other) << char(code);
        seen.push_back(rows);
    }
    // Anything else shows as one and the same box, distinct from them all.
    const std::string box(reinterpret_cast<const char*>(glyph_rows(200)), GLYPH_SIZE_PX);
    // Codes 7 and 200 lie on either side of the printable range.
    EXPECT_EQ(box, std::string(reinterpret_cast<const char*>(glyph_rows(7)), GLYPH_SIZE_PX));
    for (const std::string& other : seen) EXPECT_NE(box, other);
}

}  // namespace
