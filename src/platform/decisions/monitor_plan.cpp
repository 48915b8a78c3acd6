/*
 * Matches windows to monitors by origin, and thins out a monitor list that holds both a whole
 * output and its parts. The plan is built in passes over shared state: claimed monitors and the
 * count of staying windows from the first pass decide which monitors get new windows, and the
 * remake pass reads the finished assignment. drop_enclosing_monitors edits the caller's array in
 * place.
 */
#include "platform/decisions/monitor_plan.h"

#include <cstring>

namespace {
// Window managers known to place a new window where it asks to be.
constexpr const char* WINDOW_MANAGERS_PLACING_BY_POSITION[] = {"GNOME Shell", "Mutter", "KWin"};

bool covers(const MonitorRect& outer, const MonitorRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

int clamp_count(int count, int most) {
    if (count < 0) return 0;
    return count < most ? count : most;
}
}  // namespace

MonitorPlan plan_monitor_windows(const MonitorRect* monitors, int monitor_count,
                                 const MonitorRect* windows, int window_count, int window_limit,
                                 bool remake_resized) {
    MonitorPlan plan{};
    monitor_count = clamp_count(monitor_count, MAX_TOY_WINDOWS);
    window_count = clamp_count(window_count, MAX_TOY_WINDOWS);
    window_limit = clamp_count(window_limit, MAX_TOY_WINDOWS);
    bool claimed[MAX_TOY_WINDOWS] = {};
    int staying = 0;
    for (int w = 0; w < window_count; ++w) {
        plan.window_monitor[w] = NO_MONITOR;
        if (staying >= window_limit) continue;
        for (int m = 0; m < monitor_count; ++m) {
            // Only the origin is compared, so a mode change from 1920 x 1080 to 1280 x 720 at 0, 0
            // keeps its window. Claiming stops two windows with one origin from both staying on
            // that monitor.
            if (!claimed[m] && monitors[m].x == windows[w].x && monitors[m].y == windows[w].y) {
                claimed[m] = true;
                plan.window_stays[w] = true;
                plan.window_monitor[w] = m;
                ++staying;
                break;
            }
        }
    }
    // The last window never goes: the toy must never be left without one.
    if (staying == 0 && window_count > 0) {
        // Claiming monitor 0 here keeps the next loop from giving it a second window.
        plan.window_stays[0] = true;
        staying = 1;
        if (monitor_count > 0) {
            plan.window_monitor[0] = 0;
            claimed[0] = true;
        }
    }
    for (int m = 0; m < monitor_count && staying + plan.new_count < window_limit; ++m) {
        if (!claimed[m]) plan.new_monitors[plan.new_count++] = m;
    }
    // Runs last because it needs the final assignment. The origin is compared as well as the size,
    // since a last window handed monitor 0 may have been made for another place.
    for (int w = 0; w < window_count && remake_resized; ++w) {
        const int m = plan.window_monitor[w];
        plan.window_remade[w] =
            plan.window_stays[w] && m != NO_MONITOR &&
            (monitors[m].x != windows[w].x || monitors[m].y != windows[w].y ||
             monitors[m].width != windows[w].width || monitors[m].height != windows[w].height);
    }
    return plan;
}

bool window_manager_places_by_position(const char* name) {
    if (name == nullptr) return false;
    for (const char* known : WINDOW_MANAGERS_PLACING_BY_POSITION) {
        if (std::strcmp(name, known) == 0) return true;
    }
    return false;
}

int drop_enclosing_monitors(MonitorRect* monitors, int count) {
    count = clamp_count(count, MAX_TOY_WINDOWS);
    bool enclosing[MAX_TOY_WINDOWS] = {};
    for (int outer = 0; outer < count; ++outer) {
        for (int inner = 0; inner < count && !enclosing[outer]; ++inner) {
            // Of two monitors alike, the first is kept.
            const bool alike = covers(monitors[inner], monitors[outer]);
            // Covering both ways means equal rectangles. Without the index test two equal monitors
            // would each drop the other and none would be left; with it, 0 stays and 1 goes.
            enclosing[outer] = inner != outer && covers(monitors[outer], monitors[inner]) &&
                               (!alike || inner < outer);
        }
    }
    int kept = 0;
    for (int m = 0; m < count; ++m) {
        // Compacting in place is sound because kept never passes m, so no entry is overwritten
        // before it is read.
        if (!enclosing[m]) monitors[kept++] = monitors[m];
    }
    return kept;
}
