// Draws the program's icon from the toy's own palette and stroke font: a big
// white V, outlined in black, over concentric rings in the brightest colours
// of the palette ramps. Writes vorta.png at each size asked for and a
// scalable vorta.svg.
//
// Usage: vorta_icon_generator <output-dir> <size>...
//   writes <output-dir>/<size>x<size>/apps/vorta.png and
//   <output-dir>/scalable/apps/vorta.svg
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "effects/effects.h"
#include "platform/decisions/viewport.h"
#include "platform/headless/headless_platform.h"
#include "png_writer.h"

namespace {

constexpr const char* ICON_TEXT = "V";

// The design square is 256 units wide; every size is drawn from it.
constexpr double DESIGN_UNITS = 256.0;
constexpr double DISC_RADIUS = 124.0;
constexpr double TEXT_HEIGHT = 150.0;  // from the top to the baseline of a capital
constexpr double STROKE_WIDTH = 26.0;  // of the white letter
constexpr double OUTLINE_WIDTH = 9.0;  // of the black border around it
constexpr int SMALL_ICON_PIXELS = 32;  // and below: fewer, wider rings and bolder lines
constexpr double SMALL_STROKE_PIXELS = 2.5;
constexpr double SMALL_OUTLINE_PIXELS = 1.0;
constexpr int SAMPLES_PER_AXIS = 4;  // 16 samples a pixel smooth the edges

constexpr int LETTER_ENTRY = ramp_entry(6, 0);   // white
constexpr int OUTLINE_ENTRY = ramp_entry(0, 0);  // entry 0, black
// The rings from the outside in: red, yellow, green, cyan, blue, magenta.
constexpr int RING_ENTRIES[] = {ramp_entry(0, 15), ramp_entry(3, 0), ramp_entry(1, 0),
                                ramp_entry(4, 0),  ramp_entry(2, 0), ramp_entry(5, 0)};
constexpr int RING_COUNT = sizeof(RING_ENTRIES) / sizeof(RING_ENTRIES[0]);

struct Rgb {
    uint8_t red, green, blue;
};

// How one size is drawn, in design units.
struct Style {
    int ring_step;  // every ring_step-th ring colour is used
    double stroke_width;
    double outline_width;
};

struct Stroke {
    double x1, y1, x2, y2;  // design units
};

// The palette exactly as the toy lays it out, converted from 6-bit levels.
std::vector<Rgb> toy_palette() {
    headless_reset();
    set_video_mode(VIDEO_MODE_GRAPHICS);
    setup_palette();
    std::vector<Rgb> colours;
    for (uint32_t entry : screen_picture().palette) {
        // The same levels the window shows.
        colours.push_back({level_to_8_bits(entry & 0x3F), level_to_8_bits((entry >> 8) & 0x3F),
                           level_to_8_bits((entry >> 16) & 0x3F)});
    }
    return colours;
}

// The strokes of ICON_TEXT from the stroke font, centred in the design square.
std::vector<Stroke> text_strokes() {
    std::vector<Stroke> strokes;
    double pen = 0;
    for (const char* c = ICON_TEXT; *c != '\0'; ++c) {
        const std::optional<Glyph> glyph = find_glyph(static_cast<uint8_t>(*c));
        if (!glyph) continue;
        for (int16_t i = 0; i < glyph->count; ++i) {
            const StrokeSegment s = glyph_segment(*glyph, i);
            strokes.push_back({pen + s.x1, double(s.y1), pen + s.x2, double(s.y2)});
        }
        pen += glyph->advance;
    }
    if (strokes.empty()) return strokes;

    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const Stroke& s : strokes) {
        left = std::min({left, s.x1, s.x2});
        right = std::max({right, s.x1, s.x2});
        top = std::min({top, s.y1, s.y2});
        bottom = std::max({bottom, s.y1, s.y2});
    }
    const double scale = TEXT_HEIGHT / std::max(bottom - top, 1.0);
    const double x_offset = DESIGN_UNITS / 2 - scale * (left + right) / 2;
    const double y_offset = DESIGN_UNITS / 2 - scale * (top + bottom) / 2;
    for (Stroke& s : strokes) {
        s = {x_offset + scale * s.x1, y_offset + scale * s.y1, x_offset + scale * s.x2,
             y_offset + scale * s.y2};
    }
    return strokes;
}

double distance_to_stroke(double x, double y, const Stroke& s) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length_squared = dx * dx + dy * dy;
    double t = length_squared > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / length_squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

