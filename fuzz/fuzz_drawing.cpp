// Arbitrary display operations and stroke texts with arbitrary signed 16-bit
// coordinates, scales, colours and texts. The input is a row of commands, each
// an operation byte followed by its arguments (little-endian 16-bit values,
// texts as a length byte and that many bytes). After every command this target
// checks what the operation promises: a rectangle paints exactly its clipped
// box; an ellipse, a line and a stroke text change pixels only to the drawing
// colour and only inside their clipped boxes; nothing but remap_palette_entry
// changes the palette, and it refuses levels above 63; clear_screen blackens
// everything; every change bumps the picture's change count; screen_pixel is
// 0 off the screen. AddressSanitizer watches every write around the
// framebuffer, and the fuzzer's time-out catches clipping that walks the whole
// 16-bit range pixel by pixel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display_services.h"
#include "effects/effects.h"
#include "platform/headless/headless_platform.h"

namespace {

struct Input {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int16_t value() {
        const uint16_t low = byte();
        const uint16_t high = byte();
        return static_cast<int16_t>(low | high << 8);
    }
    uint32_t word() {
        const uint32_t low = static_cast<uint16_t>(value());
        const uint32_t high = static_cast<uint16_t>(value());
        return low | high << 16;
    }
    // At most MAX_TEXT characters; the input's bytes are taken as they come,
    // line feeds, marked capitals and codes without a glyph included.
    static constexpr std::size_t MAX_TEXT = 24;
    void text(char* out) {
        const std::size_t length = std::min<std::size_t>(byte(), MAX_TEXT);
        std::size_t n = 0;
        while (n < length && !empty()) {
            const char c = static_cast<char>(byte());
            if (c != '\0') out[n++] = c;
        }
        out[n] = '\0';
    }
};

// A box in screen coordinates, both corners included; empty when first > last.
struct Box {
    int x_first, y_first, x_last, y_last;
};

Box clipped_box(int x1, int y1, int x2, int y2) {
    return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
            std::min(std::max(x1, x2), SCREEN_WIDTH - 1),
            std::min(std::max(y1, y2), SCREEN_HEIGHT - 1)};
}

bool inside(const Box& box, int x, int y) {
    return x >= box.x_first && x <= box.x_last && y >= box.y_first && y <= box.y_last;
}

const Box WHOLE_SCREEN = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
const Box NOWHERE = {0, 0, -1, -1};

struct State {
    bool graphics = false;  // mode 19 is on, so the drawing colour is known
    int16_t colour = 15;    // the last set_color
    bool position_known = false;
    int16_t x = 0, y = 0;  // the current graphics position, when known
    uint8_t command = 0;
};

State state;
IndexedPicture before;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_drawing: %s (command %d, colour %d)\n", what, state.command,
                 state.colour);
    std::abort();
}

bool colour_known() {
    return state.graphics && state.colour >= 0 && state.colour < PALETTE_ENTRIES;
}

// Pixels outside `allowed` are unchanged; changed pixels hold the drawing
// colour when `in_colour`; the palette is unchanged; a change bumped the count.
void check_drawing(const Box& allowed, bool in_colour) {
    const IndexedPicture& now = screen_picture();
    bool changed = false;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        if (std::memcmp(now.pixels[y], before.pixels[y], SCREEN_WIDTH) == 0) continue;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (now.pixels[y][x] == before.pixels[y][x]) continue;
            changed = true;
            if (!inside(allowed, x, y)) fail("a pixel changed outside the shape's box");
            if (in_colour && colour_known() && now.pixels[y][x] != state.colour) {
                fail("a pixel changed to another colour than the drawing colour");
            }
        }
    }
    if (std::memcmp(now.palette, before.palette, sizeof now.palette) != 0) {
        fail("a drawing operation changed the palette");
    }
    if (changed && now.change_count == before.change_count) {
        fail("the picture changed without its change count");
    }
}

void check_box_filled(const Box& box) {
    if (!colour_known()) return;
    const IndexedPicture& now = screen_picture();
    for (int y = box.y_first; y <= box.y_last; ++y) {
        for (int x = box.x_first; x <= box.x_last; ++x) {
            if (now.pixels[y][x] != state.colour)
                fail("a rectangle left a pixel of its box unpainted");
        }
    }
}

// The box that a stroke text's segments span, when no coordinate can come
// near the limits of 16 bits; otherwise the whole screen.
Box stroke_text_box(int16_t x, int16_t y, int16_t scale, const char* text) {
    constexpr int MODERATE = 2048;
    if (std::abs(x) > MODERATE || std::abs(y) > MODERATE || std::abs(scale) > MODERATE / 8) {
        return WHOLE_SCREEN;
    }
    const auto units = [scale](int v) { return scale * v / 8; };  // truncates toward zero
    int pen = 0;
    int line_y = y;
    int x_min = 1 << 20, y_min = 1 << 20, x_max = -(1 << 20), y_max = -(1 << 20);
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            line_y += scale + units(3);
            pen = 0;
            continue;
        }
        const auto glyph = find_glyph(static_cast<uint8_t>(*c));
        if (!glyph) continue;
        for (int16_t i = 0; i < glyph->count; ++i) {
            const StrokeSegment s = glyph_segment(*glyph, i);
            x_min = std::min({x_min, x + pen + units(s.x1), x + pen + units(s.x2)});
            x_max = std::max({x_max, x + pen + units(s.x1), x + pen + units(s.x2)});
            y_min = std::min({y_min, line_y + units(s.y1), line_y + units(s.y2)});
            y_max = std::max({y_max, line_y + units(s.y1), line_y + units(s.y2)});
        }
        pen += units(glyph->advance);
    }
    if (x_min > x_max) return NOWHERE;
    return clipped_box(x_min, y_min, x_max, y_max);
}

