#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// x_probe pointer-hidden: exit 0 when the pointer's image is wholly transparent.
// x_probe close WINDOW: sends WM_DELETE_WINDOW, as a close button does.
// x_probe net-close WINDOW: asks the window manager to close the window.
// x_probe monitors WxH+X+Y...: makes the screen's RandR monitors these, says
// "ready" once they are there, and deletes them again, as xrandr
// --delmonitor does, at a line "end" or the end of standard input.
// x_probe grab-keyboard SECONDS: holds the keyboard, as a launcher's menu
// may, says "grabbed", and lets go after SECONDS.
// x_probe keyboard-held: exit 0 when another client holds the keyboard.
// x_probe lock-group N: switches the keyboard to layout group N (0 the first),
// as a layout switch key does.
namespace {
int make_monitors(Display* display, int count, char** specs) {
    const Window root = DefaultRootWindow(display);
    for (int i = 0; i < count; ++i) {
        int width = 0, height = 0, x = 0, y = 0;
        if (std::sscanf(specs[i], "%dx%d+%d+%d", &width, &height, &x, &y) != 4) return 2;
        char name[32];
        std::snprintf(name, sizeof name, "VORTA-%d", i + 1);
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
        monitor->name = XInternAtom(display, name, False);
        monitor->primary = i == 0;
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        monitor->mwidth = width / 4;  // 0.25 mm pixels: any size will do
        monitor->mheight = height / 4;
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin) != nullptr && std::strcmp(line, "end\n") != 0) {
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "VORTA-%d", i + 1);
        XRRDeleteMonitor(display, root, XInternAtom(display, name, False));
    }
    XSync(display, False);
    return 0;
}

int grab_keyboard(Display* display, const char* seconds) {
    if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) != GrabSuccess) {
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    XSync(display, False);
    sleep(static_cast<unsigned>(std::atoi(seconds)));
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return 0;
}

int keyboard_held(Display* display) {
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == AlreadyGrabbed ? 0 : 1;
}

int probe(Display* display, int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "keyboard-held") == 0) return keyboard_held(display);
    if (std::strcmp(argv[1], "lock-group") == 0 && argc == 3) {
        const Bool locked =
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argv[2])));
        XSync(display, False);
        return locked ? 0 : 1;
    }
    if (std::strcmp(argv[1], "grab-keyboard") == 0 && argc == 3) {
        return grab_keyboard(display, argv[2]);
    }
    if (std::strcmp(argv[1], "pointer-hidden") == 0) {
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image == nullptr) return 2;
        int code = 0;
        for (int i = 0; i < image->width * image->height && code == 0; ++i) {
            if ((image->pixels[i] >> 24) != 0) {
                std::printf("pointer visible (%dx%d)\n", image->width, image->height);
                code = 1;
            }
        }
        XFree(image);
        return code;
    }
    if (std::strcmp(argv[1], "monitors") == 0) return make_monitors(display, argc - 2, argv + 2);
    if (argc < 3) return 2;
    const Window window = std::strtoul(argv[2], nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    if (std::strcmp(argv[1], "close") == 0) {
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    } else if (std::strcmp(argv[1], "net-close") == 0) {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // from a pager or similar tool
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        return 2;
    }
    XSync(display, False);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    const int code = probe(display, argc, argv);
    XCloseDisplay(display);
    return code;
}