// The palette entry at a point of the design square, or -1 where the icon is
// transparent.
int entry_at(double x, double y, const std::vector<Stroke>& strokes, const Style& style) {
    double nearest = 1e9;
    for (const Stroke& s : strokes) nearest = std::min(nearest, distance_to_stroke(x, y, s));
    if (nearest <= style.stroke_width / 2) return LETTER_ENTRY;
    if (nearest <= style.stroke_width / 2 + style.outline_width) return OUTLINE_ENTRY;
    const double from_centre = std::hypot(x - DESIGN_UNITS / 2, y - DESIGN_UNITS / 2);
    if (from_centre > DISC_RADIUS) return -1;
    const int rings = RING_COUNT / style.ring_step;
    const int ring = static_cast<int>((DISC_RADIUS - from_centre) * rings / DISC_RADIUS);
    return RING_ENTRIES[static_cast<std::size_t>(std::min(ring, rings - 1) * style.ring_step)];
}

Style style_for(int size) {
    if (size > SMALL_ICON_PIXELS) return {1, STROKE_WIDTH, OUTLINE_WIDTH};
    const double units_per_pixel = DESIGN_UNITS / size;
    return {2, std::max(STROKE_WIDTH, SMALL_STROKE_PIXELS * units_per_pixel),
            std::max(OUTLINE_WIDTH, SMALL_OUTLINE_PIXELS * units_per_pixel)};
}

RgbaImage draw_icon(int size, const std::vector<Stroke>& strokes, const std::vector<Rgb>& palette) {
    RgbaImage image{size, size, std::vector<uint8_t>(static_cast<std::size_t>(size) * size * 4)};
    const Style style = style_for(size);
    const double units_per_sample = DESIGN_UNITS / (size * SAMPLES_PER_AXIS);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int red = 0, green = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < SAMPLES_PER_AXIS; ++sy) {
                for (int sx = 0; sx < SAMPLES_PER_AXIS; ++sx) {
                    const double x = ((px * SAMPLES_PER_AXIS + sx) + 0.5) * units_per_sample;
                    const double y = ((py * SAMPLES_PER_AXIS + sy) + 0.5) * units_per_sample;
                    const int entry = entry_at(x, y, strokes, style);
                    if (entry < 0) continue;
                    red += palette[entry].red;
                    green += palette[entry].green;
                    blue += palette[entry].blue;
                    ++covered;
                }
            }
            uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            if (covered > 0) {
                pixel[0] = static_cast<uint8_t>((red + covered / 2) / covered);
                pixel[1] = static_cast<uint8_t>((green + covered / 2) / covered);
                pixel[2] = static_cast<uint8_t>((blue + covered / 2) / covered);
            }
            constexpr int ALL = SAMPLES_PER_AXIS * SAMPLES_PER_AXIS;
            pixel[3] = static_cast<uint8_t>((covered * 255 + ALL / 2) / ALL);
        }
    }
    return image;
}

std::string svg_colour(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// The same picture as vector shapes: rings as circles, strokes as lines.
std::string draw_svg(const std::vector<Stroke>& strokes, const std::vector<Rgb>& palette) {
    char line[256];
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    for (int ring = 0; ring < RING_COUNT; ++ring) {
        const double radius = DISC_RADIUS * (RING_COUNT - ring) / RING_COUNT;
        std::snprintf(line, sizeof line,
                      "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"%s\" stroke=\"none\"/>\n",
                      radius, svg_colour(palette[RING_ENTRIES[ring]]).c_str());
        svg += line;
    }
    const struct {
        int entry;
        double width;
    } passes[] = {{OUTLINE_ENTRY, STROKE_WIDTH + 2 * OUTLINE_WIDTH}, {LETTER_ENTRY, STROKE_WIDTH}};
    for (const auto& pass : passes) {
        std::snprintf(line, sizeof line,
                      "  <g stroke=\"%s\" stroke-width=\"%.2f\" stroke-linecap=\"round\">\n",
                      svg_colour(palette[pass.entry]).c_str(), pass.width);
        svg += line;
        for (const Stroke& s : strokes) {
            std::snprintf(line, sizeof line,
                          "    <line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", s.x1,
                          s.y1, s.x2, s.y2);
            svg += line;
        }
        svg += "  </g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool write_into(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (write_file(path.string(), bytes)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argument_count, char** arguments) {
    if (argument_count < 2) {
        std::fprintf(stderr, "usage: %s <output-dir> <size>...\n", arguments[0]);
        return 2;
    }
    const std::filesystem::path out = arguments[1];
    const std::vector<Rgb> palette = toy_palette();
    const std::vector<Stroke> strokes = text_strokes();
    if (strokes.empty()) {
        std::fprintf(stderr, "the stroke font has no glyph for \"%s\"\n", ICON_TEXT);
        return 1;
    }

    for (int i = 2; i < argument_count; ++i) {
        const int size = std::atoi(arguments[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", arguments[i]);
            return 2;
        }
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        if (!write_into(out / folder / "apps" / "vorta.png",
                        encode_png(draw_icon(size, strokes, palette))))
            return 1;
    }
    const std::string svg = draw_svg(strokes, palette);
    return write_into(out / "scalable" / "apps" / "vorta.svg",
                      std::vector<uint8_t>(svg.begin(), svg.end()))
               ? 0
               : 1;
}
