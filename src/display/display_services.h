#pragma once
#include <cstdint>

#include "platform/platform.h"

// The graphics operations the program draws with: a 320 x 200 screen of
// palette indices, a 256-entry palette of 6-bit levels, a drawing colour, a
// text colour, a text position on a grid of 8 x 8 cells, and a current
// graphics position. All drawing is clipped to the screen.

inline constexpr int16_t VIDEO_MODE_GRAPHICS = 19;  // 320 x 200 in 256 colours
inline constexpr int16_t VIDEO_MODE_DEFAULT = -1;   // the mode in force at program start
inline constexpr int16_t TEXT_ROWS = 25;            // of 8 x 8 cells in mode 19
inline constexpr int16_t TEXT_COLUMNS = 40;
inline constexpr int16_t CLEAR_WHOLE_SCREEN = 0;

struct VideoConfig {
    int16_t pixels_across;
    int16_t pixels_down;
    int16_t text_columns;
    int16_t text_rows;
    int16_t colours;
    int16_t mode;
};

// Mode 19: the screen filled with entry 0, the default VGA palette, drawing and
// text colour 15. Mode -1: back to the mode the program started in. Returns 0,
// with nothing changed, when the mode cannot be shown; else non-zero.
int16_t set_video_mode(int16_t mode);

void get_video_config(VideoConfig& config);

void set_color(int16_t index);  // the drawing colour; the text colour stays

// 1-based cell; values below 1 count as 1, values past the end as the last.
void set_text_position(int16_t row, int16_t column);

void output_text(const char* text);  // in the text colour, rightward from the text position

// colour is 0x00BBGGRR with each level 0 to 63; anything else is refused and
// changes nothing.
void remap_palette_entry(int16_t index, uint32_t colour);

void fill_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_ellipse(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void move_to(int16_t x, int16_t y);
void line_to(int16_t x, int16_t y);
void clear_screen(int16_t area);

// What the screen holds, for the tests and for whatever shows it.
const IndexedPicture& screen_picture();
uint8_t screen_pixel(int16_t x, int16_t y);  // 0 outside the screen