bool valid_colour(uint32_t colour) {
    return (colour & 0xFF000000u) == 0 && (colour & 0xFF) <= 63 && (colour >> 8 & 0xFF) <= 63 &&
           (colour >> 16 & 0xFF) <= 63;
}

void run_command(Input& input) {
    state.command = input.byte() % 14;
    std::memcpy(&before, &screen_picture(), sizeof before);
    switch (state.command) {
        case 0: {
            state.colour = input.value();
            set_color(state.colour);
            check_drawing(NOWHERE, false);
            break;
        }
        case 1: {
            const int16_t x1 = input.value(), y1 = input.value(), x2 = input.value(),
                          y2 = input.value();
            fill_rectangle(x1, y1, x2, y2);
            const Box box = clipped_box(x1, y1, x2, y2);
            check_drawing(box, true);
            check_box_filled(box);
            break;
        }
        case 2: {
            const int16_t x1 = input.value(), y1 = input.value(), x2 = input.value(),
                          y2 = input.value();
            fill_ellipse(x1, y1, x2, y2);
            check_drawing(x1 == x2 || y1 == y2 ? NOWHERE : clipped_box(x1, y1, x2, y2), true);
            break;
        }
        case 3: {
            state.x = input.value();
            state.y = input.value();
            state.position_known = true;
            move_to(state.x, state.y);
            check_drawing(NOWHERE, false);
            break;
        }
        case 4: {
            const int16_t x = input.value(), y = input.value();
            line_to(x, y);
            check_drawing(state.position_known ? clipped_box(state.x, state.y, x, y) : WHOLE_SCREEN,
                          true);
            if (colour_known() && inside(WHOLE_SCREEN, x, y) &&
                screen_picture().pixels[y][x] != state.colour) {
                fail("a line left out its end point");
            }
            state.x = x;
            state.y = y;
            break;
        }
        case 5: {
            const int16_t x = input.value(), y = input.value(), scale = input.value();
            char text[Input::MAX_TEXT + 1];
            input.text(text);
            draw_stroke_text(x, y, scale, text);
            check_drawing(stroke_text_box(x, y, scale, text), true);
            state.position_known = false;  // wherever the last glyph's first stroke ended
            break;
        }
        case 6: {
            char text[Input::MAX_TEXT + 1];
            input.text(text);
            output_text(text);
            check_drawing(WHOLE_SCREEN, false);
            break;
        }
        case 7: {
            const int16_t row = input.value(), column = input.value();
            set_text_position(row, column);
            check_drawing(NOWHERE, false);
            break;
        }
        case 8: {
            const int16_t index = input.value();
            const uint32_t colour = input.word();
            remap_palette_entry(index, colour);
            const IndexedPicture& now = screen_picture();
            if (std::memcmp(now.pixels, before.pixels, sizeof now.pixels) != 0) {
                fail("a palette write changed pixels");
            }
            for (int e = 0; e < PALETTE_ENTRIES; ++e) {
                const bool written = e == index && valid_colour(colour);
                if (now.palette[e] != (written ? colour : before.palette[e])) {
                    fail(written ? "a palette write was lost" : "a palette write went astray");
                }
            }
            break;
        }
        case 9: {
            const int16_t area = input.value();
            clear_screen(area);
            if (area == CLEAR_WHOLE_SCREEN) {
                check_drawing(WHOLE_SCREEN, false);
                const IndexedPicture& now = screen_picture();
                for (const auto& row : now.pixels) {
                    for (uint8_t pixel : row) {
                        if (pixel != 0) fail("clear_screen left a pixel");
                    }
                }
            }
            break;
        }
        case 10: {
            const int16_t x = input.value(), y = input.value();
            const uint8_t expected =
                inside(WHOLE_SCREEN, x, y) ? screen_picture().pixels[y][x] : uint8_t{0};
            if (screen_pixel(x, y) != expected) fail("screen_pixel gave a wrong value");
            break;
        }
        case 11: {
            VideoConfig config{};
            get_video_config(config);
            if (state.graphics &&
                (config.pixels_across != SCREEN_WIDTH || config.pixels_down != SCREEN_HEIGHT)) {
                fail("get_video_config gave a wrong size in mode 19");
            }
            break;
        }
        case 12: {
            // Back to the start-up mode and into graphics again, or any mode number at all.
            const uint8_t choice = input.byte();
            const int16_t mode = choice < 96    ? VIDEO_MODE_GRAPHICS
                                 : choice < 192 ? VIDEO_MODE_DEFAULT
                                                : input.value();
            const int16_t result = set_video_mode(mode);
            state.graphics = mode == VIDEO_MODE_GRAPHICS && result != 0;
            state.colour = 15;
            state.position_known = false;
            break;
        }
        default: {
            // A burst of lines from the current position, to exercise long runs of moves.
            const uint8_t count = input.byte() % 16;
            for (uint8_t i = 0; i < count && !input.empty(); ++i) {
                line_to(input.value(), input.value());
            }
            state.position_known = false;
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    headless_reset();
    state = State{};
    if (set_video_mode(VIDEO_MODE_GRAPHICS) == 0) fail("mode 19 could not be set");
    state.graphics = true;
    Input input{data, size};
    while (!input.empty()) run_command(input);
    return 0;
}
