// The client side of the compositor's virtual keyboards, written out by hand
// from the requests the protocol documents (Debian ships no description of
// it to generate this from):
//
//   zwp_virtual_keyboard_manager_v1, version 1
//     0 create_virtual_keyboard(seat: wl_seat, id: new zwp_virtual_keyboard_v1)
//   zwp_virtual_keyboard_v1, version 1
//     0 keymap(format: uint, fd: fd, size: uint)
//     1 key(time: uint, key: uint, state: uint)      key is an evdev code
//     2 modifiers(depressed, latched, locked, group: uint)
//     3 destroy()
//
// Neither interface has events.
#pragma once

#include <wayland-client.h>

#include "wayland_request.h"

struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

inline const wl_message VIRTUAL_KEYBOARD_REQUESTS[] = {
    {"keymap", "uhu", nullptr},
    {"key", "uuu", nullptr},
    {"modifiers", "uuuu", nullptr},
    {"destroy", "", nullptr},
};
inline const wl_interface zwp_virtual_keyboard_v1_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, VIRTUAL_KEYBOARD_REQUESTS, 0, nullptr,
};

inline const wl_interface* VIRTUAL_KEYBOARD_MANAGER_CREATE_TYPES[] = {
    &wl_seat_interface,
    &zwp_virtual_keyboard_v1_interface,
};
inline const wl_message VIRTUAL_KEYBOARD_MANAGER_REQUESTS[] = {
    {"create_virtual_keyboard", "on", VIRTUAL_KEYBOARD_MANAGER_CREATE_TYPES},
};
inline const wl_interface zwp_virtual_keyboard_manager_v1_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, VIRTUAL_KEYBOARD_MANAGER_REQUESTS, 0, nullptr,
};

inline zwp_virtual_keyboard_v1* zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
    zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat) {
    return reinterpret_cast<zwp_virtual_keyboard_v1*>(
        wayland_request(manager, 0, &zwp_virtual_keyboard_v1_interface, 0, seat, nullptr));
}

inline void zwp_virtual_keyboard_v1_keymap(zwp_virtual_keyboard_v1* keyboard, uint32_t format,
                                           int fd, uint32_t size) {
    wayland_request(keyboard, 0, nullptr, 0, format, fd, size);
}

inline void zwp_virtual_keyboard_v1_key(zwp_virtual_keyboard_v1* keyboard, uint32_t time_ms,
                                        uint32_t key, uint32_t state) {
    wayland_request(keyboard, 1, nullptr, 0, time_ms, key, state);
}

inline void zwp_virtual_keyboard_v1_modifiers(zwp_virtual_keyboard_v1* keyboard, uint32_t depressed,
                                              uint32_t latched, uint32_t locked, uint32_t group) {
    wayland_request(keyboard, 2, nullptr, 0, depressed, latched, locked, group);
}

inline void zwp_virtual_keyboard_v1_destroy(zwp_virtual_keyboard_v1* keyboard) {
    wayland_request(keyboard, 3, nullptr, WL_MARSHAL_FLAG_DESTROY);
}
