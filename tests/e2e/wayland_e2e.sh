#!/usr/bin/env bash
# The toy in a Wayland session: headless sway, once with Xwayland (DISPLAY and
# WAYLAND_DISPLAY both set, as every such desktop gives its programs) and once
# without. Started with the session's own environment the toy shows a window
# of its own (xdg-shell, not Xwayland), fullscreen and focused, with the very
# pixels it shows under X11; keys answer as under X11; the compositor's
# shortcuts stay with the toy while it has the focus, also once it has it
# back; the quit sequence ends it with the help. Keys come from one virtual
# keyboard for the session with the ordinary "us" keymap
# (tests/e2e/probes/virtual_keyboard.cpp). vorta-check says which of those
# hold. Last, a compositor without any keyboard (weston's headless backend)
# must not crash the toy.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
TOY=$(wl_install_toy)
CHECK=$(wl_install_binary "$(e2e_probe_path VORTA_CHECK)")
T=$E2E_TMP
PROMPT="Press any key to continue."

# ---- The pictures the toy shows under X11 (Xvfb and openbox, same size) ----

e2e_x11_pictures "$T/x11"

# ---- The session's shortcuts (wl_shortcuts in lib_wayland.sh) ----

wl_shortcuts
CHORDS=("${WL_SHORTCUT_CHORDS[@]}")
CONTROL=$WL_CONTROL_CHORD
SWAY_CONFIG=$WL_SHORTCUTS_CONFIG
ALL_MARKS=$(printf '%s\n' control "${WL_SHORTCUT_MARKS[@]}" | sort | paste -sd' ' -)

workspace_is() { [ "$(wl_focused_workspace)" = "$1" ]; }
screen_is() { wl_shot "$T/wayland.rgb" && cmp -s "$T/wayland.rgb" "$1"; }
# check_screen what reference seconds: polls until the output shows the
# reference, pixel for pixel; says how many pixels differ when it does not.
check_screen() {
    if e2e_wait_for "$3" screen_is "$2"; then
        e2e_pass "$1"
        return
    fi
    local off
    off=$(compare -metric AE -size "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}" -depth 8 \
        "rgb:$T/wayland.rgb" "rgb:$2" null: 2>&1)
    e2e_fail "$1 ($off pixels differ)"
}

# ---- One session ----

# play_in_session xwayland|no-xwayland
play_in_session() {
    local kind=$1
    wl_start_sway "$kind" "$SWAY_CONFIG"

    # vorta-check: the toy holds sway's shortcuts natively, not through
    # Xwayland; the seat's keyboard, with the plain "us" keymap, switches
    # consoles.
    wl_in_session "$CHECK" >"$T/check-$kind.txt"
    e2e_check "$kind: vorta-check says sway" grep -qF "Desktop: sway on Wayland." "$T/check-$kind.txt"
    e2e_check "$kind: vorta-check: the toy holds sway's shortcuts" \
        e2e_check_report_says "$T/check-$kind.txt" closed "$E2E_ROUTE_SHORTCUTS"
    e2e_check "$kind: vorta-check: the keymap switches consoles" \
        e2e_check_report_says "$T/check-$kind.txt" OPEN "$E2E_ROUTE_CONSOLE_SWITCH"
    if [ "$kind" = xwayland ]; then
        wl_in_session env SDL_VIDEODRIVER=x11 "$CHECK" >"$T/check-x11.txt"
        e2e_check "$kind: vorta-check: through Xwayland the shortcuts are not held" \
            e2e_check_report_says "$T/check-x11.txt" OPEN "$E2E_ROUTE_SHORTCUTS"
    fi

    wl_clear_marks
    wl_keys "${CHORDS[@]}" "$CONTROL"
    e2e_check "$kind: without the toy every binding fires" e2e_wait_for 5 wl_marks_are "$ALL_MARKS"
    e2e_check "$kind: without the toy Super+2 switches the workspace" workspace_is 2
    wl_swaymsg workspace 1 >/dev/null
    wl_clear_marks

    # Standard input stays open and empty: only the test satisfies the pause.
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    local out=$T/$kind.out started_ns pid
    started_ns=$(date +%s%N)
    wl_spawn_in_session "$out" "$TOY" <"$T/input"
    pid=$E2E_PID
    if ! e2e_wait_for 20 wl_window_is_in_front "$pid"; then
        local window
        window=$(wl_window "$pid")
        e2e_fail "$kind: the toy's window is not shown fullscreen and focused: ${window:-no window}"
        sed "s/^/$kind: toy: /" "$out.err" >&2
        kill -TERM "$pid"
        e2e_wait_exit "$pid" 10 >/dev/null
        exec 7>&-
        wl_stop_compositor
        return
    fi
    echo "$kind: fullscreen and focused $((($(date +%s%N) - started_ns) / 1000000)) ms after the start"
    e2e_pass "$kind: the toy's window is shown fullscreen and focused"
    e2e_check "$kind: the window is the toy's own (xdg-shell, app id vorta), not Xwayland's" \
        wl_window_is_native "$pid"
    check_screen "$kind: the start-up picture is the one under X11, pixel for pixel" \
        "$T/x11.startup.rgb" 10

    wl_keys key:Return text:31
    check_screen "$kind: Enter, 3 and 1 paint what they paint under X11, pixel for pixel" \
        "$T/x11.keys.rgb" 15

    # Every binding reaches the toy, as keys; the control shows that sway
    # saw the keys and would have fired any binding not held.
    wl_hold_round "$pid" "$kind: every binding stays with the toy" "${CHORDS[@]}"
    # Away to another workspace and back: the toy has the focus again, and
    # the keyboard with it.
    wl_swaymsg workspace 2 >/dev/null
    wl_swaymsg workspace 1 >/dev/null
    e2e_wait_for 5 wl_window_is_in_front "$pid"
    wl_hold_round "$pid" "$kind: with the focus back, every binding stays with the toy" "${CHORDS[@]}"

    wl_keys text:???
    window_is_gone() { wl_window_is_gone "$pid"; }
    e2e_check "$kind: the quit sequence closes the window" e2e_wait_for 30 window_is_gone
    sleep 0.3
    e2e_check "$kind: the help's pause waits for a key" e2e_is_running "$pid"
    e2e_check "$kind: the first page of the help is shown during the pause" \
        [ "$(tail -n 2 "$out" | head -n 1)" = "$PROMPT" ]
    wl_check_help_ends "$kind" "$pid" "$out"
    [ "$kind" = no-xwayland ] && check_key_repeat
    wl_stop_compositor
}

