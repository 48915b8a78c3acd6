// The built-in stroke font, the lookup of its glyphs, and text drawn in it.
#include <array>

#include "common/sixteen_bit.h"
#include "display/display_services.h"
#include "effects/effects.h"

namespace {
// Negative font coordinates as the signed bytes they are stored as.
constexpr uint8_t MINUS_1 = 0xFF;
constexpr uint8_t MINUS_2 = 0xFE;
constexpr uint8_t MINUS_3 = 0xFD;

constexpr std::size_t CHARACTER_CODES = 256;

// One entry per character code taken as unsigned: the offset of its record in
// stroke_font, or NO_GLYPH. Built on the first lookup; fixed after that.
constexpr int16_t NO_GLYPH = -1;
std::array<int16_t, CHARACTER_CODES> glyph_index;
bool glyph_index_built = false;

void build_glyph_index() {
    glyph_index_built = true;
    glyph_index.fill(NO_GLYPH);
    std::size_t offset = 0;
    // The bound on the header keeps a walk inside the table even if its end
    // mark were ever lost.
    while (offset + GLYPH_HEADER_BYTES <= STROKE_FONT_RECORD_BYTES &&
           stroke_font[offset] != FONT_END_MARK) {
        glyph_index[stroke_font[offset]] = static_cast<int16_t>(offset);
        const auto count = static_cast<int8_t>(stroke_font[offset + 1]);
        offset += GLYPH_HEADER_BYTES + SEGMENT_BYTES * static_cast<std::size_t>(count);
    }
}
}  // namespace

// clang-format off
const uint8_t stroke_font[STROKE_FONT_RECORD_BYTES + 1] = {
    // code, segment count, advance, then x1, y1, x2, y2 of each segment
    0x20, 0, 5,  // space
    0x41, 5, 7,  // A
        1, 2, 1, 7,  1, 2, 3, 0,  3, 0, 5, 2,  5, 2, 5, 7,  1, 5, 5, 5,
    0x42, 10, 7,  // B
        1, 0, 4, 0,  4, 0, 5, 1,  5, 1, 5, 2,  5, 2, 4, 3,  4, 3, 1, 3,
        4, 3, 5, 4,  5, 4, 5, 6,  5, 6, 4, 7,  4, 7, 1, 7,  1, 7, 1, 0,
    0x43, 7, 7,  // C
        5, 1, 4, 0,  4, 0, 2, 0,  2, 0, 1, 1,  1, 1, 1, 6,  1, 6, 2, 7,
        2, 7, 4, 7,  4, 7, 5, 6,
    0x44, 6, 7,  // D
        1, 0, 3, 0,  3, 0, 5, 2,  5, 2, 5, 5,  5, 5, 3, 7,  3, 7, 1, 7,
        1, 7, 1, 0,
    0x45, 4, 6,  // E
        4, 0, 1, 0,  1, 0, 1, 7,  1, 7, 4, 7,  1, 4, 3, 4,
    0x46, 3, 5,  // F
        4, 0, 1, 0,  1, 0, 1, 7,  1, 4, 3, 4,
    0x47, 9, 7,  // G
        5, 1, 4, 0,  4, 0, 2, 0,  2, 0, 1, 1,  1, 1, 1, 6,  1, 6, 2, 7,
        2, 7, 4, 7,  4, 7, 5, 6,  5, 6, 5, 4,  5, 4, 3, 4,
    0x48, 3, 6,  // H
        1, 0, 1, 7,  4, 0, 4, 7,  1, 4, 4, 4,
    0x49, 1, 3,  // I
        1, 0, 1, 7,
    0x4A, 4, 5,  // J
        0, 6, 1, 7,  1, 7, 2, 7,  2, 7, 3, 6,  3, 6, 3, 0,
    0x4B, 3, 7,  // K
        1, 0, 1, 7,  5, 0, 1, 4,  2, 3, 5, 7,
    0x4C, 2, 5,  // L
        1, 0, 1, 7,  1, 7, 4, 7,
    0x4D, 4, 7,  // M
        1, 7, 1, 0,  1, 0, 3, 2,  3, 2, 5, 0,  5, 0, 5, 7,
    0x4E, 3, 7,  // N
        1, 7, 1, 0,  1, 0, 5, 7,  5, 7, 5, 0,
    0x4F, 8, 7,  // O
        1, 1, 2, 0,  2, 0, 4, 0,  4, 0, 5, 1,  5, 1, 5, 6,  5, 6, 4, 7,
        4, 7, 2, 7,  2, 7, 1, 6,  1, 6, 1, 1,
    0x50, 6, 6,  // P
        1, 7, 1, 0,  1, 0, 4, 0,  4, 0, 5, 1,  5, 1, 5, 2,  5, 2, 3, 4,
        3, 4, 1, 4,
    0x51, 9, 7,  // Q
        1, 1, 2, 0,  2, 0, 4, 0,  4, 0, 5, 1,  5, 1, 5, 6,  5, 6, 4, 7,
        4, 7, 2, 7,  2, 7, 1, 6,  1, 6, 1, 1,  4, 5, 6, 7,
    0x52, 7, 7,  // R
        1, 7, 1, 0,  1, 0, 4, 0,  4, 0, 5, 1,  5, 1, 5, 2,  5, 2, 3, 4,
        3, 4, 1, 4,  3, 4, 5, 7,
    0x53, 10, 7,  // S
        5, 1, 4, 0,  4, 0, 2, 0,  2, 0, 1, 1,  1, 1, 1, 2,  1, 2, 2, 3,
        2, 3, 4, 3,  4, 3, 5, 4,  5, 4, 5, 6,  5, 6, 4, 7,  4, 7, 1, 7,
    0x54, 2, 5,  // T
        0, 0, 4, 0,  2, 0, 2, 7,
    0x55, 5, 7,  // U
        1, 0, 1, 6,  1, 6, 2, 7,  2, 7, 4, 7,  4, 7, 5, 6,  5, 6, 5, 0,
    0x56, 2, 7,  // V
        1, 0, 3, 7,  3, 7, 5, 0,
    0x57, 4, 7,  // W
        1, 0, 1, 7,  1, 7, 3, 5,  3, 5, 5, 7,  5, 7, 5, 0,
    0x58, 2, 7,  // X
        1, 0, 5, 7,  1, 7, 5, 0,
    0x59, 5, 7,  // Y
        1, 0, 1, 1,  1, 1, 3, 3,  3, 3, 3, 7,  3, 3, 5, 1,  5, 1, 5, 0,
    0x5A, 3, 6,  // Z
        1, 0, 4, 0,  4, 0, 1, 7,  1, 7, 4, 7,
    0x8F, 9, 7,  // capital A with ring above
        1, 2, 1, 7,  1, 2, 3, 0,  3, 0, 5, 2,
        5, 2, 5, 7,  1, 5, 5, 5,  3, MINUS_1, 4, MINUS_2,
        4, MINUS_2, 3, MINUS_3,  3, MINUS_3, 2, MINUS_2,  2, MINUS_2, 3, MINUS_1,
    0x8E, 7, 7,  // capital A with diaeresis
        1, 2, 1, 7,  1, 2, 3, 0,  3, 0, 5, 2,
        5, 2, 5, 7,  1, 5, 5, 5,  1, MINUS_1, 1, MINUS_2,
        5, MINUS_1, 5, MINUS_2,
    0x99, 10, 7,  // capital O with diaeresis
        1, 1, 2, 0,  2, 0, 4, 0,  4, 0, 5, 1,
        5, 1, 5, 6,  5, 6, 4, 7,  4, 7, 2, 7,
        2, 7, 1, 6,  1, 6, 1, 1,  1, MINUS_1, 1, MINUS_2,
        5, MINUS_1, 5, MINUS_2,
    FONT_END_MARK,
};
// clang-format on

