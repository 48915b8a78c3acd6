#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/screen_info.h"

inline constexpr int16_t KEY_ENTER = 13;
inline constexpr int16_t KEY_SPACE = 32;

// Runs the response to one key code to completion.
void run_effect(int16_t key, ScreenInfo screen);

// The picture effects.
void effect_letter(ScreenInfo screen);
void effect_horizontal_stripes(ScreenInfo screen);
void effect_vertical_stripes(ScreenInfo screen);
void effect_random_ellipse(ScreenInfo screen);
void effect_random_rectangle(ScreenInfo screen);
void effect_concentric_ellipses(ScreenInfo screen);
void effect_blank(ScreenInfo screen);

// ---- The stroke font ----

// The font is a row of glyph records closed by FONT_END_MARK where the next
// record's code would stand: code (unsigned byte), segment count and advance
// (signed bytes, never negative), then four signed bytes per segment. Font
// units are eighths of the scale; capitals stand between y = 0 (top) and
// y = 7 (baseline), marks above them reach up to y = -3.
inline constexpr uint8_t FONT_END_MARK = 0xFF;  // so code 255 can have no glyph
inline constexpr std::size_t GLYPH_HEADER_BYTES = 3;
inline constexpr std::size_t SEGMENT_BYTES = 4;
inline constexpr std::size_t STROKE_FONT_RECORD_BYTES = 702;  // 30 glyphs
extern const uint8_t stroke_font[STROKE_FONT_RECORD_BYTES + 1];

inline constexpr int16_t LETTER_SCALE = 48;  // pixels spanned by 8 font units

// One straight stroke from (x1, y1) to (x2, y2) in font units.
struct StrokeSegment {
    int8_t x1;
    int8_t y1;
    int8_t x2;
    int8_t y2;
};

// A glyph as found in the font: its counts and where its segments lie.
struct Glyph {
    uint8_t code;
    int8_t count;             // segments
    int8_t advance;           // pen advance in font units
    const uint8_t* segments;  // count records of SEGMENT_BYTES inside stroke_font
};

// The glyph of a character code, or none. The first call builds the index of
// the font, every later one is a single table access.
std::optional<Glyph> find_glyph(uint8_t code);

// Segment `index` (0 to count - 1) of a glyph, in stored order.
StrokeSegment glyph_segment(const Glyph& glyph, int16_t index);

// Draws a NUL-terminated text in the current colour with its first glyph's
// font point (0, 0) at pixel (x, y), `scale` pixels to 8 font units. A line
// feed starts a new line further down; characters without a glyph are skipped.
void draw_stroke_text(int16_t x, int16_t y, int16_t scale, const char* text);
