#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// x_probe pointer-hidden: exit 0 when the pointer's image is wholly transparent.
// x_probe close WINDOW: sends WM_DELETE_WINDOW, as a close button does.
// x_probe net-close WINDOW: asks the window manager to close the window.
namespace {
int probe(Display* display, int argc, char** argv) {
    if (argc < 2) return 2;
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