# picture_after name steps...: a fresh toy's settled picture after Enter and
# the steps, left in $T/name.rgb; the toy is ended by ???.
picture_after() {
    local name=$1
    shift
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    wl_spawn_in_session "$T/$name.out" "$TOY" <"$T/input"
    e2e_wait_for 20 wl_window_is_in_front "$E2E_PID" || { e2e_fail "$name: no window" && return; }
    wl_keys key:Return "$@"
    take_shot() { wl_shot "$1"; }
    e2e_settle take_shot "$T/$name.rgb" || e2e_fail "$name: the picture does not settle"
    wl_keys text:???
    wl_check_help_ends "$name" "$E2E_PID" "$T/$name.out"
}

# A key held down repeats at the compositor's rate: digit 9 held paints
# rectangles after the one its press paints.
check_key_repeat() {
    picture_after tapped key:9
    picture_after held hold:9:1500
    e2e_check "no-xwayland: a held key repeats" not_same "$T/tapped.rgb" "$T/held.rgb"
}
not_same() { ! cmp -s "$1" "$2"; }

play_in_session xwayland
play_in_session no-xwayland

# ---- A compositor without a keyboard: weston's headless backend has no seat ----

one_line() { [ "$(wc -l <"$1")" -eq 1 ]; }
only_stderr_says() { [ -s "$1.err" ] && [ ! -s "$1" ]; }
x_window_is_shown() {
    wl_in_session xdotool search --onlyvisible --name "^${E2E_WINDOW_TITLE}\$" >/dev/null 2>&1
}

# With Xwayland the toy goes to x11 instead, and says why.
wl_start_weston xwayland
wl_spawn_in_session "$T/seatless.out" "$TOY" </dev/null
pid=$E2E_PID
e2e_check "no seat, with Xwayland: the toy shows its window through X11" \
    e2e_wait_for 20 x_window_is_shown
sleep 0.5
e2e_check "no seat, with Xwayland: the toy keeps running" e2e_is_running "$pid"
kill -TERM "$pid"
e2e_wait_exit "$pid" 10
code=$?
e2e_check "no seat, with Xwayland: SIGTERM ends it (exit $code)" [ "$code" -eq 143 ]
e2e_check "no seat, with Xwayland: stderr says why, stdout stays empty" \
    only_stderr_says "$T/seatless.out"
sed 's/^/no seat, with Xwayland: toy: /' "$T/seatless.out.err"
wl_stop_compositor

# Without it the toy has no display to show on: the failure line, exit 1.
wl_start_weston no-xwayland
wl_spawn_in_session "$T/seatless.out" "$TOY" </dev/null
e2e_wait_exit "$E2E_PID" 20
code=$?
e2e_check "no seat, no Xwayland: exit 1, no crash (exit $code)" [ "$code" -eq 1 ]
e2e_check "no seat, no Xwayland: the failure line on stdout" \
    [ "$(cat "$T/seatless.out")" = "Could not initialize graphics. Don't you have VGA?" ]
e2e_check "no seat, no Xwayland: one line on stderr says why" one_line "$T/seatless.out.err"
sed 's/^/no seat, no Xwayland: toy: /' "$T/seatless.out.err"
wl_stop_compositor

e2e_finish
