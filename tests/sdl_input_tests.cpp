// The SDL face with real SDL on its dummy video driver: key presses are
// handed in as the toy's keyboard reads them off the layout, window events
// are injected into SDL's queue as the window system would deliver them, and
// the presses are read back as DOS key codes through the platform's read_key.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_testing.h"

namespace {
constexpr int16_t SENTINEL = '~';
constexpr int MAX_READS = 64;

// HID usages of keys the tests press.
constexpr int HID_USAGE_X = 27;
constexpr int HID_USAGE_3 = 32;
constexpr int HID_USAGE_LEFT_BRACKET = 47;
constexpr int HID_USAGE_GRAVE = 53;

IndexedPicture picture;

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// One key press as the toy's keyboard reads it off the layout.
void press(int usage, uint32_t keysym, uint32_t character, unsigned modifiers = 0,
           bool repeated = false) {
    sdl_input_key_press({usage, keysym, character, character, modifiers, false}, repeated);
}

// Every code read_key gives up to a sentinel typed after everything else.
std::vector<int> codes_until_sentinel() {
    press(HID_USAGE_GRAVE, XKB_KEY_asciitilde, '~', KEY_MOD_SHIFT);
    std::vector<int> codes;
    for (int reads = 0; reads < MAX_READS; ++reads) {
        const int16_t code = read_key();
        if (code == SENTINEL) return codes;
        codes.push_back(code);
    }
    ADD_FAILURE() << "the sentinel never came";
    return codes;
}

SDL_Window* toy_window() {
    for (Uint32 id = 1; id < 10000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

class SdlFace : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sdl_keep_descriptors();
        sdl_allow_invisible_video(true);
        // The run's sound starts with the first window, on threads of its own
        // that read the environment, which these tests change: glibc's
        // getenv and setenv must not meet. So the sound is ended before the
        // first test and stays so (a run starts its sound only once).
        install_platform_face(sdl_platform_face());
        IndexedPicture first{};
        ASSERT_TRUE(open_screen(&first));
        sdl_audio_stop();
        close_screen();
    }
    void SetUp() override {
        install_platform_face(sdl_platform_face());
        picture = IndexedPicture{};
        ASSERT_TRUE(open_screen(&picture));
    }
    void TearDown() override {
        close_screen();
        sdl_input_reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        headless_reset();
    }
};

TEST_F(SdlFace, SequencesOfPressesKeepTheirOrder) {
    press(HID_USAGE_3, XKB_KEY_3, '3');
    press(HID_USAGE_DOWN, XKB_KEY_Down, 0);
    press(HID_USAGE_A, XKB_KEY_a, 'a', 0, true);  // held: the repeat is a press too
    press(HID_USAGE_LEFT_SHIFT, XKB_KEY_Shift_L, 0, KEY_MOD_SHIFT);
    press(HID_USAGE_SLASH, XKB_KEY_question, '?', KEY_MOD_SHIFT);
    // A dead key answers at once, and the next key is itself.
    press(HID_USAGE_LEFT_BRACKET, XKB_KEY_dead_circumflex, 0);
    press(HID_USAGE_A, XKB_KEY_a, 'a');
    EXPECT_EQ(codes_until_sentinel(), (std::vector<int>{51, 0, 80, 97, 63, 94, 97}));
}

TEST_F(SdlFace, AFullBufferDropsFurtherPresses) {
    for (int i = 0; i < 20; ++i) press(HID_USAGE_UP, XKB_KEY_Up, 0);
    std::vector<int> codes;
    for (int i = 0; i < 2 * 15; ++i) codes.push_back(read_key());
    for (std::size_t i = 0; i < codes.size(); i += 2) {
        EXPECT_EQ(codes[i], 0);
        EXPECT_EQ(codes[i + 1], 72);
    }
    EXPECT_EQ(codes_until_sentinel(), std::vector<int>{});  // the other five were dropped
}

TEST_F(SdlFace, CloseRequestsAreIgnored) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(toy_window());
    push(close);
    EXPECT_EQ(codes_until_sentinel(), std::vector<int>{});
    EXPECT_NE(toy_window(), nullptr);
}

