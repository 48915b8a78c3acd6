#include "platform/sdl/wayland_buffers.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/decisions/picture_scaling.h"
#include "platform/sdl/wayland_outputs.h"
#include "viewporter-client-protocol.h"

namespace {
constexpr int XRGB8888_BYTES = 4;
// wl_shm pools are sized in a signed 32-bit integer.
constexpr std::size_t MAX_POOL_BYTES = INT32_MAX;

void released(void* data, wl_buffer*) {
    static_cast<WaylandBuffer*>(data)->busy = false;
}
const wl_buffer_listener BUFFER_LISTENER = {released};

void preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale_120) {
    static_cast<WaylandSurfaceBuffers*>(data)->preferred_scale_120 = scale_120;
}
const wp_fractional_scale_v1_listener FRACTIONAL_SCALE_LISTENER = {preferred_scale};

void destroy_buffer(WaylandBuffer& buffer) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
    buffer.buffer = nullptr;
    buffer.pixels = nullptr;
    buffer.busy = false;
    buffer.drawn = false;
}

// Only a viewport can leave a column out.
std::size_t stride_of(const WaylandSurfaceBuffers& record, const WaylandBufferShape& shape) {
    const int spare = record.viewport != nullptr && shape.spare_column ? 1 : 0;
    return static_cast<std::size_t>(shape.layout.buffer_width + spare) * XRGB8888_BYTES;
}

bool make_buffer(const WaylandSurfaceBuffers& record, WaylandBuffer& buffer,
                 const WaylandBufferShape& shape) {
    const WindowPixels& layout = shape.layout;
    const std::size_t stride = stride_of(record, shape);
    const std::size_t bytes = stride * static_cast<std::size_t>(layout.buffer_height);
    if (layout.buffer_width <= 0 || layout.buffer_height <= 0 || bytes > MAX_POOL_BYTES) {
        return false;
    }
    const int fd = memfd_create("vorta-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* pixels = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    // The pool and its buffer come on the queue of wl_shm, ours.
    wl_shm_pool* pool = wl_shm_create_pool(wayland_outputs_shm(), fd, static_cast<int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(
        pool, 0, static_cast<int32_t>(stride / XRGB8888_BYTES), layout.buffer_height,
        static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    wl_buffer_add_listener(buffer.buffer, &BUFFER_LISTENER, &buffer);
    buffer.pixels = static_cast<uint8_t*>(pixels);
    buffer.bytes = bytes;
    buffer.shape = shape;
    buffer.busy = false;
    buffer.drawn = false;
    return true;
}

// A buffer to draw into: a free one, else a new one while there are fewer
// than MAX_WAYLAND_BUFFERS; -1 when the compositor holds them all.
int buffer_to_draw(WaylandSurfaceBuffers& record, const WaylandBufferShape& shape) {
    int unused = -1;
    for (int i = 0; i < MAX_WAYLAND_BUFFERS; ++i) {
        const WaylandBuffer& buffer = record.buffers[i];
        if (buffer.buffer == nullptr) {
            if (unused < 0) unused = i;
        } else if (!buffer.busy) {
            return i;
        }
    }
    if (unused < 0) return -1;
    return make_buffer(record, record.buffers[unused], shape) ? unused : -1;
}

// The record as before its window had any: a window's record is big, and
// lives in static storage.
void forget_all(WaylandSurfaceBuffers& record) {
    std::memset(&record, 0, sizeof record);
    record.on_surface = -1;
}

void damage(const WaylandSurfaceBuffers& record, PixelRect rect) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(record.surface)) >=
        WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(record.surface, rect.x, rect.y, rect.width, rect.height);
    } else {
        // Damage in the surface's own coordinates would need the viewport's
        // scale: all of it is simpler, and such compositors are old.
        wl_surface_damage(record.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
}
}  // namespace

bool operator==(const WaylandBufferShape& a, const WaylandBufferShape& b) {
    return a.layout == b.layout && a.spare_column == b.spare_column;
}

bool wayland_buffers_attach(WaylandSurfaceBuffers& record, SDL_Window* window,
                            const WaylandBufferShape& shape) {
    forget_all(record);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr || info.info.wl.surface == nullptr ||
        !wayland_outputs_are_open()) {
        SDL_SetError("SDL hands out no Wayland surface for the window");
        return false;
    }
    record.display = info.info.wl.display;
    record.surface = info.info.wl.surface;
    // Both come on the queue of the globals they are made from, ours. SDL
    // makes neither for a window that is not high-DPI; a second of either
    // would end the connection.
    if (wp_viewporter* viewporter = wayland_outputs_viewporter()) {
        record.viewport = wp_viewporter_get_viewport(viewporter, record.surface);
    }
    if (wp_fractional_scale_manager_v1* manager = wayland_outputs_fractional_scale()) {
        record.fractional_scale =
            wp_fractional_scale_manager_v1_get_fractional_scale(manager, record.surface);
        wp_fractional_scale_v1_add_listener(record.fractional_scale, &FRACTIONAL_SCALE_LISTENER,
                                            &record);
    }
    // The first buffer now, so that a window that could never show a
    // picture (and would never be mapped) is given up at once.
    if (!make_buffer(record, record.buffers[0], shape)) {
        SDL_SetError("no shared memory for a picture of %d x %d pixels", shape.layout.buffer_width,
                     shape.layout.buffer_height);
        wayland_buffers_release(record);
        return false;
    }
    return true;
}

