# shellcheck shell=bash
# The WL_ variables set here belong to lib_wayland.sh.
# shellcheck disable=SC2034
# KWin for end-to-end tests, sourced after lib.sh and lib_wayland.sh (and
# wl_init): kwin_wayland headless (--virtual) with one output, as the
# session's user on a session bus of its own. Keys come through KWin's fake
# input (tests/e2e/probes/kwin_fake_keys.cpp, started as the session's
# keyboard, so wl_keys types there); windows are read through KWin's
# scripting and pictures through its ScreenShot2 interface.
#
#   kw_start xwayland|no-xwayland
#   kw_clear_marks; wl_keys "${KW_SHORTCUT_CHORDS[@]}"; kw_marks
#   kw_window_is_in_front "$pid"
#   kw_shot file.rgb
#
# The desktop's shortcuts leave marks: a KWin script takes each chord of
# KW_SHORTCUTS and prints its mark into KWin's log when it fires, and Meta
# alone, which KWin hands to the launcher over D-Bus, shows in a monitor of
# the session bus. KWin's own actions on those chords (Alt+Tab, Alt+F4,
# Meta+D, Ctrl+F1 to F4) are given up in its settings so that the script
# can take them; they pass through the same filter of KWin's, which is where
# a window's shortcut inhibitor holds them back. Without plasmashell,
# krunner, ksmserver and the screen locker, nothing else would act on them.

KW_LOG=""
KW_CALLS=""
# How many outputs kw_start's KWin has, each of the test's size, side by side.
KW_OUTPUT_COUNT=1
KW_MARKS_FROM=0
KW_CALLS_FROM=0

# mark, the key client's chord, and KWin's name of the chord.
KW_SHORTCUTS=(
    "alt-tab alt+Tab Alt+Tab"
    "alt-f4 alt+F4 Alt+F4"
    "meta-d super+d Meta+D"
    "ctrl-f1 ctrl+F1 Ctrl+F1"
    "ctrl-f2 ctrl+F2 Ctrl+F2"
    "ctrl-f3 ctrl+F3 Ctrl+F3"
    "ctrl-f4 ctrl+F4 Ctrl+F4"
    "alt-f2 alt+F2 Alt+F2"
    "alt-space alt+space Alt+Space"
    "ctrl-alt-del ctrl+alt+Delete Ctrl+Alt+Del"
    "meta-l super+l Meta+L"
)
# KWin's own actions on those chords, in its kglobalshortcutsrc.
KW_OWN_ACTIONS=(
    "Walk Through Windows=none,Alt+Tab,Walk Through Windows"
    "Window Close=none,Alt+F4,Close Window"
    "Show Desktop=none,Meta+D,Peek at Desktop"
    "Switch to Desktop 1=none,Ctrl+F1,Switch to Desktop 1"
    "Switch to Desktop 2=none,Ctrl+F2,Switch to Desktop 2"
    "Switch to Desktop 3=none,Ctrl+F3,Switch to Desktop 3"
    "Switch to Desktop 4=none,Ctrl+F4,Switch to Desktop 4"
)
# The twelve chords as wl_keys steps, Meta alone last, and their marks.
KW_SHORTCUT_CHORDS=()
KW_SHORTCUT_MARKS=()

# kw_write file: standard input into a file the session's user owns.
kw_write() { "${WL_AS_USER[@]}" tee "$1" >/dev/null; }

kw_scripting() {
    wl_in_session gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method "org.kde.kwin.Scripting.$1" "${@:2}"
}

# kw_run_script file name: loads a KWin script and runs it.
kw_run_script() {
    kw_scripting loadScript "$1" "$2" >/dev/null && kw_scripting start >/dev/null
}

