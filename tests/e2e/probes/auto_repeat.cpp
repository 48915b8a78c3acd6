// Turns the X server's auto-repeat on with its usual delay and rate, and
// says so; exit code 0 when it is on.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 2;
    XAutoRepeatOn(display);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 660, 40);  // 25 presses a second
    XSync(display, False);
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    unsigned delay_ms = 0, interval_ms = 0;
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay_ms, &interval_ms);
    std::printf("auto-repeat %s after %u ms, every %u ms\n",
                state.global_auto_repeat == AutoRepeatModeOn ? "on" : "off", delay_ms, interval_ms);
    XCloseDisplay(display);
    return state.global_auto_repeat == AutoRepeatModeOn ? 0 : 1;
}