bool wayland_buffers_shown_as(const WaylandSurfaceBuffers& record,
                              const WaylandBufferShape& shape) {
    return record.on_surface >= 0 && record.shape == shape;
}

bool wayland_buffers_show(WaylandSurfaceBuffers& record, const IndexedPicture& picture,
                          const WaylandBufferShape& shape) {
    if (record.surface == nullptr) return false;
    for (WaylandBuffer& buffer : record.buffers) {
        // A new size: new buffers, and the old picture says nothing.
        if (buffer.buffer != nullptr && !(buffer.shape == shape)) {
            destroy_buffer(buffer);
            record.surface_lost = true;
        }
    }
    const WindowPixels& layout = shape.layout;
    const int chosen = buffer_to_draw(record, shape);
    if (chosen < 0) {
        // sway 1.7 keeps showing (and holding) a window's buffer of before a
        // configure until the window commits after acknowledging it, or
        // 200 ms have passed. SDL acknowledges configures without a commit;
        // committing nothing new now lets the old buffer go, and its release
        // wakes the toy to draw. (At the start the first pictures come
        // before the window's first configure.)
        wl_surface_commit(record.surface);
        wl_display_flush(record.display);
        return false;
    }
    WaylandBuffer& buffer = record.buffers[chosen];

    const ViewportRect view = picture_view(layout.screen_width, layout.screen_height);
    const bool shown_known =
        !record.surface_lost && record.on_surface >= 0 && record.buffers[record.on_surface].drawn;
    const PixelRect whole = {0, 0, layout.buffer_width, layout.buffer_height};
    const PixelRect changed =
        shown_known ? clip_rect(window_rect_of(
                                    view, changed_picture_rect(
                                              record.buffers[record.on_surface].picture, picture)),
                                layout.buffer_width, layout.buffer_height)
                    : whole;
    if (changed.width <= 0 || changed.height <= 0) return true;  // the screen shows it already

    ColourTable colours;
    xrgb8888_colours(picture, colours);
    const PixelTarget target = {buffer.pixels, stride_of(record, shape), layout.buffer_width,
                                layout.buffer_height, XRGB8888_BYTES};
    const PixelRect picture_rect =
        buffer.drawn ? changed_picture_rect(buffer.picture, picture) : WHOLE_PICTURE;
    draw_scaled_picture_on_screen(target, layout.screen_width, layout.screen_height, picture,
                                  colours, picture_rect, !buffer.drawn);
    std::memcpy(&buffer.picture, &picture, sizeof picture);
    buffer.drawn = true;

    wl_surface_attach(record.surface, buffer.buffer, 0, 0);
    if (record.viewport != nullptr) {
        wp_viewport_set_source(record.viewport, 0, 0, wl_fixed_from_int(layout.buffer_width),
                               wl_fixed_from_int(layout.buffer_height));
        wp_viewport_set_destination(record.viewport, layout.logical_width, layout.logical_height);
    }
    damage(record, changed);
    wl_surface_commit(record.surface);
    wl_display_flush(record.display);
    buffer.busy = true;
    record.on_surface = chosen;
    record.surface_lost = false;
    record.shape = shape;
    return true;
}

void wayland_buffers_surface_lost(WaylandSurfaceBuffers& record) {
    record.surface_lost = true;
}

void wayland_buffers_release(WaylandSurfaceBuffers& record) {
    for (WaylandBuffer& buffer : record.buffers) destroy_buffer(buffer);
    if (record.fractional_scale != nullptr) wp_fractional_scale_v1_destroy(record.fractional_scale);
    if (record.viewport != nullptr) wp_viewport_destroy(record.viewport);
    if (record.display != nullptr) wl_display_flush(record.display);
    forget_all(record);
}
