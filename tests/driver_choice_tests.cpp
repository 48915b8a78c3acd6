/*
 * Checks the choice of video drivers, of window framebuffer settings and of the order of audio
 * drivers. The values of the environment variables go in as plain arguments, so the tests set no
 * variables themselves. The two tables pair inputs with expected results, and SCOPED_TRACE puts a
 * row's label into its failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/driver_choice.h"

namespace {
// Copies the entries into strings so that EXPECT_EQ compares text and order instead of pointers,
// and a failure prints the names.
std::vector<std::string> names(const VideoDriverList& list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.count; ++i) result.emplace_back(list.names[i]);
    return result;
}

// Null stands for a variable that is unset and "" for one set to nothing; the rows cover both.
struct ChoiceCase {
    const char* what;
    const char* asked;
    const char* wayland_display;
    const char* x11_display;
    std::vector<std::string> expected;
};

TEST(DriverChoice, TheSessionDecidesUnlessSdlVideodriverIsSet) {
    // With its terminating null this takes one byte more than VIDEO_DRIVER_NAME_BYTES. The cases
    // keep only c_str() pointers, so both strings must outlive the loop.
    const std::string long_name(VIDEO_DRIVER_NAME_BYTES, 'x');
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
        SCOPED_TRACE(c.asked == nullptr ? "unset" : c.asked);
        // No session is given in any row, so only `asked` decides the reason: ",," holds nothing
        // but empty items, which gives no driver, yet the reason blames the variable and not the
        // session.
        EXPECT_EQ(choose_video_drivers(c.asked, nullptr, nullptr).count, 0);
        EXPECT_STREQ(why_no_video_driver(c.asked), c.why);
    }
}

TEST(DriverChoice, WaylandNeverAsksForATextureFramebuffer) {
    auto choices = [](const char* driver) {
        std::vector<std::string> result;
        // The choices come without a count; a null pointer ends them.
        for (const char* const* c = window_framebuffer_choices(driver); *c != nullptr; ++c) {
            result.emplace_back(*c);
        }
        return result;
    };
    EXPECT_EQ(choices("wayland"), (std::vector<std::string>{"0"}));
    // The driver's name must match whatever its case.
    EXPECT_EQ(choices("Wayland"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(choices("x11"), (std::vector<std::string>{"0", "opengles2", "1"}));
    // A driver without a name gets the same choices as x11.
    EXPECT_EQ(choices(""), (std::vector<std::string>{"0", "opengles2", "1"}));
}

TEST(DriverChoice, SoundTriesPipewireFirstAndAlsaOnlyWithASoundCard) {
    EXPECT_STREQ(audio_driver_order(true), "pipewire,pulseaudio,alsa");
    EXPECT_STREQ(audio_driver_order(false), "pipewire,pulseaudio");
}
}  // namespace
