// The client side of wlroots' virtual pointers, written out by hand from the
// requests the protocol documents (Debian ships no description of it to
// generate this from). Only what the tests use:
//
//   zwlr_virtual_pointer_manager_v1, version 1
//     0 create_virtual_pointer(seat: ?wl_seat, id: new zwlr_virtual_pointer_v1)
//     1 destroy()
//   zwlr_virtual_pointer_v1, version 1
//     0 motion(time: uint, dx: fixed, dy: fixed)
//     1 motion_absolute(time, x, y, x_extent, y_extent: uint)
//     2 button(time, button, state: uint)
//     3 axis(time, axis: uint, value: fixed)
//     4 frame()
//     5 axis_source(axis_source: uint)
//     6 axis_stop(time, axis: uint)
//     7 axis_discrete(time, axis: uint, value: fixed, discrete: int)
//     8 destroy()
//
// Neither interface has events.
#pragma once

#include <wayland-client.h>

struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

inline const wl_message VIRTUAL_POINTER_REQUESTS[] = {
    {"motion", "uff", nullptr},   {"motion_absolute", "uuuuu", nullptr},
    {"button", "uuu", nullptr},   {"axis", "uuf", nullptr},
    {"frame", "", nullptr},       {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr}, {"axis_discrete", "uufi", nullptr},
    {"destroy", "", nullptr},
};
inline const wl_interface zwlr_virtual_pointer_v1_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, VIRTUAL_POINTER_REQUESTS, 0, nullptr,
};

inline const wl_interface* VIRTUAL_POINTER_MANAGER_CREATE_TYPES[] = {
    &wl_seat_interface,
    &zwlr_virtual_pointer_v1_interface,
};
inline const wl_message VIRTUAL_POINTER_MANAGER_REQUESTS[] = {
    {"create_virtual_pointer", "?on", VIRTUAL_POINTER_MANAGER_CREATE_TYPES},
    {"destroy", "", nullptr},
};
inline const wl_interface zwlr_virtual_pointer_manager_v1_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, VIRTUAL_POINTER_MANAGER_REQUESTS, 0, nullptr,
};

inline zwlr_virtual_pointer_v1* zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
    zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat) {
    auto* proxy = reinterpret_cast<wl_proxy*>(manager);
    return reinterpret_cast<zwlr_virtual_pointer_v1*>(
        wl_proxy_marshal_flags(proxy, 0, &zwlr_virtual_pointer_v1_interface,
                               wl_proxy_get_version(proxy), 0, seat, nullptr));
}

inline void zwlr_virtual_pointer_manager_v1_destroy(zwlr_virtual_pointer_manager_v1* manager) {
    auto* proxy = reinterpret_cast<wl_proxy*>(manager);
    wl_proxy_marshal_flags(proxy, 1, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

inline void zwlr_virtual_pointer_v1_motion(zwlr_virtual_pointer_v1* pointer, uint32_t time_ms,
                                           wl_fixed_t dx, wl_fixed_t dy) {
    auto* proxy = reinterpret_cast<wl_proxy*>(pointer);
    wl_proxy_marshal_flags(proxy, 0, nullptr, wl_proxy_get_version(proxy), 0, time_ms, dx, dy);
}

inline void zwlr_virtual_pointer_v1_frame(zwlr_virtual_pointer_v1* pointer) {
    auto* proxy = reinterpret_cast<wl_proxy*>(pointer);
    wl_proxy_marshal_flags(proxy, 4, nullptr, wl_proxy_get_version(proxy), 0);
}

inline void zwlr_virtual_pointer_v1_destroy(zwlr_virtual_pointer_v1* pointer) {
    auto* proxy = reinterpret_cast<wl_proxy*>(pointer);
    wl_proxy_marshal_flags(proxy, 8, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}
