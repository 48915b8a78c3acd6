#include "platform/sdl/wayland_buffers.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/picture_scaling.h"

namespace {
constexpr int XRGB8888_BYTES = 4;
// wl_shm pools are sized in a signed 32-bit integer.
constexpr std::size_t MAX_POOL_BYTES = INT32_MAX;
// How long to wait for the compositor to let go of a buffer: about a frame
// (60 Hz) before a third buffer is made, and up to 100 ms once all are made,
// before the picture is left for the next show.
constexpr int FRAME_WAIT_MS = 20;
constexpr int LAST_BUFFER_WAIT_MS = 100;

void released(void* data, wl_buffer*) {
    static_cast<WaylandBuffer*>(data)->busy = false;
}
const wl_buffer_listener BUFFER_LISTENER = {released};

void note_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t) {
    auto* record = static_cast<WaylandSurfaceBuffers*>(data);
    if (record->shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
        // Version 1 has all we use; XRGB8888 is a format every compositor takes.
        record->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void forget_global(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER = {note_global, forget_global};

void destroy_buffer(WaylandBuffer& buffer) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
    buffer.buffer = nullptr;
    buffer.pixels = nullptr;
    buffer.busy = false;
    buffer.drawn = false;
}

bool make_buffer(WaylandSurfaceBuffers& record, WaylandBuffer& buffer, int width_px,
                 int height_px) {
    const std::size_t stride = static_cast<std::size_t>(width_px) * XRGB8888_BYTES;
    const std::size_t bytes = stride * static_cast<std::size_t>(height_px);
    if (width_px <= 0 || height_px <= 0 || bytes > MAX_POOL_BYTES) return false;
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
    wl_shm_pool* pool = wl_shm_create_pool(record.shm, fd, static_cast<int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width_px, height_px,
                                              static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    wl_buffer_add_listener(buffer.buffer, &BUFFER_LISTENER, &buffer);
    buffer.pixels = static_cast<uint8_t*>(pixels);
    buffer.bytes = bytes;
    buffer.width_px = width_px;
    buffer.height_px = height_px;
    buffer.busy = false;
    buffer.drawn = false;
    return true;
}

// Reads what the compositor has sent without SDL's help and hands our
// queue's events to their listeners, waiting up to `timeout_ms` for more.
// SDL reads the same socket; libwayland's prepared reads let both.
void take_events(WaylandSurfaceBuffers& record, int timeout_ms) {
    while (wl_display_prepare_read_queue(record.display, record.queue) != 0) {
        wl_display_dispatch_queue_pending(record.display, record.queue);
    }
    wl_display_flush(record.display);
    pollfd socket = {wl_display_get_fd(record.display), POLLIN, 0};
    if (poll(&socket, 1, timeout_ms) > 0) {
        wl_display_read_events(record.display);
    } else {
        wl_display_cancel_read(record.display);
    }
    wl_display_dispatch_queue_pending(record.display, record.queue);
}

int free_buffer(const WaylandSurfaceBuffers& record) {
    for (int i = 0; i < MAX_WAYLAND_BUFFERS; ++i) {
        if (record.buffers[i].buffer != nullptr && !record.buffers[i].busy) return i;
    }
    return -1;
}

// A buffer to draw into: a free one; else the first one the compositor lets
// go of within a short wait; else one more, up to MAX_WAYLAND_BUFFERS. -1
// when none: the compositor holds every one.
int buffer_to_draw(WaylandSurfaceBuffers& record, int width_px, int height_px) {
    take_events(record, 0);
    int chosen = free_buffer(record);
    if (chosen >= 0) return chosen;
    int unused = -1;
    int made = 0;
    for (int i = MAX_WAYLAND_BUFFERS - 1; i >= 0; --i) {
        if (record.buffers[i].buffer == nullptr) {
            unused = i;
        } else {
            ++made;
        }
    }
    // The first buffer stays on the screen until a second replaces it.
    if (made >= 2) {
        // A compositor lets go of the buffer it showed before once it has
        // taken the new one, or once it has drawn its next frame with it: a
        // round trip and a frame's wait, before a buffer more is worth its
        // memory (33 MB at 3840 x 2160). sway 1.7 keeps both of a pair
        // committed within a few milliseconds of each other (as the banner's
        // first pictures are) until a later commit.
        wl_display_roundtrip_queue(record.display, record.queue);
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(unused >= 0 ? FRAME_WAIT_MS : LAST_BUFFER_WAIT_MS);
        for (;;) {
            if ((chosen = free_buffer(record)) >= 0) return chosen;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            take_events(record, static_cast<int>(left.count()));
        }
    }
    if (unused < 0) return -1;
    return make_buffer(record, record.buffers[unused], width_px, height_px) ? unused : -1;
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
        // Damage in the surface's own coordinates would need SDL's scale:
        // all of it is simpler, and such compositors are old.
        wl_surface_damage(record.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
}
}  // namespace

bool wayland_buffers_attach(WaylandSurfaceBuffers& record, SDL_Window* window) {
    forget_all(record);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
        SDL_SetError("SDL hands out no Wayland surface for the window");
        return false;
    }
    record.display = info.info.wl.display;
    record.surface = info.info.wl.surface;
    record.queue = wl_display_create_queue(record.display);
    record.display_on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(record.display));
    if (record.queue == nullptr || record.display_on_queue == nullptr) {
        SDL_SetError("no Wayland event queue of our own");
        wayland_buffers_release(record);
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(record.display_on_queue), record.queue);
    wl_registry* registry = wl_display_get_registry(record.display_on_queue);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &record);
    wl_display_roundtrip_queue(record.display, record.queue);
    wl_registry_destroy(registry);
    if (record.shm == nullptr) {
        SDL_SetError("the compositor offers no shared memory (wl_shm)");
        wayland_buffers_release(record);
        return false;
    }
    // The first buffer now, so that a window that could never show a
    // picture (and would never be mapped) is given up at once.
    int width_px = 0, height_px = 0;
    SDL_GetWindowSizeInPixels(window, &width_px, &height_px);
    if (!make_buffer(record, record.buffers[0], width_px, height_px)) {
        SDL_SetError("no shared memory for a picture of %d x %d pixels", width_px, height_px);
        wayland_buffers_release(record);
        return false;
    }
    return true;
}

