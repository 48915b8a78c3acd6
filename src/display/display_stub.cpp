// Placeholder until the display services are written.
#include "display/display_services.h"
#include "display/graphics_startup.h"

namespace {
// Static storage keeps the address handed to open_screen valid for the whole run.
IndexedPicture picture;
}
// The comma expression closes the screen and then yields 1, while every other mode value returns
// open_screen's own result; start_graphics reads 0 as failure.
int16_t set_video_mode(int16_t mode) { return mode == VIDEO_MODE_DEFAULT ? (close_screen(), 1) : open_screen(&picture); }
void get_video_config(VideoConfig& config) { config = {320, 200, 40, 25, 256, 19}; }
void set_color(int16_t) {}
void set_text_position(int16_t, int16_t) {}
void output_text(const char*) {}
void remap_palette_entry(int16_t, uint32_t) {}
void fill_rectangle(int16_t, int16_t, int16_t, int16_t) {}
void fill_ellipse(int16_t, int16_t, int16_t, int16_t) {}
void move_to(int16_t, int16_t) {}
void line_to(int16_t, int16_t) {}
void clear_screen(int16_t) {}
const IndexedPicture& screen_picture() { return picture; }
uint8_t screen_pixel(int16_t, int16_t) { return 0; }
bool start_graphics(ScreenInfo& screen) {
    // Tested before the assignment below, so a failed start leaves the caller's `screen`
    // unchanged.
    if (set_video_mode(VIDEO_MODE_GRAPHICS) == 0) return false;
    // Must match the 320 by 200 that get_video_config reports.
    screen = {320, 200};
    return true;
}
void setup_palette() {}
