// One output of a wlroots compositor (sway) exactly as the compositor has
// it, pixel for pixel: grim scales its copy by the output's scale and back,
// which at 175 % loses a row.
//
//   wayland_output_shot NAME FILE   writes the output called NAME (wl_output's
//                                   name) to FILE as raw 8-bit RGB, top row
//                                   first, and prints "WIDTHxHEIGHT"
//
// Exit code 0 once written, 1 when the copy failed, 2 on a wrong call, 3 when
// the compositor offers no screen copies or no such output.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wayland_output_copy.h"

namespace {
// wl_output 4 names its outputs.
constexpr uint32_t NAMED_OUTPUT_VERSION = 4;

struct Named {
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    std::vector<wl_output*> outputs;
    std::vector<std::string> names;
};

void on_global(Named& named, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
    bind_global(registry, name, interface, wl_shm_interface, named.shm);
    bind_global(registry, name, interface, zwlr_screencopy_manager_v1_interface, named.screencopy);
    if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= NAMED_OUTPUT_VERSION) {
        named.outputs.push_back(static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, NAMED_OUTPUT_VERSION)));
    }
}

void on_name(void* data, wl_output*, const char* name) {
    static_cast<std::string*>(data)->assign(name);
}
void ignore_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                     const char*, int32_t) {}
void ignore_mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void ignore_done(void*, wl_output*) {}
void ignore_scale(void*, wl_output*, int32_t) {}
void ignore_description(void*, wl_output*, const char*) {}
const wl_output_listener OUTPUT_LISTENER = {ignore_geometry, ignore_mode, ignore_done,
                                            ignore_scale,    on_name,     ignore_description};

// The copy's pixels as 8-bit RGB, top row first, whatever the order of its
// channels and rows.
bool write_rgb(const Copy& copy, const char* path) {
    const bool rgb_order =
        copy.format == WL_SHM_FORMAT_XBGR8888 || copy.format == WL_SHM_FORMAT_ABGR8888;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(copy.width) * copy.height * 3);
    for (uint32_t row = 0; row < copy.height; ++row) {
        const uint32_t y = (copy.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0
                               ? copy.height - 1 - row
                               : row;
        const uint8_t* line = copy.pixels + static_cast<std::size_t>(y) * copy.stride;
        uint8_t* out = rgb.data() + static_cast<std::size_t>(row) * copy.width * 3;
        for (uint32_t x = 0; x < copy.width; ++x) {
            const uint8_t* pixel = line + 4 * x;
            out[3 * x] = rgb_order ? pixel[0] : pixel[2];
            out[3 * x + 1] = pixel[1];
            out[3 * x + 2] = rgb_order ? pixel[2] : pixel[0];
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return std::fclose(file) == 0 && written;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-NAME FILE\n", argv[0]);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 3;
    Named named;
    named.registry = bind_globals<on_global>(display, named);
    named.names.resize(named.outputs.size());
    for (std::size_t i = 0; i < named.outputs.size(); ++i) {
        wl_output_add_listener(named.outputs[i], &OUTPUT_LISTENER, &named.names[i]);
    }
    wl_display_roundtrip(display);
    int code = 3;
    for (std::size_t i = 0; i < named.outputs.size(); ++i) {
        if (named.shm == nullptr || named.screencopy == nullptr || named.names[i] != argv[1]) {
            continue;
        }
        Copy copy;
        copy.shm = named.shm;
        code = copy_output(display, named.screencopy, named.outputs[i], copy) &&
                       write_rgb(copy, argv[2])
                   ? 0
                   : 1;
        if (code == 0) std::printf("%ux%u\n", copy.width, copy.height);
        release(copy);
        break;
    }
    for (wl_output* output : named.outputs) wl_output_destroy(output);
    if (named.screencopy != nullptr) {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(named.screencopy));
    }
    if (named.shm != nullptr) wl_shm_destroy(named.shm);
    wl_registry_destroy(named.registry);
    wl_display_disconnect(display);
    return code;
}