# The marks' script and KWin's settings, from the table.
kw_prepare() {
    local config=$WL_DIR/user/home/.config binding mark chord keys script=$WL_DIR/user/marks.js
    "${WL_AS_USER[@]}" mkdir -p "$config"
    { echo "[kwin]" && printf '%s\n' "${KW_OWN_ACTIONS[@]}"; } | kw_write "$config/kglobalshortcutsrc"
    KW_SHORTCUT_CHORDS=()
    KW_SHORTCUT_MARKS=()
    local lines=""
    for binding in "${KW_SHORTCUTS[@]}"; do
        read -r mark chord keys <<<"$binding"
        KW_SHORTCUT_CHORDS+=("chord:$chord")
        KW_SHORTCUT_MARKS+=("$mark")
        lines+="registerShortcut('vorta-$mark', 'VORTA test: $mark', '$keys',"
        lines+=" function () { print('VORTA-MARK $mark'); });"$'\n'
    done
    printf "%sprint('VORTA-MARKS-READY');\n" "$lines" | kw_write "$script"
    KW_SHORTCUT_CHORDS+=(key:Super_L)
    KW_SHORTCUT_MARKS+=(meta)
}

# kw_start xwayland|no-xwayland: sets WL_WAYLAND_DISPLAY, WL_BUS_ADDRESS and,
# with Xwayland, WL_X_DISPLAY and WL_XAUTHORITY.
kw_start() {
    local run=$WL_DIR/user/run kwin keys options=() env_file=$WL_DIR/user/session.env
    local tell=$WL_DIR/bin/tell-environment
    KW_LOG=$E2E_TMP/kwin-$1.log
    KW_CALLS=$E2E_TMP/kwin-$1.calls
    keys=$(e2e_probe_path VORTA_KWIN_FAKE_KEYS) || exit 2
    keys=$(wl_install_binary "$keys")
    # The packaged binary carries a file capability that a machine may refuse
    # to grant; a copy carries none.
    kwin=$(wl_install_binary "$(command -v kwin_wayland)")
    if [ "$1" = xwayland ]; then
        options=(--xwayland)
        # Xwayland's sockets go there; an X server started as root makes it.
        [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
    fi
    kw_prepare
    # KWin starts this once the session is up, with the session's environment.
    printf '#!/bin/sh\nenv >%s.part && mv %s.part %s\n' "$env_file" "$env_file" "$env_file" \
        >"$tell"
    chmod 755 "$tell"
    rm -f "$env_file" "$run/bus" "$run/wayland-kwin"
    WL_BUS_ADDRESS=unix:path=$run/bus
    "${WL_USER_ENV[@]}" dbus-daemon --session --nofork --address="$WL_BUS_ADDRESS" \
        </dev/null >"$E2E_TMP/bus.log" 2>&1 &
    WL_BUS_PID=$!
    e2e_track "$WL_BUS_PID"
    e2e_wait_for 10 test -S "$run/bus" || { echo "no session bus" >&2 && exit 1; }
    "${WL_USER_ENV[@]}" DBUS_SESSION_BUS_ADDRESS="$WL_BUS_ADDRESS" dbus-monitor --session \
        "type='method_call',interface='org.kde.PlasmaShell'" </dev/null >"$KW_CALLS" 2>&1 &
    e2e_track $!
    "${WL_USER_ENV[@]}" DBUS_SESSION_BUS_ADDRESS="$WL_BUS_ADDRESS" \
        KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        "$kwin" --virtual --width "$E2E_SCREEN_WIDTH" --height "$E2E_SCREEN_HEIGHT" \
        --output-count "$KW_OUTPUT_COUNT" --no-lockscreen --socket wayland-kwin "${options[@]}" \
        "$tell" </dev/null >"$KW_LOG" 2>&1 &
    WL_COMPOSITOR_PID=$!
    e2e_track "$WL_COMPOSITOR_PID"
    if ! e2e_wait_for 30 test -s "$env_file"; then
        echo "KWin did not start:" >&2
        tail -n 20 "$KW_LOG" >&2
        exit 1
    fi
    WL_WAYLAND_DISPLAY=wayland-kwin
    WL_X_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$env_file")
    WL_XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$env_file")
    wl_set_environments
    if ! kw_run_script "$WL_DIR/user/marks.js" vorta-marks ||
        ! e2e_wait_for 10 grep -q VORTA-MARKS-READY "$KW_LOG"; then
        echo "KWin did not run the marks' script" >&2
        exit 1
    fi
    wl_start_keyboard "$keys"
}

# ---- The marks ----

kw_clear_marks() {
    KW_MARKS_FROM=$(wc -l <"$KW_LOG")
    KW_CALLS_FROM=$(wc -l <"$KW_CALLS")
}

# kw_marks: the marks left since kw_clear_marks, space-separated and sorted.
kw_marks() {
    {
        tail -n "+$((KW_MARKS_FROM + 1))" "$KW_LOG" | sed -n 's/.*VORTA-MARK \([a-z0-9-]*\).*/\1/p'
        tail -n "+$((KW_CALLS_FROM + 1))" "$KW_CALLS" | grep -q 'member=activateLauncherMenu' &&
            echo meta
    } | sort | paste -sd' ' -
}

# ---- Windows ----

# kw_windows pid: what KWin knows of each of the process's windows, one line
# of JSON each; kw_window pid: the first of them, nothing when it has none.
kw_window() { kw_windows "$1" | head -n 1; }
kw_windows() {
    # Called in subshells too: each query is named by the time it was made.
    local query
    query=$(date +%s%N)
    local tag="VORTA-WINDOWS-$query" script=$WL_DIR/user/query-$query.js
    kw_write "$script" <<EOF
print('$tag ' + JSON.stringify(workspace.clientList().map(function (c) {
    return {pid: c.pid, caption: c.caption, resourceClass: String(c.resourceClass),
            fullScreen: c.fullScreen, active: c.active, minimized: c.minimized,
            x11: c.windowId !== undefined, desktop: c.desktop, current: workspace.currentDesktop,
            x: c.frameGeometry.x, y: c.frameGeometry.y,
            width: c.frameGeometry.width, height: c.frameGeometry.height};
})));
EOF
    kw_run_script "$script" "vorta-query-$query" || return 1
    e2e_wait_for 5 grep -q "$tag " "$KW_LOG" || return 1
    kw_scripting unloadScript "vorta-query-$query" >/dev/null
    rm -f "$script"
    sed -n "s/.*$tag //p" "$KW_LOG" | head -n 1 |
        jq -c --argjson pid "$1" '.[] | select(.pid == $pid)'
}

# Fullscreen over the whole output, active, on the desktop in view.
kw_window_is_in_front() {
    local window
    window=$(kw_window "$1")
    [ -n "$window" ] && jq -e --argjson w "$E2E_SCREEN_WIDTH" --argjson h "$E2E_SCREEN_HEIGHT" \
        '.fullScreen and .active and (.minimized | not) and .desktop == .current
         and .x == 0 and .y == 0 and .width == $w and .height == $h' <<<"$window" >/dev/null
}

kw_window_is_gone() { [ -z "$(kw_window "$1")" ]; }

# kw_activate pid x: gives the focus to the process's window at x, as a click
# on it would.
kw_activate() {
    local query script
    query=$(date +%s%N)
    script=$WL_DIR/user/activate-$query.js
    kw_write "$script" <<EOF
workspace.clientList().forEach(function (c) {
    if (c.pid === $1 && c.frameGeometry.x === $2) workspace.activeClient = c;
});
EOF
    kw_run_script "$script" "vorta-activate-$query" || return 1
    kw_scripting unloadScript "vorta-activate-$query" >/dev/null
    rm -f "$script"
}

# ---- Pictures ----

# kw_shot file [workspace]: the active output, or with "workspace" all of
# them side by side, as raw 8-bit RGB. KWin writes the picture into a pipe
# handed over with the call (so not through gdbus), as 32-bit pixels in the
# machine's order: B, G, R, A.
kw_shot() {
    local method=CaptureActiveScreen width=$E2E_SCREEN_WIDTH
    if [ "${2:-}" = workspace ]; then
        method=CaptureWorkspace width=$((E2E_SCREEN_WIDTH * KW_OUTPUT_COUNT))
    fi
    wl_in_session /usr/bin/python3 -c '
import os, sys, dbus
shots = dbus.Interface(dbus.SessionBus().get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                       "org.kde.KWin.ScreenShot2")
read_end, write_end = os.pipe()
getattr(shots, sys.argv[1])({"native-resolution": True}, dbus.types.UnixFd(write_end))
os.close(write_end)
with os.fdopen(read_end, "rb") as picture:
    sys.stdout.buffer.write(picture.read())
' "$method" 2>/dev/null | convert -size "${width}x${E2E_SCREEN_HEIGHT}" -depth 8 bgra:- "rgb:$1"
}
