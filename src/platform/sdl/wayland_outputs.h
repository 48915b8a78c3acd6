#pragma once
#include <SDL.h>
#include <wayland-client.h>

#include <cstdint>

#include "platform/decisions/monitor_plan.h"
#include "platform/decisions/output_scale.h"

struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

// What the toy's own buffers need of the compositor on SDL's wayland driver,
// on an event queue of the toy's own on SDL's connection: shared memory,
// viewports, the compositor's fractional scales where it has them, and its
// outputs: each one's mode, scale and logical place and size (wl_output and
// xdg-output), followed as outputs come, go and change. SDL 2.26 knows the
// outputs too, but keeps what it knows to itself and guesses fractional
// scales wrong. Only the files of src/platform/sdl include this.

// Binds the globals on a queue of its own on SDL's connection, that of
// `window`, and learns the outputs; false, with SDL's error saying why, when
// the compositor offers no shared memory.
bool wayland_outputs_open(SDL_Window* window);
void wayland_outputs_close();
bool wayland_outputs_are_open();

// The queue everything made from these globals answers on (buffers,
// viewports, fractional scales).
wl_event_queue* wayland_outputs_queue();
wl_shm* wayland_outputs_shm();
wp_viewporter* wayland_outputs_viewporter();                         // null when not offered
wp_fractional_scale_manager_v1* wayland_outputs_fractional_scale();  // null when not offered

// Reads what the compositor has sent without waiting and hands the queue's
// events to their listeners. SDL reads the same socket; libwayland's
// prepared reads let both.
void wayland_outputs_dispatch();

// The pixels of `window`, fullscreen on SDL's display `display_index`,
// which SDL has at `display_bounds` (its logical place and size): at the
// scale the compositor names for the window's surface
// (`preferred_scale_120`, in 120ths; 0 for none), else at the output's own
// scale; unscaled without a viewport to show a buffer of other than the
// window's size.
WindowPixels wayland_window_pixels(SDL_Window* window, int display_index,
                                   const MonitorRect& display_bounds, uint32_t preferred_scale_120);

// Asks the compositor to show `window` fullscreen on the output of SDL's
// display `display_index`. SDL 2.26 takes in an output's place and size
// only once (with xdg-output 3 it waits for one more wl_output.done than
// comes later), so after an output has changed, its bounds are stale and may
// cover those of an output plugged in since: SDL then asks for the window
// of the new output to be fullscreen on the old one.
void wayland_window_fullscreen_on(SDL_Window* window, int display_index);
