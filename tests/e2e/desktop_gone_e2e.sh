#!/usr/bin/env bash
# The desktop going away while the toy runs: its X server (Xvfb) or its
# Wayland compositor (headless sway, the toy native or through Xwayland) is
# killed, as in a crash, or ends, as at a logout. The toy ends with it, both
# while it waits for a key and in the middle of a sound: one line on standard
# error says the desktop has gone, exit status 1, no help screen (its pause
# would wait for ever: standard input stays open and empty), and no process of
# the toy is left behind.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
TOY=$(wl_install_binary "$VORTA")
# 16 rising sweeps of 525 ms: more than 8 s of sound, all waiting in the
# toy's buffer when the desktop goes. Ending well before they are over shows
# that the wait inside a sound noticed it.
SOUND_KEYS=2222222222222222
END_LIMIT_S=5

# Through Xwayland the toy said at its start that the shortcuts are not held.
says_desktop_gone() {
    local said
    said=$(grep -v "^vorta: x11: through Xwayland" "$1")
    [ "$(wc -l <<<"$said")" -eq 1 ] && grep -q '^vorta: no window: the desktop has gone (' <<<"$said"
}
# A process still running the toy's binary (this test's own copy of it).
toy_left() { pgrep -f "^$TOY" >/dev/null; }

# start_toy output-file command...: the toy with standard input open and empty.
start_toy() {
    local output=$1
    shift
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    "$@" "$output" "$TOY" <"$T/input"
}

# check_end what pid output-file: the toy ends as it should once its desktop
# has gone.
check_end() {
    local what=$1 pid=$2 output=$3
    e2e_wait_exit "$pid" "$END_LIMIT_S"
    local code=$?
    exec 7>&-
    e2e_check "$what: the toy ends, exit status 1 (got $code)" [ "$code" -eq 1 ]
    e2e_check "$what: one line on standard error says the desktop has gone" \
        says_desktop_gone "$output.err"
    e2e_check "$what: no help screen" [ ! -s "$output" ]
    e2e_check "$what: no process of the toy is left" e2e_wait_for 5 eval '! toy_left'
    sed "s/^/$what: toy: /" "$output.err"
}

# ---- X11: Xvfb ends or is killed ----

# x11_round signal waiting|sounding
x11_round() {
    local what="X11, Xvfb killed with SIG$1 while $2" output=$T/x11_$1.out x_server pid
    e2e_start_x --no-wm
    x_server=${E2E_PIDS[-1]}
    start_toy "$output" e2e_spawn
    pid=$E2E_PID
    if ! e2e_wait_window >/dev/null; then
        e2e_fail "$what: the window appears"
        return
    fi
    [ "$2" = sounding ] && e2e_type "$SOUND_KEYS"
    sleep 1
    kill -"$1" "$x_server"
    check_end "$what" "$pid" "$output"
    unset DISPLAY
}
x11_round KILL waiting
x11_round TERM sounding

# ---- Wayland: sway ends or is killed ----

# wayland_round signal waiting|sounding native|xwayland
wayland_round() {
    local what="sway, $3, killed with SIG$1 while $2" output=$T/wayland_$1_$3.out pid
    local session=()
    if [ "$3" = xwayland ]; then
        wl_start_sway xwayland ""
        session=(SDL_VIDEODRIVER=x11)
    else
        wl_start_sway no-xwayland ""
    fi
    WL_SESSION_ENV+=("${session[@]}")
    start_toy "$output" wl_spawn_in_session
    pid=$E2E_PID
    if ! e2e_wait_for 20 wl_window_is_in_front "$pid"; then
        e2e_fail "$what: the window is shown in front"
        sed "s/^/$what: toy: /" "$output.err" >&2
        wl_stop_compositor
        return
    fi
    [ "$2" = sounding ] && wl_keys "text:$SOUND_KEYS"
    sleep 1
    kill -"$1" "$WL_COMPOSITOR_PID"
    check_end "$what" "$pid" "$output"
    # The seat's keyboard went with sway.
    wl_stop_compositor 2>/dev/null
}
wayland_round KILL waiting native
wayland_round TERM sounding native
wayland_round KILL sounding xwayland

e2e_finish
