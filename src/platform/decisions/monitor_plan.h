#pragma once

// Which of the toy's windows stay, which go and which monitors get a new
// one, once the desktop's monitors have changed. A window is made for one
// monitor and keeps it while a monitor starts at the same place (a new mode
// keeps its origin); a window whose monitor went away goes with it, unless it
// is the last one: then it stays and the desktop moves it to what is left.
// Where the desktop cannot be trusted to fit a window to its monitor's new
// size (an X window manager, as an output is split into RandR monitors or
// the split undone), a window that stays is made again at its monitor.
//
// Pure: the caller passes the monitors as SDL lists them now.

// More monitors than this are left to the windows already there.
inline constexpr int MAX_TOY_WINDOWS = 16;

struct MonitorRect {
    int x;
    int y;
    int width;
    int height;
};

// NO_MONITOR: a window that goes, or (when there is no monitor at all) one
// that stays without a monitor of its own.
inline constexpr int NO_MONITOR = -1;

struct MonitorPlan {
    bool window_stays[MAX_TOY_WINDOWS];
    int window_monitor[MAX_TOY_WINDOWS];  // the monitor each staying window now stands on
    bool window_remade[MAX_TOY_WINDOWS];  // a staying window to be made again there
    int new_count;
    int new_monitors[MAX_TOY_WINDOWS];  // monitors that get a window, in SDL's order
};

// `windows[i]` is the monitor window i was made for, as it was then;
// `window_limit` is how many windows the toy may have at most (1 where the
// desktop cannot place windows on a monitor of their own); with
// `remake_resized`, a staying window whose monitor changed its size is made
// again. Counts above MAX_TOY_WINDOWS are taken as MAX_TOY_WINDOWS.
MonitorPlan plan_monitor_windows(const MonitorRect* monitors, int monitor_count,
                                 const MonitorRect* windows, int window_count, int window_limit,
                                 bool remake_resized = false);

// Whether the X window manager called `name` (its EWMH name) puts a new
// window on the monitor of the position the window asks for. Through
// Xwayland, GNOME's (mutter) and KDE's (KWin) do; wlroots' ("wlroots wm",
// sway's) puts every new window on the focused output, whatever it asks for.
bool window_manager_places_by_position(const char* name);

// Leaves out of `monitors` each one that wholly covers another: an X server
// keeps the monitor of a whole output beside the monitors it was split into.
// Returns how many are left, in their order.
int drop_enclosing_monitors(MonitorRect* monitors, int count);
