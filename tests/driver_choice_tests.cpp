/*
 * Checks the choices made before a window or sound is opened: which video drivers to try and in
 * what order, what to say when there are none, which framebuffer kinds to try with a driver, and
 * which sound drivers to list. The environment's values are passed in as arguments, so the tests
 * neither read nor change the real environment. Null stands for an unset variable, and for the
 * session variables an empty string means the same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/decisions/driver_choice.h"

namespace {
// Copies the first `count` names into strings, so that a list compares by its text and order and
// not by pointers.
std::vector<std::string> names(const VideoDriverList& list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.count; ++i) result.emplace_back(list.names[i]);
    return result;
}

struct ChoiceCase {
    const char* what;
    const char* asked;
    const char* wayland_display;
    const char* x11_display;
    std::vector<std::string> expected;
};

// A list that was asked for replaces the session's choice even if nothing in it is usable: the
// name that is too long leaves no driver, although an X11 display is there.
TEST(DriverChoice, TheSessionDecidesUnlessSdlVideodriverIsSet) {
    // As many characters as the name's bytes, which leaves no room for the ending zero. The
    // longest name that fits is one shorter.
    const std::string long_name(VIDEO_DRIVER_NAME_BYTES, 'x');
    // Ten names for eight places: the first eight are kept in order, and i and j are dropped.
    const std::string many = "a,b,c,d,e,f,g,h,i,j";
    const ChoiceCase cases[] = {
        {"a Wayland session with Xwayland", nullptr, "wayland-0", ":0", {"wayland", "x11"}},
        {"a Wayland session alone", nullptr, "wayland-0", nullptr, {"wayland"}},
        {"an X11 session", nullptr, nullptr, ":0", {"x11"}},
        {"an X11 session, WAYLAND_DISPLAY empty", nullptr, "", ":0", {"x11"}},
        {"no session: none, not SDL's own order", nullptr, nullptr, nullptr, {}},
        {"no session, both empty", nullptr, "", "", {}},
        {"asked for: always wins", "x11", "wayland-0", ":0", {"x11"}},
        {"asked for a list, empty items skipped",
         "wayland,,dummy,",
         nullptr,
         ":0",
         {"wayland", "dummy"}},
        {"an empty SDL_VIDEODRIVER counts as unset", "", "wayland-0", nullptr, {"wayland"}},
        {"a name too long for a driver's is left out", long_name.c_str(), nullptr, ":0", {}},
        {"at most eight", many.c_str(), nullptr, nullptr, {"a", "b", "c", "d", "e", "f", "g", "h"}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(choose_video_drivers(c.asked, c.wayland_display, c.x11_display)),
                  c.expected);
    }
}

TEST(DriverChoice, WithoutADriverTheReasonNamesWhatIsMissing) {
    const struct {
        const char* asked;
        const char* why;
    } cases[] = {
        {nullptr, "no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set"},
        {"", "no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set"},
        {",,", "SDL_VIDEODRIVER names no driver"},
    };
    for (const auto& c : cases) {
        // The trace needs text, and the first case is a null pointer.
        SCOPED_TRACE(c.asked == nullptr ? "unset" : c.asked);
        EXPECT_EQ(choose_video_drivers(c.asked, nullptr, nullptr).count, 0);
        EXPECT_STREQ(why_no_video_driver(c.asked), c.why);
    }
}

TEST(DriverChoice, WaylandNeverAsksForATextureFramebuffer) {
    auto choices = [](const char* driver) {
        std::vector<std::string> result;
        // The list has no count and ends with a null pointer, so the loop relies on that end mark.
        for (const char* const* c = window_framebuffer_choices(driver); *c != nullptr; ++c) {
            result.emplace_back(*c);
        }
        return result;
    };
    // Wayland gets a single choice, with no second one to fall back on, and its name is matched
    // whatever its case. Any other name, even an empty one, gets the three choices.
    EXPECT_EQ(choices("wayland"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(choices("Wayland"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(choices("x11"), (std::vector<std::string>{"0", "opengles2", "1"}));
    EXPECT_EQ(choices(""), (std::vector<std::string>{"0", "opengles2", "1"}));
}

TEST(DriverChoice, DriversThatShowNothingAreKnownByName) {
    for (const char* invisible : {"dummy", "evdev", "offscreen", "Offscreen"}) {
        EXPECT_TRUE(video_driver_shows_nothing(invisible)) << invisible;
    }
    // The whole name must match, so "dummyx" is not taken for "dummy", and an unknown or empty
    // name counts as a driver that shows something.
    for (const char* visible : {"x11", "wayland", "KMSDRM", "dummyx", ""}) {
        EXPECT_FALSE(video_driver_shows_nothing(visible)) << visible;
    }
}

TEST(DriverChoice, AWaylandSocketPathMustFitInASocketAddress) {
    const std::string run = "/run/user/1000";
    // The path is the folder, a slash and the name: 14 + 1 + 92 = 107 bytes. With the ending zero
    // that fills the 108 bytes of a Unix socket address on Linux, so one more "w" is too long.
    const std::string name_of_107 = std::string(107 - run.size() - 1, 'w');
    const std::string long_run(120, 'r');
    const struct {
        const char* what;
        const char* runtime_dir;
        std::string display;
        bool fits;
    } cases[] = {
        {"the usual", "/run/user/1000", "wayland-0", true},
        {"unset: wayland-0", "/run/user/1000", "", true},
        {"107 bytes and the ending zero", run.c_str(), name_of_107, true},
        {"108 bytes", run.c_str(), name_of_107 + "w", false},
        {"a long runtime folder", long_run.c_str(), "wayland-0", false},
        {"an absolute path ignores the folder", long_run.c_str(), "/tmp/w", true},
        {"a long absolute path", "/run", "/" + std::string(107, 'p'), false},
        {"no runtime folder", nullptr, "wayland-0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wayland_socket_path_fits(c.runtime_dir, c.display.c_str()), c.fits) << c.what;
    }
}

// ALSA stays last, and without a sound card it is left out altogether; the two sound servers are
// tried either way.
TEST(DriverChoice, SoundTriesPipewireFirstAndAlsaOnlyWithASoundCard) {
    EXPECT_STREQ(audio_driver_order(true), "pipewire,pulseaudio,alsa");
    EXPECT_STREQ(audio_driver_order(false), "pipewire,pulseaudio");
}
}  // namespace