std::optional<Glyph> find_glyph(uint8_t code) {
    if (!glyph_index_built) build_glyph_index();
    const int16_t offset = glyph_index[code];
    if (offset == NO_GLYPH) return std::nullopt;
    const uint8_t* record = &stroke_font[offset];
    return Glyph{record[0], static_cast<int8_t>(record[1]), static_cast<int8_t>(record[2]),
                 record + GLYPH_HEADER_BYTES};
}

StrokeSegment glyph_segment(const Glyph& glyph, int16_t index) {
    const uint8_t* bytes = glyph.segments + SEGMENT_BYTES * static_cast<std::size_t>(index);
    return {static_cast<int8_t>(bytes[0]), static_cast<int8_t>(bytes[1]),
            static_cast<int8_t>(bytes[2]), static_cast<int8_t>(bytes[3])};
}

namespace {
constexpr int16_t FONT_UNITS_PER_SCALE = 8;
constexpr uint8_t LINE_FEED = 10;
constexpr int16_t LINE_GAP_UNITS = 3;  // a line is scale + 3/8 of the scale below the one before

// `units` font units in pixels: scale * units / 8, truncated toward zero. The
// product is formed in 32 bits, where no scale and no font value can overflow it.
int16_t to_pixels(int16_t scale, int32_t units) {
    return wrap_to_16_bits(int32_t{scale} * units / FONT_UNITS_PER_SCALE);
}

void draw_glyph(const Glyph& glyph, int16_t left, int16_t top, int16_t scale) {
    // Last stored segment first, so the pen ends on the start of the first one.
    for (int16_t i = static_cast<int16_t>(glyph.count - 1); i >= 0; --i) {
        const StrokeSegment segment = glyph_segment(glyph, i);
        move_to(wrap_to_16_bits(left + to_pixels(scale, segment.x1)),
                wrap_to_16_bits(top + to_pixels(scale, segment.y1)));
        line_to(wrap_to_16_bits(left + to_pixels(scale, segment.x2)),
                wrap_to_16_bits(top + to_pixels(scale, segment.y2)));
    }
}
}  // namespace

void draw_stroke_text(int16_t x, int16_t y, int16_t scale, const char* text) {
    int16_t pen = 0;  // pixels right of x
    for (const char* character = text; *character != '\0'; ++character) {
        const auto code = static_cast<uint8_t>(*character);
        if (code == LINE_FEED) {
            y = wrap_to_16_bits(y + scale + to_pixels(scale, LINE_GAP_UNITS));
            pen = 0;
            continue;
        }
        const std::optional<Glyph> glyph = find_glyph(code);
        if (!glyph) continue;
        draw_glyph(*glyph, wrap_to_16_bits(x + pen), y, scale);
        pen = wrap_to_16_bits(pen + to_pixels(scale, glyph->advance));
    }
}
