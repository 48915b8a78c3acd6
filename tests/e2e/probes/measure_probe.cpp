// The probe of tools/measure: an X client that starts the toy and watches
// the screen.
//
//   measure_probe start COMMAND...   starts COMMAND, prints "pid P first_picture_ms T"
//   measure_probe enter-latency N    prints N times the ms from Enter to a black pixel
//   measure_probe key NAME           prints the realtime ns at which the key goes out
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "probe_clock.h"
#include "start_quietly.h"

namespace {
Display* display;
Window root;
int screen_width, screen_height;

long long realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}
void pause_us(long us) {
    const timespec pause = {0, us * 1000};
    nanosleep(&pause, nullptr);
}

unsigned long pixel_at(int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The banner's colour, palette entry 15 after the ramps are laid out: (63, 0, 0).
bool band_has_bright_red(int rows) {
    XImage* image = XGetImage(display, root, 0, 0, screen_width, rows, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int y = 0; y < rows && !found; ++y) {
        for (int x = 0; x < screen_width && !found; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            found = (p >> 16 & 0xFF) >= 0xF0 && (p >> 8 & 0xFF) <= 0x0F && (p & 0xFF) <= 0x0F;
        }
    }
    XDestroyImage(image);
    return found;
}

bool find_painted_pixel(int& px, int& py) {
    XImage* image = XGetImage(display, root, 0, 0, screen_width, screen_height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    // Every eighth pixel is enough to hit a stripe.
    for (int y = 4; y < screen_height && !found; y += 8) {
        for (int x = 4; x < screen_width && !found; x += 8) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
                px = x;
                py = y;
                found = true;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

void press(const char* key_name) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key_name));
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
}
}  // namespace

int probe(int argc, char** argv) {
    if (argc < 2) return 2;
    root = DefaultRootWindow(display);
    screen_width = DisplayWidth(display, DefaultScreen(display));
    screen_height = DisplayHeight(display, DefaultScreen(display));

    if (std::strcmp(argv[1], "start") == 0 && argc > 2) {
        const int banner_rows = screen_height / 24;  // the first text row of 25
        const double start = monotonic_ms();
        const pid_t pid = start_quietly(argv + 2);
        while (monotonic_ms() - start < 10000) {
            if (band_has_bright_red(banner_rows)) {
                std::printf("pid %d first_picture_ms %.1f\n", pid, monotonic_ms() - start);
                return 0;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) return 1;
            pause_us(200);
        }
        std::printf("pid %d first_picture_ms none\n", pid);
        return 1;
    }
    if (std::strcmp(argv[1], "enter-latency") == 0 && argc == 3) {
        for (int i = 0; i < std::atoi(argv[2]); ++i) {
            press("3");  // horizontal stripes
            pause_us(300000);
            int x = 0, y = 0;
            if (!find_painted_pixel(x, y)) continue;
            const double start = monotonic_ms();
            press("Return");
            while (pixel_at(x, y) != 0 && monotonic_ms() - start < 2000) {
            }
            std::printf("%.2f\n", monotonic_ms() - start);
            std::fflush(stdout);
            pause_us(100000);
        }
        return 0;
    }
    if (std::strcmp(argv[1], "key") == 0 && argc == 3) {
        std::printf("%lld\n", realtime_ns());
        press(argv[2]);
        return 0;
    }
    return 2;
}

int main(int argc, char** argv) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    const int code = probe(argc, argv);
    XCloseDisplay(display);
    return code;
}
