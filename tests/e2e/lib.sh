# shellcheck shell=bash
# Shared helpers for the end-to-end tests of the built program. Source it from
# a <name>_e2e.sh script, then call e2e_init "$@" first:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"            # VORTA=built program, BUILD_DIR, E2E_TMP (removed at exit)
#   e2e_start_x              # Xvfb on a free display (E2E_SCREEN_WIDTH, _HEIGHT, _DEPTH),
#                            # with openbox; DISPLAY exported
#   e2e_spawn out.txt </dev/null "$VORTA"   # runs in the background, pid in E2E_PID
#   wid=$(e2e_wait_window)   # the toy's window, once it is shown
#   e2e_type 'ab???'
#   e2e_wait_exit "$E2E_PID" 10; code=$?
#   e2e_x11_pictures "$E2E_TMP/x11" 1280 1024   # what the toy shows at a size
#
# Every process started through these helpers is ended by its id when the
# script exits, however it exits.

set -uo pipefail

E2E_PIDS=()
E2E_PID_STARTS=()
E2E_REMOVED_AT_EXIT=()
E2E_SCREEN_WIDTH=1024
E2E_SCREEN_HEIGHT=768
E2E_SCREEN_DEPTH=24
E2E_WINDOW_TITLE=VORTA
E2E_FAILURES=0

e2e_init() {
    if [ $# -lt 1 ] || [ ! -x "$1" ]; then
        echo "usage: $0 <path-to-vorta> [build-dir]" >&2
        exit 2
    fi
    VORTA=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    BUILD_DIR=${2:-$(dirname "$VORTA")}
    mkdir -p "$BUILD_DIR"
    E2E_TMP=$(mktemp -d "$BUILD_DIR/e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # A desktop session of the person running the tests must not leak in.
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER
    export SDL_AUDIODRIVER=dummy
    export XDG_RUNTIME_DIR="$E2E_TMP/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

e2e_cleanup() {
    local i pid
    local ours=()
    # Only the processes that still are the ones tracked: pids come round
    # again soon (32768 of them, and a run of the suite starts many more
    # processes), and another test's process must not be ended by this one.
    for i in "${!E2E_PIDS[@]}"; do
        pid=${E2E_PIDS[$i]}
        [ -n "${E2E_PID_STARTS[$i]}" ] &&
            [ "$(e2e_start_time "$pid")" = "${E2E_PID_STARTS[$i]}" ] && ours+=("$pid")
    done
    for pid in "${ours[@]}"; do
        kill -CONT "$pid" 2>/dev/null
        kill -TERM "$pid" 2>/dev/null
    done
    for pid in "${ours[@]}"; do
        # Give each a moment, then make sure.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
    [ "${#E2E_REMOVED_AT_EXIT[@]}" -eq 0 ] || rm -rf "${E2E_REMOVED_AT_EXIT[@]}"
}

# Keeps `pid` to be ended at exit, with the moment it started (in clock
# ticks since boot; empty when it has gone already).
e2e_track() {
    E2E_PIDS+=("$1")
    E2E_PID_STARTS+=("$(e2e_start_time "$1")")
}
e2e_start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    read -r -a stat <<<"$stat"
    echo "${stat[19]}"
}

# Makes the folder `dir` and in it the fifo `keys`, for script(1) to read as
# its terminal's keyboard: what is written to it arrives as typed. A writer
# holds it open, so script(1) never sees its end.
e2e_pty_keys() {
    mkdir -p "$1"
    mkfifo "$1/keys"
    sleep 300 >"$1/keys" &
    e2e_track $!
}

# Removes a folder outside $E2E_TMP at exit, after the processes have ended.
e2e_remove_at_exit() { E2E_REMOVED_AT_EXIT+=("$1"); }

e2e_fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

e2e_pass() { echo "ok: $*"; }

# e2e_check "what" command...: passes when the command succeeds.
e2e_check() {
    local what=$1
    shift
    if "$@"; then e2e_pass "$what"; else e2e_fail "$what"; fi
}

# Ends the script: exit code 0 only when no check failed.
e2e_finish() {
    if [ "$E2E_FAILURES" -ne 0 ]; then
        echo "$E2E_FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# e2e_wait_for seconds command...: polls until the command succeeds.
e2e_wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# e2e_spawn output-file command...: starts the command in the background with
# its standard output (and error, into output-file.err) captured; its pid is
# left in E2E_PID. Redirect standard input at the call.
e2e_spawn() {
    local output=$1
    shift
    # Without job control bash would give a background command /dev/null as
    # its standard input; <&0 keeps the one redirected at the call.
    "$@" <&0 >"$output" 2>"$output.err" &
    E2E_PID=$!
    e2e_track "$E2E_PID"
}

# e2e_wait_exit pid seconds: waits for a spawned process to end; returns its
# exit code, or 124 (and ends it) when it is still running after `seconds`.
e2e_wait_exit() {
    local pid=$1 seconds=$2
    if ! e2e_wait_for "$seconds" e2e_has_ended "$pid"; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 124
    fi
    wait "$pid"
}

# A process that has ended may linger as a zombie until it is waited for.
e2e_has_ended() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "${state%% *}" = Z ]
}
e2e_is_running() { ! e2e_has_ended "$1"; }

# Starts Xvfb on a display number it picks itself, and openbox on it unless
# the first argument is --no-wm. Exports DISPLAY.
# (The tests that source this pass --no-wm.)
# shellcheck disable=SC2120
e2e_start_x() {
    local display_file="$E2E_TMP/display"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}x${E2E_SCREEN_DEPTH}" \
        -nolisten tcp \
        -noreset 3>"$display_file" 2>"$E2E_TMP/xvfb.log" &
    e2e_track $!
    if ! e2e_wait_for 10 test -s "$display_file"; then
        echo "Xvfb did not start:" >&2
        cat "$E2E_TMP/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=":$(head -n 1 "$display_file")"
    export DISPLAY
    [ "${1:-}" != --no-wm ] && e2e_start_window_manager
    return 0
}

