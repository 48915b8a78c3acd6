// Copies of one output of a wlroots compositor (wlr-screencopy), into a
// wl_shm buffer kept from one copy to the next, and the compositor's globals
// they need: what the Wayland probes of tools/measure look at.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "wayland_globals.h"
#include "wayland_screencopy.h"

// One copy of the screen: the buffer the compositor asked for, and its fate.
struct Copy {
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
    bool done = false, failed = false;
};

inline void release(Copy& copy) {
    if (copy.buffer != nullptr) wl_buffer_destroy(copy.buffer);
    if (copy.pixels != nullptr) munmap(copy.pixels, copy.bytes);
    copy.buffer = nullptr;
    copy.pixels = nullptr;
}

// The compositor says what buffer it wants: one is made (or the last kept).
inline void on_buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
                      uint32_t height, uint32_t stride) {
    auto* copy = static_cast<Copy*>(data);
    if (copy->buffer == nullptr || format != copy->format || width != copy->width ||
        height != copy->height || stride != copy->stride) {
        release(*copy);
        copy->format = format;
        copy->width = width;
        copy->height = height;
        copy->stride = stride;
        copy->bytes = static_cast<std::size_t>(stride) * height;
        const int fd = memfd_create("vorta-screen", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(copy->bytes)) != 0) {
            if (fd >= 0) close(fd);
            copy->failed = true;
            return;
        }
        void* pixels = mmap(nullptr, copy->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            copy->failed = true;
            return;
        }
        copy->pixels = static_cast<uint8_t*>(pixels);
        wl_shm_pool* pool = wl_shm_create_pool(copy->shm, fd, static_cast<int32_t>(copy->bytes));
        copy->buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width),
                                                 static_cast<int32_t>(height),
                                                 static_cast<int32_t>(stride), format);
        wl_shm_pool_destroy(pool);
        close(fd);
    }
    zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
}
inline void on_flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<Copy*>(data)->flags = flags;
}
inline void on_ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Copy*>(data)->done = true;
}
inline void on_failed(void* data, zwlr_screencopy_frame_v1*) {
    auto* copy = static_cast<Copy*>(data);
    copy->done = true;
    copy->failed = true;
}
inline const zwlr_screencopy_frame_v1_listener FRAME_LISTENER = {on_buffer, on_flags, on_ready,
                                                                 on_failed};

// Copies the output once; false when the compositor could not.
inline bool copy_output(wl_display* display, zwlr_screencopy_manager_v1* screencopy,
                        wl_output* output, Copy& copy) {
    copy.done = copy.failed = false;
    zwlr_screencopy_frame_v1* frame =
        zwlr_screencopy_manager_v1_capture_output(screencopy, 0, output);
    zwlr_screencopy_frame_v1_add_listener(frame, &FRAME_LISTENER, &copy);
    while (!copy.done && wl_display_dispatch(display) >= 0) {
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    return copy.done && !copy.failed && copy.pixels != nullptr;
}

// What copies of the outputs need from the compositor, in the order it lists
// the outputs.
constexpr int MAX_OUTPUTS = 8;
struct Screens {
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    wl_output* outputs[MAX_OUTPUTS] = {};
    int output_count = 0;
};

inline void on_screen_global(Screens& screens, wl_registry* registry, uint32_t name,
                             const char* interface, uint32_t /*version*/) {
    bind_global(registry, name, interface, wl_shm_interface, screens.shm);
    bind_global(registry, name, interface, zwlr_screencopy_manager_v1_interface,
                screens.screencopy);
    if (screens.output_count < MAX_OUTPUTS &&
        bind_global(registry, name, interface, wl_output_interface,
                    screens.outputs[screens.output_count])) {
        ++screens.output_count;
    }
}

// Binds them; false, with a line on standard error naming `probe`, when the
// compositor offers no screen copies. screens_close frees what was bound
// either way.
inline bool screens_open(wl_display* display, Screens& screens, const char* probe) {
    screens.registry = bind_globals<on_screen_global>(display, screens);
    if (screens.shm != nullptr && screens.screencopy != nullptr && screens.output_count > 0) {
        return true;
    }
    std::fprintf(stderr, "%s: the compositor offers no screen copies\n", probe);
    return false;
}

inline void screens_close(Screens& screens) {
    if (screens.screencopy != nullptr) {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(screens.screencopy));
    }
    for (int i = 0; i < screens.output_count; ++i) wl_output_destroy(screens.outputs[i]);
    if (screens.shm != nullptr) wl_shm_destroy(screens.shm);
    wl_registry_destroy(screens.registry);
}
