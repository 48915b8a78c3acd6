// Arbitrary key-code streams through the whole program on the headless face:
// run_vorta with its key loop, the dispatcher and every effect, in virtual
// time. Every byte of the input is one key code. Whenever the program asks for
// a key, the response to the key before is complete, and this target checks:
// the speaker is silent and port 0x61 holds what it held at start; the random
// source advanced exactly as the effects draw; the palette laid out at start
// is untouched; a sound left the picture alone, lasted at least its nominal
// time and switched the speaker on and off once per note; Enter and the blank
// effect left a black screen; a changed picture bumped its change count, so
// the window shows it; the key loop ends exactly at the third question
// mark in a row and the help screen's pause follows. AddressSanitizer watches
// every write around the framebuffer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/random.h"
#include "control/control.h"
#include "display/display_services.h"
#include "key_model.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_face.h"
#include "platform/platform_testing.h"

namespace {

// Notes and nominal length of the sound effects 1, 3, 5, 7, 9 and 11.
struct SoundShape {
    int notes;
    int32_t total_ms;
};
constexpr SoundShape SOUND_SHAPES[14] = {
    {0, 0},   {4, 400}, {0, 0},   {7, 525}, {0, 0},   {7, 525}, {0, 0},
    {6, 450}, {0, 0},   {6, 450}, {0, 0},   {4, 400}, {0, 0},   {0, 0},
};
constexpr int BLANK_EFFECT = 13;

struct Run {
    const uint8_t* keys = nullptr;
    std::size_t key_count = 0;
    std::size_t reads = 0;
    int help_reads = 0;
    int16_t last_key = -1;
    int last_effect = -1;   // of the last key answered; 0 for Enter
    bool answered = false;  // whether the last key read got a response
    key_model::Generator model;
    key_model::QuitCounter quit;
    uint8_t start_port = 0;
    bool palette_taken = false;
    uint32_t palette[PALETTE_ENTRIES] = {};
    uint8_t pixels[SCREEN_HEIGHT][SCREEN_WIDTH] = {};
    int32_t clock_ms = 0;
    std::size_t speaker_switches = 0;
    uint32_t change_count = 0;
};

Run run;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_keys: %s; key read %zu, code %d, effect %d\n", what, run.reads,
                 run.last_key, run.last_effect);
    std::abort();
}

bool screen_is_black(const IndexedPicture& picture) {
    for (const auto& row : picture.pixels) {
        for (uint8_t pixel : row) {
            if (pixel != 0) return false;
        }
    }
    return true;
}

// The response to the key read last is over: is everything as it should be?
void check_response() {
    if (headless_speaker_sounding()) fail("the speaker is still sounding");
    if (system_control_port() != run.start_port) fail("port 0x61 was not put back");
    if (random_state() != run.model.state) fail("the random source drew a wrong number of values");
    const int32_t clock_ms = headless_clock_ms();
    if (clock_ms < run.clock_ms) fail("the clock ran backwards");

    const IndexedPicture& picture = screen_picture();
    if (!run.quit.loop_over) {
        if (!headless_screen_is_open()) fail("the screen closed while playing");
        if (!run.palette_taken) {
            std::memcpy(run.palette, picture.palette, sizeof run.palette);
            run.palette_taken = true;
        } else if (std::memcmp(run.palette, picture.palette, sizeof run.palette) != 0) {
            fail("an effect changed the palette");
        }
    }

    const std::size_t switches = headless_speaker_switch_total() - run.speaker_switches;
    if (run.answered) {
        const SoundShape sound = SOUND_SHAPES[run.last_effect];
        if (switches != static_cast<std::size_t>(2 * sound.notes)) {
            fail("the speaker switched a wrong number of times");
        }
        if (sound.notes > 0) {
            if (clock_ms - run.clock_ms < sound.total_ms) fail("a sound ended too early");
            if (std::memcmp(run.pixels, picture.pixels, sizeof run.pixels) != 0) {
                fail("a sound changed the picture");
            }
        }
        if ((run.last_effect == 0 || run.last_effect == BLANK_EFFECT) &&
            !screen_is_black(picture)) {
            fail("the screen is not black after Enter or the blank effect");
        }
    } else if (switches != 0) {
        fail("the speaker switched without a response");
    }

    // The window shows the picture again only when its change count moved.
    if (run.answered && picture.change_count == run.change_count &&
        std::memcmp(run.pixels, picture.pixels, sizeof run.pixels) != 0) {
        fail("the picture changed without its change count");
    }

    run.clock_ms = clock_ms;
    run.speaker_switches = headless_speaker_switch_total();
    run.change_count = picture.change_count;
    std::memcpy(run.pixels, picture.pixels, sizeof run.pixels);
}

int16_t checking_read_key() {
    check_response();
    int16_t key = key_model::QUESTION_MARK;  // once the input is used up, the way out
    if (run.reads < run.key_count) key = run.keys[run.reads];
    ++run.reads;
    run.last_key = key;

    if (run.quit.loop_over) {
        // The pause of the help screen, after the display was put back.
        if (headless_screen_is_open()) fail("the screen is still open at the help screen");
        ++run.help_reads;
        run.answered = false;
        return key;
    }
    run.answered = run.quit.take(key);
    if (run.answered) run.last_effect = key_model::respond(key, run.model);
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    headless_reset();
    restart_random();
    static PlatformFace face;
    face = *headless_platform_face();
    face.read_key = checking_read_key;
    install_platform_face(&face);

    run = Run{};
    run.keys = data;
    run.key_count = size;
    run.start_port = system_control_port();

    char name[] = "vorta";
    char* arguments[] = {name, nullptr};
    const int exit_code = run_vorta(1, arguments);

    if (exit_code != 0) fail("the play run did not end with exit code 0");
    if (!run.quit.loop_over || run.help_reads != 1) {
        fail("the program did not end at the third question mark with one pause");
    }
    if (headless_speaker_sounding()) fail("the speaker is sounding at the end");
    return 0;
}