# Starts openbox on DISPLAY (e2e_start_x does, unless told --no-wm).
e2e_start_window_manager() {
    mkdir -p "$E2E_TMP/home"
    HOME="$E2E_TMP/home" openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    e2e_track $!
    if ! e2e_wait_for 10 e2e_window_manager_is_up; then
        echo "openbox did not start:" >&2
        cat "$E2E_TMP/openbox.log" >&2
        exit 1
    fi
}

# openbox announces itself before it is ready to manage windows; the work
# area and the client list are among the last things it sets up, and a window
# mapped before them may stay unmapped.
e2e_window_manager_is_up() {
    local root
    root=$(xprop -root 2>/dev/null) || return 1
    grep -q '^_NET_SUPPORTING_WM_CHECK' <<<"$root" && grep -q '^_NET_WORKAREA' <<<"$root" &&
        grep -q '^_NET_CLIENT_LIST' <<<"$root"
}

# Prints the id of the toy's window once it is shown (waits up to 10 s).
e2e_wait_window() {
    local wid=""
    for _ in $(seq 200); do
        wid=$(xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.05
    done
    [ -n "$wid" ] || return 1
    echo "$wid"
}

# Types text into whatever has the keyboard; e2e_key presses named keys
# (xdotool names: Return, alt+Tab, ctrl+c ...).
e2e_type() { xdotool type --delay 20 -- "$1"; }
e2e_key() { xdotool key --delay 40 -- "$@"; }

# ---- What the window system sees of a window ----

e2e_window_is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# True when the window covers the whole screen at its upper left corner.
e2e_window_covers_screen() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    local x y w h
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    [ "$x" = 0 ] && [ "$y" = 0 ] && [ "$w" = "$E2E_SCREEN_WIDTH" ] && [ "$h" = "$E2E_SCREEN_HEIGHT" ]
}

e2e_window_is_fullscreen() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN
}

e2e_window_is_focused() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] &&
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Shown, covering the screen, fullscreen and holding the focus.
e2e_window_is_in_front() {
    e2e_window_is_viewable "$1" && e2e_window_covers_screen "$1" &&
        e2e_window_is_fullscreen "$1" && e2e_window_is_focused "$1"
}

# ---- Probes: small programs built with the toy (tests/e2e/probes) ----

# e2e_probe_path NAME: the path CTest handed over in VORTA_NAME; ends the
# script when it is missing.
e2e_probe_path() {
    local path=${!1:-}
    if [ -z "$path" ] || [ ! -x "$path" ]; then
        echo "$1 does not name a built probe: run this test through ctest" >&2
        exit 2
    fi
    echo "$path"
}

# vorta-check's names of the ways out the tests look at.
# shellcheck disable=SC2034  # for the scripts that source this
{
    E2E_ROUTE_CONSOLE_SWITCH="Ctrl+Alt+F1 to F12, the switch to a text console"
    E2E_ROUTE_SHORTCUTS="The desktop's shortcuts (Alt+Tab, the Super key, Alt+F4)"
    E2E_ROUTE_GNOME_POWER_BUTTON="The power button (GNOME)"
    E2E_ROUTE_GNOME_TOUCHPAD="Touchpad gestures (GNOME)"
    E2E_ROUTE_KDE_POWER_BUTTON="The power button (KDE Plasma)"
}