uint32_t window_pixel(SDL_Window* window, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

TEST_F(SdlFace, TheChangedPictureIsShownBeforeTheNextKey) {
    picture.palette[5] = 0x003F0000;  // blue at full level
    picture.palette[7] = 0x00001020;  // red 32, green 16
    picture.pixels[0][0] = 5;
    picture.pixels[SCREEN_HEIGHT - 1][SCREEN_WIDTH - 1] = 7;
    ++picture.change_count;
    press(HID_USAGE_A, XKB_KEY_a, 'a');
    EXPECT_EQ(read_key(), 'a');

    SDL_Window* window = toy_window();
    ASSERT_NE(window, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(window_pixel(window, 0, 0), 0x0000FFu);
    EXPECT_EQ(window_pixel(window, surface->w - 1, surface->h - 1), 0x824100u);
    EXPECT_EQ(window_pixel(window, surface->w / 2, surface->h / 2), 0u);
}

TEST_F(SdlFace, PressesPendingAtCloseComeFirstThenStandardInput) {
    press(HID_USAGE_X, XKB_KEY_x, 'x');
    press(HID_USAGE_UP, XKB_KEY_Up, 0);
    close_screen();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 72);

    // Then one byte of standard input per key, and 0 at once at its end.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const int saved_input = dup(STDIN_FILENO);
    dup2(pipe_ends[0], STDIN_FILENO);
    close(pipe_ends[0]);
    ASSERT_EQ(write(pipe_ends[1], "kl", 2), 2);
    close(pipe_ends[1]);
    const int16_t first = read_key();
    const int16_t second = read_key();
    const int16_t at_end = read_key();
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    EXPECT_EQ(first, 'k');
    EXPECT_EQ(second, 'l');
    EXPECT_EQ(at_end, 0);
}

TEST_F(SdlFace, InterruptSignalIsIgnoredAndSdlKeepsItsHandsOffSignals) {
    ignore_interrupt_signal();
    close_screen();
    ASSERT_TRUE(open_screen(&picture));  // SDL starts again after the signals are set
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_NE(action.sa_handler, SIG_IGN);  // SIGTERM still ends the program
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS), "1");
    std::raise(SIGINT);  // and nothing happens
}

TEST_F(SdlFace, DriversThatShowNothingCountOnlyWhenAskedFor) {
    close_screen();
    const char* display = std::getenv("DISPLAY");
    const std::string saved_display = display == nullptr ? "" : display;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    unsetenv("SDL_VIDEODRIVER");  // SDL falls back to its offscreen driver
    EXPECT_FALSE(open_screen(&picture));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(open_screen(&picture));

    // A Wayland session whose compositor is gone: asked first, it fails
    // without a crash, and standard error says why.
    unsetenv("SDL_VIDEODRIVER");
    setenv("WAYLAND_DISPLAY", "vorta-test-no-such-compositor", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open_screen(&picture));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("vorta: no window: no Wayland compositor answers at WAYLAND_DISPLAY\n"),
              std::string::npos)
        << said;
    unsetenv("WAYLAND_DISPLAY");

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(open_screen(&picture));
    close_screen();

    if (display != nullptr) setenv("DISPLAY", saved_display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(open_screen(&picture));  // for TearDown
}

TEST_F(SdlFace, TheProgramRefusesDriversThatShowNothing) {
    close_screen();
    sdl_allow_invisible_video(false);
    for (const char* driver : {"dummy", "offscreen"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(open_screen(&picture)) << driver;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string("vorta: no window: the ") + driver +
                            " video driver shows no window\n");
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    sdl_allow_invisible_video(true);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(open_screen(&picture));  // for TearDown
}
}  // namespace
