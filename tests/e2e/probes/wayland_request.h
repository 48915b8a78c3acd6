// Sending a request of a protocol whose client side is written out by hand,
// as the code that wayland-scanner generates sends it: on the object's own
// version, making an object of `made`'s interface when the request creates
// one (null otherwise), with WL_MARSHAL_FLAG_DESTROY in `flags` for a
// destructor.
#pragma once

#include <wayland-client.h>

template <typename Object, typename... Arguments>
wl_proxy* wayland_request(Object* object, uint32_t opcode, const wl_interface* made, uint32_t flags,
                          Arguments... arguments) {
    auto* proxy = reinterpret_cast<wl_proxy*>(object);
    return wl_proxy_marshal_flags(proxy, opcode, made, wl_proxy_get_version(proxy), flags,
                                  arguments...);
}