# e2e_check_report_says file verdict route: vorta-check's report in the file
# gives the way out that verdict (the first line of the way: the verdict's
# column, then the way's name); shows the report where it does not.
e2e_check_report_says() {
    grep -qxF -- "$(printf '%-13s%s' "$2" "$3")" "$1" && return 0
    sed "s/^/vorta-check: /" "$1" >&2
    return 1
}

# An X client that tells whether the pointer shows and sends a window the
# close request its close button would send.
e2e_probe() { "$(e2e_probe_path VORTA_X_PROBE)" "$@"; }

# ---- Pictures that settle ----

# e2e_x_shot file: the X server's whole screen as raw 8-bit RGB.
e2e_x_shot() { xwd -root -silent | convert xwd:- "rgb:$1"; }

# e2e_settle take-shot file: takes shots a second apart (take-shot file
# writes one) until two are the same; the last is left in file.
e2e_settle() {
    local take=$1 file=$2
    "$take" "$file.before"
    for _ in $(seq 20); do
        sleep 1
        "$take" "$file"
        cmp -s "$file" "$file.before" && return 0
        mv "$file" "$file.before"
    done
    return 1
}

e2e_is_black() { cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }

# e2e_x11_pictures prefix [width height]: what another session's screen must
# show, taken from the toy under X11 (Xvfb and openbox) on a screen of the
# size given (the test's by default): prefix.startup.rgb, the start-up
# picture, and prefix.keys.rgb, after Enter (the banner cleared), 3 (stripes)
# and 1 (a letter). Runs the test's own toy; the X server stays until the end.
e2e_x11_pictures() {
    local prefix=$1 width=$E2E_SCREEN_WIDTH height=$E2E_SCREEN_HEIGHT pid wid
    E2E_SCREEN_WIDTH=${2:-$width} E2E_SCREEN_HEIGHT=${3:-$height}
    e2e_start_x
    e2e_spawn "$prefix.out" </dev/null "$VORTA"
    pid=$E2E_PID
    if ! wid=$(e2e_wait_window) || ! e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
        echo "no window under X11 to take the pictures from" >&2
        exit 1
    fi
    if ! e2e_settle e2e_x_shot "$prefix.startup.rgb" || e2e_is_black "$prefix.startup.rgb"; then
        e2e_fail "X11 at ${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}: the start-up picture does not settle"
    fi
    e2e_key Return
    e2e_type 31
    if ! e2e_settle e2e_x_shot "$prefix.keys.rgb" ||
        cmp -s "$prefix.keys.rgb" "$prefix.startup.rgb"; then
        e2e_fail "X11 at ${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}: the picture of the keys does not settle"
    fi
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 10 >/dev/null
    unset DISPLAY
    E2E_SCREEN_WIDTH=$width E2E_SCREEN_HEIGHT=$height
}

# e2e_toy_windows [command...]: "x y width height" of each of the toy's shown
# windows, sorted and comma-separated; the X tools run through the command
# (wl_in_session for a Wayland session's Xwayland).
e2e_toy_windows() {
    local window
    for window in $("$@" xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null); do
        "$@" xwininfo -id "$window" 2>/dev/null | awk '
            /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
    done | sort -n | paste -sd, -
}

# ---- The end of a play run ----

E2E_HELP_PROMPT="Press any key to continue."
e2e_help_page_shown() { [ "$(tail -n 2 "$1" | head -n 1)" = "$E2E_HELP_PROMPT" ]; }

# e2e_end_with_help what pid output-file expected-help: after the quit
# sequence the help's first page waits for a key; e2e_help_key_ends takes it.
e2e_end_with_help() {
    e2e_check "$1: ??? ends the play with the help's first page" \
        e2e_wait_for 30 e2e_help_page_shown "$3"
    e2e_help_key_ends "$@"
}

# e2e_help_key_ends what pid output-file expected-help: the toy waits in the
# help's pause; a byte into descriptor 7 (the write end of its standard
# input, closed here) takes it, and the toy exits 0 having printed the whole
# help.
e2e_help_key_ends() {
    printf 'k' >&7
    e2e_wait_exit "$2" 10
    local code=$?
    exec 7>&-
    e2e_check "$1: the toy exits 0 (exit $code)" [ "$code" -eq 0 ]
    e2e_check "$1: the toy prints the help" cmp -s "$3" "$4"
}
