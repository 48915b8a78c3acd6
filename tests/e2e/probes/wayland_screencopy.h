// The client side of wlroots compositors' screen copies, version 1, written
// out by hand from the requests and events the protocol documents (Debian
// ships no description of it to generate this from):
//
//   zwlr_screencopy_manager_v1
//     0 capture_output(frame: new zwlr_screencopy_frame_v1, overlay_cursor: int,
//                      output: wl_output)
//   zwlr_screencopy_frame_v1
//     request 0 copy(buffer: wl_buffer)
//     request 1 destroy()
//     event 0 buffer(format, width, height, stride: uint)   a wl_shm buffer that fits
//     event 1 flags(flags: uint)                            1: the rows are upside down
//     event 2 ready(tv_sec_hi, tv_sec_lo, tv_nsec: uint)    the copy is done
//     event 3 failed()
#pragma once

#include <wayland-client.h>

#include "wayland_request.h"

struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;

constexpr uint32_t ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT = 1;

struct zwlr_screencopy_frame_v1_listener {
    void (*buffer)(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
                   uint32_t height, uint32_t stride);
    void (*flags)(void* data, zwlr_screencopy_frame_v1* frame, uint32_t flags);
    void (*ready)(void* data, zwlr_screencopy_frame_v1* frame, uint32_t tv_sec_hi,
                  uint32_t tv_sec_lo, uint32_t tv_nsec);
    void (*failed)(void* data, zwlr_screencopy_frame_v1* frame);
};

inline const wl_interface* SCREENCOPY_FRAME_COPY_TYPES[] = {&wl_buffer_interface};
inline const wl_message SCREENCOPY_FRAME_REQUESTS[] = {
    {"copy", "o", SCREENCOPY_FRAME_COPY_TYPES},
    {"destroy", "", nullptr},
};
inline const wl_interface* SCREENCOPY_NO_TYPES[] = {nullptr, nullptr, nullptr, nullptr};
inline const wl_message SCREENCOPY_FRAME_EVENTS[] = {
    {"buffer", "uuuu", SCREENCOPY_NO_TYPES},
    {"flags", "u", SCREENCOPY_NO_TYPES},
    {"ready", "uuu", SCREENCOPY_NO_TYPES},
    {"failed", "", nullptr},
};
inline const wl_interface zwlr_screencopy_frame_v1_interface = {
    "zwlr_screencopy_frame_v1", 1, 2, SCREENCOPY_FRAME_REQUESTS, 4, SCREENCOPY_FRAME_EVENTS,
};

inline const wl_interface* SCREENCOPY_CAPTURE_TYPES[] = {
    &zwlr_screencopy_frame_v1_interface,
    nullptr,
    &wl_output_interface,
};
inline const wl_message SCREENCOPY_MANAGER_REQUESTS[] = {
    {"capture_output", "nio", SCREENCOPY_CAPTURE_TYPES},
};
inline const wl_interface zwlr_screencopy_manager_v1_interface = {
    "zwlr_screencopy_manager_v1", 1, 1, SCREENCOPY_MANAGER_REQUESTS, 0, nullptr,
};

inline zwlr_screencopy_frame_v1* zwlr_screencopy_manager_v1_capture_output(
    zwlr_screencopy_manager_v1* manager, int32_t overlay_cursor, wl_output* output) {
    return reinterpret_cast<zwlr_screencopy_frame_v1*>(wayland_request(
        manager, 0, &zwlr_screencopy_frame_v1_interface, 0, nullptr, overlay_cursor, output));
}

inline void zwlr_screencopy_frame_v1_add_listener(zwlr_screencopy_frame_v1* frame,
                                                  const zwlr_screencopy_frame_v1_listener* listener,
                                                  void* data) {
    wl_proxy_add_listener(
        reinterpret_cast<wl_proxy*>(frame),
        reinterpret_cast<void (**)(void)>(const_cast<zwlr_screencopy_frame_v1_listener*>(listener)),
        data);
}

inline void zwlr_screencopy_frame_v1_copy(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer) {
    wayland_request(frame, 0, nullptr, 0, buffer);
}

inline void zwlr_screencopy_frame_v1_destroy(zwlr_screencopy_frame_v1* frame) {
    wayland_request(frame, 1, nullptr, WL_MARSHAL_FLAG_DESTROY);
}
