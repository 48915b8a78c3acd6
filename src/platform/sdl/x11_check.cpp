/*
 * Questions the X server on short-lived connections, each opened and closed within one call, so
 * nothing is remembered between calls and SDL's event stream is left alone. A server that cannot
 * be reached gives false, zero monitors or SCREEN_VISUAL. The fullscreen request alone goes over
 * SDL's own connection, which stays open, and it has to be made before the window is mapped.
 */
#include "platform/sdl/x11_check.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <vector>

#include "platform/decisions/visual_choice.h"

// A look at the X server on a connection of our own: its window manager's
// name, from the window it names in _NET_SUPPORTING_WM_CHECK (EWMH), its
// RandR monitors and its visuals; and a fullscreen request for a window not
// yet shown.

namespace {
// The window a property of `window` names, or None.
Window window_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    Window named = None;
    // One 32-bit unit is enough for a window id. A property of another type also returns Success,
    // but with no data, so type, format and count are checked before the value is read.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &value) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib returns format 32 data as an array of C longs, even where a long is 64 bits wide.
        // Window has that same width, so the cast reads one whole element.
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
    // Xlib's default handler ends the process on an error such as BadWindow. The handler is shared
    // by the whole process, so the previous one is kept to be put back.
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
        // The length is counted in 4-byte units, rounded up past the buffer: 64 bytes give 17
        // units, or 68 bytes, so a name that fills the buffer is not cut short by the request.
        const long longest = static_cast<long>(name_bytes / 4 + 1);
        if (XGetWindowProperty(display, manager, wm_name, 0, longest, False, utf8, &type, &format,
                               &count, &after, &value) == Success &&
            type == utf8 && format == 8 && value != nullptr) {
            // One byte is kept for the ending zero: with a 64-byte buffer, a name of 70 bytes is
            // cut to 63.
            const std::size_t length = count < name_bytes - 1 ? count : name_bytes - 1;
            std::memcpy(name, value, length);
            name[length] = '\0';
            found = true;
        }
        if (value != nullptr) XFree(value);
    }
    // Waits until the server has answered everything, so that late errors still meet ignore_error
    // and not the restored handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

int look_at_x11_monitors(MonitorRect* monitors, int most) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    int count = 0;
    // Monitors came with RandR 1.5.
    if (XRRQueryExtension(display, &event_base, &error_base) &&
        XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
        int listed = 0;
        // True asks for active monitors only. Those beyond `most` are dropped, in the server's
        // order.
        XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &listed);
        for (int i = 0; found != nullptr && i < listed && count < most; ++i) {
            monitors[count++] = {found[i].x, found[i].y, found[i].width, found[i].height};
        }
        if (found != nullptr) XRRFreeMonitors(found);
    }
    XCloseDisplay(display);
    return count;
}

unsigned long look_at_x11_window_visual() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return SCREEN_VISUAL;
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    // The screen is the only field the mask selects on, so the search returns every visual of that
    // screen, whatever its depth or class.
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    const auto offer_of = [](const XVisualInfo& info) {
        return VisualOffer{info.visualid,
                           info.depth,
                           info.c_class == TrueColor,
                           static_cast<uint32_t>(info.red_mask),
                           static_cast<uint32_t>(info.green_mask),
                           static_cast<uint32_t>(info.blue_mask)};
    };
    std::vector<VisualOffer> offers;
    VisualOffer screen_visual{};
    const VisualID default_id = XVisualIDFromVisual(DefaultVisual(display, screen));
    for (int i = 0; found != nullptr && i < count; ++i) {
        offers.push_back(offer_of(found[i]));
        // The screen's default visual is also kept apart, as the choice takes it separately from
        // the list. It stays all zero if the list could not be had.
        if (found[i].visualid == default_id) screen_visual = offers.back();
    }
    if (found != nullptr) XFree(found);
    XCloseDisplay(display);
    return choose_window_visual(screen_visual, offers.data(), static_cast<int>(offers.size()));
}

void x11_ask_fullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Replacing the property drops any other state already on the window. A window manager reads
    // it when the window is mapped; for a window already shown, EWMH wants a client message to the
    // root instead.
    XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    // Xlib buffers requests, so this sends the property out now.
    XFlush(display);
}
