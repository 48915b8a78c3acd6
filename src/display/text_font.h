#pragma once
#include <cstdint>

// The 8 x 8 font of the text cells: the printable characters 32 to 126, and a
// hollow box for every other code.

inline constexpr int GLYPH_SIZE_PX = 8;  // a text cell is this many pixels across and down

// The glyph's eight rows, top row first; bit 7 of a row is its leftmost pixel.
const uint8_t* glyph_rows(unsigned char code);
