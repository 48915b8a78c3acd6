#pragma once
#include <SDL.h>
#include <wayland-client.h>

#include <cstddef>

#include "platform/decisions/output_scale.h"
#include "platform/platform.h"

struct wp_viewport;
struct wp_fractional_scale_v1;

// A window's picture on SDL's wayland driver: drawn into shared-memory
// buffers of our own and attached to the window's own wl_surface, with no
// OpenGL at all. SDL 2.26's wayland driver has no window framebuffer; its
// window surface would be a texture of an OpenGL ES renderer.
//
// Each buffer has as many pixels as the window covers on its output
// (output_scale.h), and a viewport of ours shows it at the window's logical
// size. SDL, told nothing of high DPI, keeps the surface's buffer scale at 1
// and makes no viewport of its own. The events of these buffers come on the
// toy's own queue (wayland_outputs.h), so SDL's dispatch never sees them.

// Two buffers take turns: one on the compositor's screen, one being drawn.
// A picture that finds both held waits for the compositor to let one go
// (its wl_buffer.release wakes the toy's wait).
inline constexpr int MAX_WAYLAND_BUFFERS = 2;

// Where the toy's windows stand on outputs of several scales, each buffer
// has a column more than its window covers, which the viewport leaves out:
// sway 1.7 scans a buffer of its output's very size out directly, without
// composing, and with one output scanned out and another composed, the
// first one's copies (its screenshots, the tests' pictures) stop changing.
// A single window, or windows on unscaled outputs only, keep the faster way.
struct WaylandBufferShape {
    WindowPixels layout;
    bool spare_column;
};
bool operator==(const WaylandBufferShape& a, const WaylandBufferShape& b);

struct WaylandBuffer {
    wl_buffer* buffer;
    uint8_t* pixels;  // mapped shared memory, XRGB8888
    std::size_t bytes;
    WaylandBufferShape shape;  // what it was made for
    bool busy;                 // attached and not yet released by the compositor
    bool drawn;                // holds `picture` in full, with its black bands
    IndexedPicture picture;    // what the buffer shows when drawn
};

// Everything one window's buffers need; one record per window, which stays
// where it is while the window lives (the compositor's events find it by
// its address).
struct WaylandSurfaceBuffers {
    wl_display* display;  // SDL's connection
    wl_surface* surface;  // SDL's surface of the window
    wp_viewport* viewport;
    wp_fractional_scale_v1* fractional_scale;
    uint32_t preferred_scale_120;  // the compositor's scale for the surface; 0 for none named
    WaylandBuffer buffers[MAX_WAYLAND_BUFFERS];
    int on_surface;            // the buffer last attached, -1 for none
    bool surface_lost;         // the surface may not show our last buffer: damage all of it
    WaylandBufferShape shape;  // what the surface was last given
};

// Prepares `window`, a window of SDL's wayland driver, for buffers of ours
// (wayland_outputs_open() first) and makes its first buffer of `shape`;
// false, with the record empty again and the reason in SDL's error, when it
// cannot.
bool wayland_buffers_attach(WaylandSurfaceBuffers& record, SDL_Window* window,
                            const WaylandBufferShape& shape);

// Whether the surface was last given a buffer of `shape`.
bool wayland_buffers_shown_as(const WaylandSurfaceBuffers& record, const WaylandBufferShape& shape);

// Draws `picture` into a free buffer of `shape` and commits it to the
// surface, damaging only what changed. False when no buffer could be had
// (the compositor holds both, or shared memory ran out): show it again
// later.
bool wayland_buffers_show(WaylandSurfaceBuffers& record, const IndexedPicture& picture,
                          const WaylandBufferShape& shape);

// SDL may have taken the buffer off the surface (it does when it hides and
// shows a window again): the next show commits and damages the whole of it.
void wayland_buffers_surface_lost(WaylandSurfaceBuffers& record);

// Destroys the buffers and the surface's viewport; the record is empty again.
void wayland_buffers_release(WaylandSurfaceBuffers& record);
