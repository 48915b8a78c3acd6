// The SDL face with real SDL on its dummy video driver: events are injected
// into SDL's queue as the window system would deliver them, and read back as
// DOS key codes through the platform's read_key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_face.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_testing.h"

namespace {
constexpr int16_t SENTINEL = '~';
constexpr int MAX_READS = 64;

IndexedPicture picture;

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    push(event);
}

// One key press as SDL reports it: the key-down, the text it typed (if any)
// right behind it, and later the key-up.
void press(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers = KMOD_NONE,
           const char* text = nullptr, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    push(event);
    if (text != nullptr) push_text(text);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    push(event);
}

// Every code read_key gives up to a sentinel typed after everything else.
std::vector<int> codes_until_sentinel() {
    push_text("~");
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

struct PressCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint16_t modifiers;
    const char* text;
    std::vector<int> expected;
};

TEST_F(SdlFace, KeyPressesBecomeDosKeyCodesEachOnce) {
    const PressCase cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", {97}},
        {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", {65}},
        {"question mark", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, "?", {63}},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", {32}},
        {"layout: the Q key typing a", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "a", {97}},
        {"ä from its own key", SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_NONE, "\xC3\xA4", {132}},
        {"AltGr+q typing @", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", {64}},
        {"AltGr+e typing the euro sign",
         SDL_SCANCODE_E,
         SDLK_e,
         KMOD_RALT,
         "\xE2\x82\xAC",
         {0, 18}},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, {13}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, {8}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, {9}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, {27}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, {0, 59}},
        {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, nullptr, {0, 63}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, {0, 134}},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, {0, 72}},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, {0, 81}},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, {0, 83}},
        {"keypad 1 with Num Lock", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1", {49}},
        {"keypad 1 without Num Lock", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, nullptr, {0, 79}},
        {"Ctrl+a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, nullptr, {1}},
        {"Ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, nullptr, {26}},
        {"Alt+x with the text SDL sends for it", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", {0, 45}},
        {"Alt+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT, nullptr, {0, 165}},
        {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, nullptr, {0, 107}},
        {"Ctrl+1 has no code: its character answers",
         SDL_SCANCODE_1,
         SDLK_1,
         KMOD_LCTRL,
         "1",
         {49}},
        {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, {}},
        {"Ctrl+C with text", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, "c", {}},
        {"Ctrl+Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, {}},
        {"left Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}},
        {"right Ctrl alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, {}},
        {"left Alt alone", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, nullptr, {}},
        {"AltGr alone", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, nullptr, {}},
        {"Windows key alone", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, nullptr, {}},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, nullptr, {}},
        {"an unknown key", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, nullptr, {}},
    };
    for (const PressCase& c : cases) {
        press(c.scancode, c.keycode, c.modifiers, c.text);
        EXPECT_EQ(codes_until_sentinel(), c.expected) << c.name;
    }
}

TEST_F(SdlFace, TextWithoutAKeyComesInCodePage437) {
    // As a window system sends characters it has no key for.
    const struct {
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"\xC3\xA5", {134}},        // å
        {"\xC3\xA4", {132}},        // ä
        {"\xC3\xB6", {148}},        // ö
        {"\xC3\x85", {143}},        // Å
        {"\xC3\x84", {142}},        // Ä
        {"\xC3\x96", {153}},        // Ö
        {"\xC3\xA9", {130}},        // é
        {"\xC3\xBC", {129}},        // ü
        {"\xE2\x96\x91", {176}},    // ░
        {"\xF0\x9F\x98\x80", {0}},  // an emoji: a lone 0
        {"ab", {97, 98}},           // composed text: a press per character
    };
    for (const auto& c : cases) {
        push_text(c.text);
        EXPECT_EQ(codes_until_sentinel(), c.expected) << c.text;
    }
}

TEST_F(SdlFace, SequencesOfPressesKeepTheirOrder) {
    press(SDL_SCANCODE_3, SDLK_3, KMOD_NONE, "3");
    press(SDL_SCANCODE_DOWN, SDLK_DOWN);
    press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", true);  // held: the repeat is a press too
    press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    press(SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, "?");
    // A dead key types nothing; the next key types the composed character.
    press(SDL_SCANCODE_LEFTBRACKET, 0xB4);
    press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "\xC3\xA1");  // á
    EXPECT_EQ(codes_until_sentinel(), (std::vector<int>{51, 0, 80, 97, 63, 160}));
}

TEST_F(SdlFace, AFullBufferDropsFurtherPresses) {
    for (int i = 0; i < 20; ++i) press(SDL_SCANCODE_UP, SDLK_UP);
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

TEST_F(SdlFace, WaitingPumpsKeysIntoTheBuffer) {
    press(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, "b");
    pass_time_until(elapsed_ms() + 3);
    SDL_Event left;
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT), 0);
    EXPECT_EQ(read_key(), 'b');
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
    press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a");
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
    press(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, "x");
    press(SDL_SCANCODE_UP, SDLK_UP);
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
