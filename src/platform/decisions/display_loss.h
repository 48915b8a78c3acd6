#pragma once

// What the toy says when the desktop's display connection is lost under it:
// the compositor or X server ended or crashed, or the session was logged out.
// With the connection gone the window is gone for good, so the toy ends.
//
// Pure: the caller passes what the display library reports.

enum class DisplayKind {
    NONE,     // no window open: nothing to lose
    WAYLAND,  // a Wayland compositor, watched through wl_display_get_error()
    X11,      // an X server (also Xwayland); Xlib calls its handler when the connection breaks
};

// Why the window is gone, in words for the person at the desktop; nullptr
// while the connection holds. For Wayland, `error` is wl_display_get_error():
// 0 while the connection holds, else the errno of its failure. For X11 the
// question is asked only from Xlib's handler of a broken connection, so the
// connection is gone whatever `error` (errno then) says.
const char* display_loss_reason(DisplayKind kind, int error);
