#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/sdl/sdl_face.h"

// A look at the X server's window manager on a connection of our own: its
// name, from the window it names in _NET_SUPPORTING_WM_CHECK (EWMH).

namespace {
// The window a property of `window` names, or None.
Window window_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &value) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(value);
    }
    if (value != nullptr) XFree(value);
    return named;
}

// A window manager that is gone may leave its check window named behind.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace

bool look_at_x11_window_manager(char* name, std::size_t name_bytes) {
    if (name_bytes == 0) return false;
    name[0] = '\0';
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_error);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Window manager = window_property(display, DefaultRootWindow(display), check);
    bool found = false;
    if (manager != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        const long longest = static_cast<long>(name_bytes / 4 + 1);
        if (XGetWindowProperty(display, manager, wm_name, 0, longest, False, utf8, &type, &format,
                               &count, &after, &value) == Success &&
            type == utf8 && format == 8 && value != nullptr) {
            const std::size_t length = count < name_bytes - 1 ? count : name_bytes - 1;
            std::memcpy(name, value, length);
            name[length] = '\0';
            found = true;
        }
        if (value != nullptr) XFree(value);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}
