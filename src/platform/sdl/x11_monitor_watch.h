#pragma once
#include <xcb/xcb.h>

// The X server's monitors as they change while the toy runs, watched on the
// toy's own X connection (x11_keyboard.h): RandR's changes of the screen,
// its CRTCs and its outputs, and the root window's ConfigureNotify, which is
// all an X server sends when a client sets or deletes a RandR monitor
// (xrandr --setmonitor, --delmonitor). SDL 2.26 follows only outputs that
// come and go. Nothing changes, nothing wakes. Only the files of
// src/platform/sdl include this.

// Selects the events on `connection`'s root window.
void x11_monitor_watch_start(xcb_connection_t* connection);
void x11_monitor_watch_stop();

// Whether `event` is one of them, noting the change if it is.
bool x11_monitor_watch_event(const xcb_generic_event_t* event);

// Whether the monitors may have changed since the last call.
bool x11_monitor_watch_take_change();
