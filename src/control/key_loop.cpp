#include "control/control.h"
#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "effects/effects.h"
#include "platform/platform.h"

namespace {
// A question mark may open the quit sequence: this many more are looked for.
constexpr int QUIT_LOOKAHEAD_KEYS = 2;
}  // namespace

void run_key_loop(ScreenInfo screen) {
    for (;;) {
        int16_t key = read_key();
        // Question marks followed by any other key are dropped, and that key
        // is handled as usual; the count starts afresh after every response.
        for (int more = 0; key == QUIT_KEY && more < QUIT_LOOKAHEAD_KEYS; ++more) {
            key = read_key();
        }
        if (key == QUIT_KEY) return;
        run_effect(key, screen);
    }
}

int run_vorta(int argument_count, char** /*arguments*/) {
    // Ignored before anything else, so that the help screen's pause is safe too.
    ignore_interrupt_signal();

    // Any argument at all, whatever its text, asks for the help screen only.
    if (argument_count != 1) {
        show_help();
        flush_text();
        return 1;
    }

    ScreenInfo screen{};
    if (!start_graphics(screen)) {
        write_text("Could not initialize graphics. Don't you have VGA?\n");
        flush_text();
        return 1;
    }

    run_key_loop(screen);

    set_video_mode(VIDEO_MODE_DEFAULT);  // its result does not matter: the help follows anyway
    show_help();
    flush_text();
    return 0;
}
