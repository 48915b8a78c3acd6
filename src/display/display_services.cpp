#include "display/display_services.h"

#include <algorithm>
#include <cstring>

#include "display/framebuffer.h"
#include "display/text_font.h"

// The screen is the program's own array of palette indices; the face that
// shows it applies the palette each time, so remapping an entry recolours
// every pixel that holds it. Every change bumps change_count so the face knows
// to show the picture again.

namespace {
// White in the default palette: the drawing and text colour after a mode set.
constexpr uint8_t WHITE_ENTRY = 15;
constexpr int16_t PALETTE_COLOURS = PALETTE_ENTRIES;
}  // namespace

DisplayState display_state = {
    .picture = {},
    .mode = VIDEO_MODE_DEFAULT,
    .drawing_colour = WHITE_ENTRY,
    .text_colour = WHITE_ENTRY,
    .text_row = 1,
    .text_column = 1,
    .graphics_x = 0,
    .graphics_y = 0,
};

namespace {

bool level_fits(uint32_t colour, int shift) {
    return ((colour >> shift) & 0xFF) <= PALETTE_LEVEL_MAX;
}

void reset_text_position() {
    display_state.text_row = 1;
    display_state.text_column = 1;
}

void fill_whole_screen(uint8_t colour) {
    std::memset(display_state.picture.pixels, colour, sizeof display_state.picture.pixels);
}

void draw_glyph(unsigned char code, int32_t left, int32_t top) {
    const uint8_t* rows = glyph_rows(code);
    for (int32_t row = 0; row < GLYPH_SIZE_PX; ++row)
        for (int32_t column = 0; column < GLYPH_SIZE_PX; ++column)
            if ((rows[row] >> (GLYPH_SIZE_PX - 1 - column)) & 1)
                put_pixel(left + column, top + row, display_state.text_colour);
}

}  // namespace

void fill_span(int32_t y, int32_t x_from, int32_t x_to, uint8_t colour) {
    if (y < 0 || y >= SCREEN_HEIGHT) return;
    x_from = std::max<int32_t>(x_from, 0);
    x_to = std::min<int32_t>(x_to, SCREEN_WIDTH - 1);
    if (x_from > x_to) return;
    const int32_t width = x_to - x_from + 1;
    std::memset(&display_state.picture.pixels[y][x_from], colour, static_cast<std::size_t>(width));
}

int16_t set_video_mode(int16_t mode) {
    if (mode == VIDEO_MODE_DEFAULT) {
        close_screen();
        display_state.mode = VIDEO_MODE_DEFAULT;
        return 1;
    }
    if (mode != VIDEO_MODE_GRAPHICS) return 0;
    // The face must accept the picture before anything of it changes, so a
    // failed switch leaves the display as it was.
    if (!open_screen(&display_state.picture)) return 0;
    display_state.mode = VIDEO_MODE_GRAPHICS;
    fill_whole_screen(0);
    load_default_palette(display_state.picture.palette);
    display_state.drawing_colour = WHITE_ENTRY;
    display_state.text_colour = WHITE_ENTRY;
    reset_text_position();
    display_state.graphics_x = 0;
    display_state.graphics_y = 0;
    picture_changed();
    return 1;
}

void get_video_config(VideoConfig& config) {
    if (display_state.mode == VIDEO_MODE_GRAPHICS) {
        config = {SCREEN_WIDTH, SCREEN_HEIGHT,   TEXT_COLUMNS,
                  TEXT_ROWS,    PALETTE_COLOURS, VIDEO_MODE_GRAPHICS};
    } else {
        config = {0, 0, 0, 0, 0, VIDEO_MODE_DEFAULT};  // the console, no pixels of ours
    }
}

void set_color(int16_t index) {
    if (index < 0 || index >= PALETTE_ENTRIES) return;  // no such entry: the colour stays
    display_state.drawing_colour = static_cast<uint8_t>(index);
}

void set_text_position(int16_t row, int16_t column) {
    display_state.text_row = std::clamp<int16_t>(row, 1, TEXT_ROWS);
    display_state.text_column = std::clamp<int16_t>(column, 1, TEXT_COLUMNS);
}

// Characters go rightward one cell each, over whatever the cell held (only the
// glyph's own pixels are written). After the last column the text goes on in
// the first column of the next row; after the last cell of the screen the
// rest of the text is dropped until the position is set again. A newline
// starts the next row.
void output_text(const char* text) {
    if (text == nullptr) return;
    bool drawn = false;
    for (; *text != '\0' && display_state.text_row <= TEXT_ROWS; ++text) {
        if (*text == '\n') {
            display_state.text_column = 1;
            ++display_state.text_row;
            continue;
        }
        draw_glyph(static_cast<unsigned char>(*text),
                   (display_state.text_column - 1) * GLYPH_SIZE_PX,
                   (display_state.text_row - 1) * GLYPH_SIZE_PX);
        drawn = true;
        if (++display_state.text_column > TEXT_COLUMNS) {
            display_state.text_column = 1;
            ++display_state.text_row;
        }
    }
    if (drawn) picture_changed();
}

void remap_palette_entry(int16_t index, uint32_t colour) {
    if (index < 0 || index >= PALETTE_ENTRIES) return;
    if ((colour >> 24) != 0 || !level_fits(colour, 0) || !level_fits(colour, 8) ||
        !level_fits(colour, 16))
        return;
    display_state.picture.palette[index] = colour;
    picture_changed();
}

void fill_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int32_t top = std::max<int32_t>(std::min(y1, y2), 0);
    const int32_t bottom = std::min<int32_t>(std::max(y1, y2), SCREEN_HEIGHT - 1);
    const int32_t left = std::min(x1, x2);
    const int32_t right = std::max(x1, x2);
    if (top > bottom || right < 0 || left >= SCREEN_WIDTH) return;
    for (int32_t y = top; y <= bottom; ++y) fill_span(y, left, right, display_state.drawing_colour);
    picture_changed();
}

void clear_screen(int16_t /*area*/) {
    // The whole screen is the only area this program has.
    fill_whole_screen(0);
    reset_text_position();
    picture_changed();
}

const IndexedPicture& screen_picture() {
    return display_state.picture;
}

uint8_t screen_pixel(int16_t x, int16_t y) {
    return on_screen(x, y) ? display_state.picture.pixels[y][x] : 0;
}
