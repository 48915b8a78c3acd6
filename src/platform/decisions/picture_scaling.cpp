/*
 * Draws a palette picture into a pixel buffer at the window's size, and works out which part needs
 * drawing. changed_picture_rect compares two pictures, window_rect_of maps the result to window
 * pixels, and the draw functions clip that to the target and look each pixel up in a colour table.
 * The table must be filled from the picture's palette beforehand. Mapping and drawing have to
 * agree on the same rounding, or a partial redraw would leave stale pixels at its edges. Row
 * drawing shares one static column table, so two draws must not run at once.
 */
#include "platform/decisions/picture_scaling.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {
// The bits of a palette colour that the DAC shows: six per channel.
constexpr uint32_t SHOWN_LEVELS = 0x003F3F3F;
constexpr uint32_t XRGB8888_OPAQUE = 0xFF000000;

// Which picture column each window column of the span being drawn shows.
uint16_t source_column[MAX_ROW_PIXELS];

// The first offset of a span of `span_length` pixels showing
// `source_length` picture pixels whose picture pixel is `index` or later
// (source_index's inverse): the smallest o with (2o + 1) * S >= 2 * W * index.
int first_offset_showing(int index, int span_length, int source_length) {
    if (index <= 0) return 0;
    if (index >= source_length) return span_length;
    // The smallest o is (2 * W * index - S) / (2 * S) rounded up. For 320 picture pixels over a
    // span of 800, index 1 gives 1280 / 640 = 2 and index 2 gives 2880 / 640 = 4.5, so 5: picture
    // pixel 1 fills offsets 2 to 4. The 64-bit product keeps large spans from overflowing.
    const int64_t numerator = 2 * int64_t{span_length} * index - source_length;
    const int64_t denominator = 2 * int64_t{source_length};
    const int64_t offset = (numerator + denominator - 1) / denominator;
    return static_cast<int>(std::clamp<int64_t>(offset, 0, span_length));
}

bool is_empty(PixelRect rect) {
    return rect.width <= 0 || rect.height <= 0;
}

// Checks no bounds: x and y must already be clipped to the target.
uint8_t* pixel_at(const PixelTarget& target, int x, int y) {
    return target.pixels + static_cast<std::size_t>(y) * target.pitch_bytes +
           static_cast<std::size_t>(x) * target.bytes_per_pixel;
}

template <int BYTES>
void store_pixel(uint8_t* destination, uint32_t value) {
    if constexpr (BYTES == 4) {
        // memcpy lets the destination have any alignment, which a cast to a wider pointer would
        // not.
        std::memcpy(destination, &value, 4);
    } else if constexpr (BYTES == 2) {
        const auto narrow = static_cast<uint16_t>(value);
        std::memcpy(destination, &narrow, 2);
    } else if constexpr (BYTES == 3) {
        // The low three bytes of the value, in the machine's byte order.
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        // 0x00112233 lies in memory as 33 22 11 00 on a little-endian machine and 00 11 22 33 on a
        // big-endian one, so the unused byte is skipped at the end or at the start.
        const bool big_endian = std::endian::native == std::endian::big;
        std::memcpy(destination, bytes + (big_endian ? 1 : 0), 3);
    } else {
        *destination = static_cast<uint8_t>(value);
    }
}

template <int BYTES>
void fill_rect(const PixelTarget& target, PixelRect rect, uint32_t value) {
    if (is_empty(rect)) return;
    uint8_t* first_row = pixel_at(target, rect.x, rect.y);
    for (std::ptrdiff_t x = 0; x < rect.width; ++x)
        store_pixel<BYTES>(first_row + x * BYTES, value);
    const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * BYTES;
    // Later rows are copies of the first. Only the rectangle's own bytes are copied, never the
    // whole pitch, so pixels beside it stay as they are.
    for (int y = 1; y < rect.height; ++y) {
        std::memcpy(first_row + y * target.pitch_bytes, first_row, row_bytes);
    }
}

template <int BYTES>
void draw_rows(const PixelTarget& target, const IndexedPicture& picture, const ColourTable& colours,
               ViewportRect view, PixelRect rect) {
    // The column mapping is the same for every row, so it is worked out once. rect must lie inside
    // view, whose width picture_view caps at MAX_ROW_PIXELS; a wider one would run past the table.
    for (int x = 0; x < rect.width; ++x) {
        source_column[x] =
            static_cast<uint16_t>(source_index(rect.x + x - view.x, view.width, SCREEN_WIDTH));
    }
    const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * BYTES;
    // No source row is -1, so the first row is always drawn and previous_row is set before it is
    // copied from.
    int previous_source_row = -1;
    const uint8_t* previous_row = nullptr;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* row = pixel_at(target, rect.x, y);
        const int source_row = source_index(y - view.y, view.height, SCREEN_HEIGHT);
        if (source_row == previous_source_row) {
            std::memcpy(row, previous_row, row_bytes);  // a taller pixel: the same row again
            continue;
        }
        const uint8_t* source = picture.pixels[source_row];
        for (std::ptrdiff_t x = 0; x < rect.width; ++x) {
            store_pixel<BYTES>(row + x * BYTES, colours.entries[source[source_column[x]]]);
        }
        previous_source_row = source_row;
        previous_row = row;
    }
}

