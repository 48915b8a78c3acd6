/*
 * Checks the decisions about which monitor gets a window, on plain rectangles and without a
 * display. plan_monitor_windows takes the present monitors and windows and returns a plan, which
 * describe turns into a short string so that a table row can state the whole expected outcome.
 * Further tests cover drop_enclosing_monitors, which shortens a monitor list in place, the window
 * manager names, and the cap on new windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/decisions/monitor_plan.h"

namespace {
constexpr MonitorRect LEFT = {0, 0, 1920, 1080};
constexpr MonitorRect RIGHT = {1920, 0, 1280, 1024};
constexpr MonitorRect LEFT_NEW_MODE = {0, 0, 1024, 768};
constexpr MonitorRect THIRD = {3200, 0, 800, 600};

// What the plan says, written out: for each window the monitor it stays on
// ("-" when it goes, "?" when it stays without one, "*" after it when it is
// made again there), then "+" and the monitors that get a new window.
std::string describe(const MonitorPlan& plan, int window_count) {
    // "0*-+" reads: window 0 stays on monitor 0 and is made again, window 1 goes, no new window.
    // Numbers are written without separators, so the text is clear only for monitor indices below
    // 10.
    std::string text;
    for (int w = 0; w < window_count; ++w) {
        if (!plan.window_stays[w]) {
            text += '-';
        } else if (plan.window_monitor[w] == NO_MONITOR) {
            text += '?';
        } else {
            text += std::to_string(plan.window_monitor[w]);
        }
        // Tested apart from the branches above, so a plan that both drops and remakes a window
        // would show as "-*" and match no expected text.
        if (plan.window_remade[w]) text += '*';
    }
    text += '+';
    for (int n = 0; n < plan.new_count; ++n) text += std::to_string(plan.new_monitors[n]);
    return text;
}

constexpr MonitorRect WHOLE = {0, 0, 3200, 1080};  // LEFT and RIGHT as one output

// remake_resized comes last with a default, so only the rows about remaking windows need to give
// it.
struct PlanCase {
    const char* what;
    std::vector<MonitorRect> monitors;
    std::vector<MonitorRect> windows;
    int window_limit;
    const char* expected;
    bool remake_resized = false;
};

TEST(MonitorPlan, EveryMonitorHasOneWindowAndTheLastWindowNeverGoes) {
    // Windows are matched to monitors by rectangle, not by list position: with THIRD put first,
    // the windows at LEFT and RIGHT are on monitors 1 and 2 and monitor 0 gets the new one, hence
    // "12+0". A changed size at the same corner still counts as the same monitor. When no monitor
    // matches, one window is kept all the same, giving "?-+" for two windows and no monitors.
    const PlanCase cases[] = {
        {"at the start every monitor gets one", {LEFT, RIGHT}, {}, MAX_TOY_WINDOWS, "+01"},
        {"nothing changed", {LEFT, RIGHT}, {LEFT, RIGHT}, MAX_TOY_WINDOWS, "01+"},
        {"a monitor plugged in", {LEFT, RIGHT}, {LEFT}, MAX_TOY_WINDOWS, "0+1"},
        {"plugged in ahead in SDL's list",
         {THIRD, LEFT, RIGHT},
         {LEFT, RIGHT},
         MAX_TOY_WINDOWS,
         "12+0"},
        {"the second monitor unplugged", {LEFT}, {LEFT, RIGHT}, MAX_TOY_WINDOWS, "0-+"},
        {"the first monitor unplugged", {RIGHT}, {LEFT, RIGHT}, MAX_TOY_WINDOWS, "-0+"},
        {"a new mode keeps the window", {LEFT_NEW_MODE}, {LEFT}, MAX_TOY_WINDOWS, "0+"},
        {"the one window's monitor went: it moves to what is left",
         {RIGHT},
         {LEFT},
         MAX_TOY_WINDOWS,
         "0+"},
        {"no monitor at all: the window stays", {}, {LEFT, RIGHT}, MAX_TOY_WINDOWS, "?-+"},
        {"two monitors at one place (mirrored) get one window each",
         {LEFT, LEFT},
         {LEFT},
         MAX_TOY_WINDOWS,
         "0+1"},
        {"one window only: a new monitor gets none", {LEFT, RIGHT}, {LEFT}, 1, "0+"},
        {"one window only, at the start", {LEFT, RIGHT}, {}, 1, "+0"},
        {"one window only, its monitor gone", {RIGHT}, {LEFT}, 1, "0+"},
        // An X window manager left to fit windows to RandR monitors of their own.
        {"an output split: its window made again on the left part",
         {LEFT, RIGHT},
         {WHOLE},
         MAX_TOY_WINDOWS,
         "0*+1",
         true},
        {"the split undone: the left window made again on the whole, the right gone",
         {WHOLE},
         {LEFT, RIGHT},
         MAX_TOY_WINDOWS,
         "0*-+",
         true},
        {"nothing changed: nothing made again",
         {LEFT, RIGHT},
         {LEFT, RIGHT},
         MAX_TOY_WINDOWS,
         "01+",
         true},
        {"the last window, its monitor gone, is not made again",
         {},
         {LEFT},
         MAX_TOY_WINDOWS,
         "?+",
         true},
        {"a new mode, where the desktop fits windows itself",
         {LEFT_NEW_MODE},
         {LEFT},
         MAX_TOY_WINDOWS,
         "0+",
         false},
    };
    for (const PlanCase& c : cases) {
        // An empty vector may give a null pointer here; its count of 0 goes with it.
        const MonitorPlan plan = plan_monitor_windows(
            c.monitors.data(), static_cast<int>(c.monitors.size()), c.windows.data(),
            static_cast<int>(c.windows.size()), c.window_limit, c.remake_resized);
        EXPECT_EQ(describe(plan, static_cast<int>(c.windows.size())), c.expected) << c.what;
    }
}

// WHOLE spans x 0 to 3200 and so contains both LEFT and RIGHT; it is the one to go, wherever it
// stands in the list. Those that remain keep their order and move to the front of the array.
TEST(MonitorPlan, AMonitorThatCoversOthersIsLeftOut) {
    struct DropCase {
        const char* what;
        std::vector<MonitorRect> monitors;
        std::vector<MonitorRect> expected;
    };
    const DropCase cases[] = {
        {"an output split into two", {WHOLE, LEFT, RIGHT}, {LEFT, RIGHT}},
        {"the whole listed last", {LEFT, RIGHT, WHOLE}, {LEFT, RIGHT}},
        {"side by side, none covers another", {LEFT, RIGHT}, {LEFT, RIGHT}},
        {"two alike: the first stays", {LEFT, LEFT}, {LEFT}},
        {"one", {WHOLE}, {WHOLE}},
        {"none", {}, {}},
    };
    for (const DropCase& c : cases) {
        // The function rewrites the array it is given, so it works on a copy of the constant table
        // row.
        std::vector<MonitorRect> monitors = c.monitors;
        const int kept =
            drop_enclosing_monitors(monitors.data(), static_cast<int>(monitors.size()));
        // Must stop here on a mismatch, since the loop below indexes c.expected by the returned
        // count.
        ASSERT_EQ(kept, static_cast<int>(c.expected.size())) << c.what;
        for (int m = 0; m < kept; ++m) {
            // x and width are enough to tell the three rectangles apart: LEFT is 0 and 1920, RIGHT
            // 1920 and 1280, WHOLE 0 and 3200.
            EXPECT_EQ(monitors[m].x, c.expected[m].x) << c.what;
            EXPECT_EQ(monitors[m].width, c.expected[m].width) << c.what;
        }
    }
}

// An unknown, empty or null name gets the answer no.
TEST(MonitorPlan, OnlyKnownWindowManagersPlaceWindowsByTheirPosition) {
    EXPECT_TRUE(window_manager_places_by_position("GNOME Shell"));
    EXPECT_TRUE(window_manager_places_by_position("Mutter"));
    EXPECT_TRUE(window_manager_places_by_position("KWin"));
    EXPECT_FALSE(window_manager_places_by_position("wlroots wm"));  // sway's
    EXPECT_FALSE(window_manager_places_by_position("Openbox"));     // not through Xwayland
    EXPECT_FALSE(window_manager_places_by_position(""));
    EXPECT_FALSE(window_manager_places_by_position(nullptr));
}

TEST(MonitorPlan, MoreMonitorsThanWindowsAreLeftToTheWindowsThere) {
    std::vector<MonitorRect> monitors;
    for (int m = 0; m < MAX_TOY_WINDOWS + 4; ++m) monitors.push_back({m * 100, 0, 100, 100});
    // The limit passed is itself four above MAX_TOY_WINDOWS, so it is the plan's own cap that has
    // to hold. The monitors first in the list are served, which makes the last entry
    // MAX_TOY_WINDOWS - 1.
    const MonitorPlan plan = plan_monitor_windows(
        monitors.data(), static_cast<int>(monitors.size()), nullptr, 0, MAX_TOY_WINDOWS + 4);
    ASSERT_EQ(plan.new_count, MAX_TOY_WINDOWS);
    EXPECT_EQ(plan.new_monitors[MAX_TOY_WINDOWS - 1], MAX_TOY_WINDOWS - 1);
}
}  // namespace
