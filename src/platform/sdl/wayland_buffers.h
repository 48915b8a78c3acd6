#pragma once
#include <SDL.h>
#include <wayland-client.h>

#include <cstddef>

#include "platform/platform.h"

// A window's picture on SDL's wayland driver: drawn into shared-memory
// buffers of our own and attached to the window's own wl_surface, with no
// OpenGL at all. SDL 2.26's wayland driver has no window framebuffer; its
// window surface would be a texture of an OpenGL ES renderer.
//
// The events of these buffers (wl_buffer.release) come on an event queue of
// ours, so SDL's dispatch never sees them.

// Two buffers take turns: one on the compositor's screen, one being drawn. A
// third only while the compositor holds both.
inline constexpr int MAX_WAYLAND_BUFFERS = 3;

struct WaylandBuffer {
    wl_buffer* buffer;
    uint8_t* pixels;  // mapped shared memory, XRGB8888
    std::size_t bytes;
    int width_px;
    int height_px;
    bool busy;               // attached and not yet released by the compositor
    bool drawn;              // holds `picture` in full, with its black bands
    IndexedPicture picture;  // what the buffer shows when drawn
};

// Everything one window's buffers need; one record per window.
struct WaylandSurfaceBuffers {
    wl_display* display;           // SDL's connection
    wl_surface* surface;           // SDL's surface of the window
    wl_display* display_on_queue;  // a wrapper of the display on `queue`
    wl_event_queue* queue;
    wl_shm* shm;
    WaylandBuffer buffers[MAX_WAYLAND_BUFFERS];
    int on_surface;     // the buffer last attached, -1 for none
    bool surface_lost;  // the surface may not show our last buffer: damage all of it
};

// Binds wl_shm on a queue of our own for `window`, a window of SDL's wayland
// driver, and makes its first buffer; false, with the record empty again and
// the reason in SDL's error, when it cannot.
bool wayland_buffers_attach(WaylandSurfaceBuffers& record, SDL_Window* window);

// Draws `picture` into a free buffer of `width_px` x `height_px` (the
// window's size in the output's pixels) and commits it to the surface,
// damaging only what changed. False when no buffer could be had (the
// compositor holds them all, or shared memory ran out): show it again later.
bool wayland_buffers_show(WaylandSurfaceBuffers& record, const IndexedPicture& picture,
                          int width_px, int height_px);

// SDL may have taken the buffer off the surface (it does when it hides and
// shows a window again): the next show commits and damages the whole of it.
void wayland_buffers_surface_lost(WaylandSurfaceBuffers& record);

// Destroys the buffers and the queue; the record is empty again.
void wayland_buffers_release(WaylandSurfaceBuffers& record);