template <int BYTES>
void draw(const PixelTarget& target, const IndexedPicture& picture, const ColourTable& colours,
          ViewportRect view, PixelRect rect, bool with_bands) {
    if (with_bands) {
        // Around the picture as the screen has it, each band cut to the target.
        const int right = view.x + view.width;
        const int bottom = view.y + view.height;
        // The top and bottom bands take the full width and the side bands only the view's height,
        // so none overlap. A 1440 x 1080 view at 240, 0 on a 1920 x 1080 target leaves two side
        // bands of 240. A target smaller than the screen can make a size negative, which clipping
        // turns into an empty band.
        const PixelRect bands[4] = {
            {0, 0, target.width, view.y},
            {0, bottom, target.width, target.height - bottom},
            {0, view.y, view.x, view.height},
            {right, view.y, target.width - right, view.height},
        };
        for (const PixelRect& band : bands) {
            fill_rect<BYTES>(target, clip_rect(band, target.width, target.height), colours.black);
        }
    }
    if (!is_empty(rect)) draw_rows<BYTES>(target, picture, colours, view, rect);
}
}  // namespace

ViewportRect picture_view(int width, int height) {
    ViewportRect view = fit_four_by_three(width, height);
    // Keeps a row within source_column; view.x is left as fitted.
    view.width = std::min(view.width, MAX_ROW_PIXELS);
    return view;
}

// Both edges go through the same rounding, so picture rectangles that touch give window rectangles
// that touch, without gap or overlap. In a view smaller than the picture a thin rectangle may show
// on no pixel at all, and the result is then empty.
PixelRect window_rect_of(ViewportRect view, PixelRect picture_rect) {
    if (is_empty(picture_rect)) return {0, 0, 0, 0};
    const int left = first_offset_showing(picture_rect.x, view.width, SCREEN_WIDTH);
    const int right =
        first_offset_showing(picture_rect.x + picture_rect.width, view.width, SCREEN_WIDTH);
    const int top = first_offset_showing(picture_rect.y, view.height, SCREEN_HEIGHT);
    const int bottom =
        first_offset_showing(picture_rect.y + picture_rect.height, view.height, SCREEN_HEIGHT);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {view.x + left, view.y + top, right - left, bottom - top};
}

PixelRect changed_picture_rect(const IndexedPicture& before, const IndexedPicture& now) {
    bool entry_changed[PALETTE_ENTRIES];
    bool any_entry_changed = false;
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
        // Changes outside the shown bits are ignored, as they would not alter the screen.
        entry_changed[i] = ((before.palette[i] ^ now.palette[i]) & SHOWN_LEVELS) != 0;
        any_entry_changed = any_entry_changed || entry_changed[i];
    }
    int left = SCREEN_WIDTH, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint8_t* old_row = before.pixels[y];
        const uint8_t* new_row = now.pixels[y];
        // Equal indexes prove a row unchanged only while the palette is the same; once an entry
        // differs, each pixel has to be looked at.
        if (!any_entry_changed && std::memcmp(old_row, new_row, SCREEN_WIDTH) == 0) continue;
        bool row_changed = false;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Testing the new index's entry is enough, because a pixel whose index differs already
            // counts. Two indexes of one colour count as a change too, which only makes the
            // rectangle larger.
            if (old_row[x] != new_row[x] || entry_changed[new_row[x]]) {
                left = std::min(left, x);
                right = std::max(right, x);
                row_changed = true;
            }
        }
        if (row_changed) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (top < 0) return {0, 0, 0, 0};
    // right and bottom are the last changed pixels, hence the 1: columns 10 to 12 are 3 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

// Cuts at both ends: x = -5 with width 20 becomes x = 0 with width 15. Whatever falls wholly
// outside comes back as all zeros.
PixelRect clip_rect(PixelRect rect, int width, int height) {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, width);
    const int bottom = std::min(rect.y + rect.height, height);
    if (is_empty(rect) || right <= left || bottom <= top) return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

PixelRect draw_scaled_picture(const PixelTarget& target, const IndexedPicture& picture,
                              const ColourTable& colours, PixelRect picture_rect, bool with_bands) {
    return draw_scaled_picture_on_screen(target, target.width, target.height, picture, colours,
                                         picture_rect, with_bands);
}

// The view is fitted to the screen but clipped to the target, so a 1919 wide buffer of a 1920 wide
// screen loses the last column instead of shifting or rescaling the picture.
PixelRect draw_scaled_picture_on_screen(const PixelTarget& target, int screen_width,
                                        int screen_height, const IndexedPicture& picture,
                                        const ColourTable& colours, PixelRect picture_rect,
                                        bool with_bands) {
    const ViewportRect view = picture_view(screen_width, screen_height);
    const PixelRect rect =
        clip_rect(window_rect_of(view, picture_rect), target.width, target.height);
    switch (target.bytes_per_pixel) {
        case 4:
            draw<4>(target, picture, colours, view, rect, with_bands);
            break;
        case 3:
            draw<3>(target, picture, colours, view, rect, with_bands);
            break;
        case 2:
            draw<2>(target, picture, colours, view, rect, with_bands);
            break;
        case 1:
            draw<1>(target, picture, colours, view, rect, with_bands);
            break;
        default:
            // Any other pixel size draws nothing, bands included, and reports an empty rectangle.
            return {0, 0, 0, 0};
    }
    // Covers the picture's part only; bands drawn around it are not included.
    return rect;
}

void xrgb8888_colours(const IndexedPicture& picture, ColourTable& colours) {
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
        const Rgb8 rgb = palette_colour_to_rgb(picture.palette[i]);
        // Full red with no green or blue becomes 0xFFFF0000.
        colours.entries[i] =
            XRGB8888_OPAQUE | uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
    }
    // Black is fixed rather than taken from the palette, so palette changes never tint the bands.
    colours.black = XRGB8888_OPAQUE;
}