bool wayland_buffers_show(WaylandSurfaceBuffers& record, const IndexedPicture& picture,
                          int width_px, int height_px) {
    if (record.shm == nullptr) return false;
    for (WaylandBuffer& buffer : record.buffers) {
        // A new size: new buffers, and the old picture says nothing.
        if (buffer.buffer != nullptr &&
            (buffer.width_px != width_px || buffer.height_px != height_px)) {
            destroy_buffer(buffer);
            record.surface_lost = true;
        }
    }
    const int chosen = buffer_to_draw(record, width_px, height_px);
    if (chosen < 0) return false;
    WaylandBuffer& buffer = record.buffers[chosen];

    const ViewportRect view = picture_view(width_px, height_px);
    const bool shown_known =
        !record.surface_lost && record.on_surface >= 0 && record.buffers[record.on_surface].drawn;
    const PixelRect changed =
        shown_known ? window_rect_of(view, changed_picture_rect(
                                               record.buffers[record.on_surface].picture, picture))
                    : PixelRect{0, 0, width_px, height_px};
    if (changed.width <= 0 || changed.height <= 0) return true;  // the screen shows it already

    ColourTable colours;
    xrgb8888_colours(picture, colours);
    const PixelTarget target = {buffer.pixels, static_cast<std::size_t>(width_px) * XRGB8888_BYTES,
                                width_px, height_px, XRGB8888_BYTES};
    if (buffer.drawn) {
        draw_scaled_picture(target, picture, colours, changed_picture_rect(buffer.picture, picture),
                            false);
    } else {
        draw_scaled_picture(target, picture, colours, WHOLE_PICTURE, true);
    }
    std::memcpy(&buffer.picture, &picture, sizeof picture);
    buffer.drawn = true;

    wl_surface_attach(record.surface, buffer.buffer, 0, 0);
    damage(record, changed);
    wl_surface_commit(record.surface);
    wl_display_flush(record.display);
    buffer.busy = true;
    record.on_surface = chosen;
    record.surface_lost = false;
    return true;
}

void wayland_buffers_surface_lost(WaylandSurfaceBuffers& record) {
    record.surface_lost = true;
}

void wayland_buffers_release(WaylandSurfaceBuffers& record) {
    for (WaylandBuffer& buffer : record.buffers) destroy_buffer(buffer);
    if (record.shm != nullptr) wl_shm_destroy(record.shm);
    if (record.display_on_queue != nullptr) wl_proxy_wrapper_destroy(record.display_on_queue);
    if (record.queue != nullptr) {
        if (record.display != nullptr) wl_display_flush(record.display);
        wl_event_queue_destroy(record.queue);
    }
    forget_all(record);
}
