# shellcheck shell=bash
# Helpers for end-to-end tests in a headless Wayland session (sway, weston;
# GNOME's compositor in lib_gnome.sh), sourced after lib.sh and e2e_init:
#
#   source "$(dirname "$0")/lib_wayland.sh"
#   wl_init                        # WL_DIR, readable by the session's user; WL_MARKS
#   toy=$(wl_install_toy)          # the toy where the session's user may run it
#   wl_start_sway xwayland "$config_lines"   # or no-xwayland
#   wl_keys chord:super+Return text:ab sleep:300   # on the session's one keyboard
#   wl_window_is_in_front "$pid"
#
# sway refuses to run as root, so as root the session (compositor, toy, key
# client, screenshots) runs as nobody, with a runtime folder and a home of its
# own; the programs it runs are copied where that user can read them.

WL_AS_USER=()
WL_DIR=""
WL_MARKS=""
WL_KEYBOARD=""
WL_COMPOSITOR_PID=""
WL_COMPOSITOR_LOG=""
WL_KEYBOARD_PID=""
WL_KEYS_IN=""
WL_KEYS_OUT=""
WL_BUS_PID=""
WL_WAYLAND_DISPLAY=""
WL_X_DISPLAY=""
WL_XAUTHORITY=""
WL_BUS_ADDRESS=""
WL_SWAYSOCK=""
# How many outputs wl_start_sway's headless sway has; HEADLESS-1 is the
# test's screen, at 0,0, the others as the caller's configuration lays them out.
WL_HEADLESS_OUTPUTS=1

wl_init() {
    WL_DIR=$(mktemp -d -p /tmp vorta-wayland.XXXXXX)
    chmod 755 "$WL_DIR"
    mkdir -p "$WL_DIR/bin" "$WL_DIR/user/home" "$WL_DIR/user/marks"
    mkdir -m 700 "$WL_DIR/user/run"
    WL_MARKS=$WL_DIR/user/marks
    if [ "$(id -u)" -eq 0 ]; then
        WL_AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chown -R 65534:65534 "$WL_DIR/user"
    fi
    trap wl_cleanup EXIT
    # Under the sanitizers the toy's leaks are checked in every X11 test. On
    # Wayland, Mesa's EGL, which SDL loads for every Wayland window and
    # unloads again before exit, and SDL's Wayland driver leave allocations
    # behind that no suppression can name once their libraries are gone.
    if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"; fi
    wl_set_environments
    local keyboard
    keyboard=$(e2e_probe_path VORTA_VIRTUAL_KEYBOARD) || exit 2
    WL_KEYBOARD=$(wl_install_binary "$keyboard")
}

# wl_install_toy: wl_install_binary for the built toy, after wl_init; and
# $E2E_TMP/help.expected, the help screen the toy prints.
wl_install_toy() {
    "$VORTA" help </dev/null >"$E2E_TMP/help.expected" 2>/dev/null
    wl_install_binary "$VORTA"
}

# wl_check_help_ends what pid output-file: the toy, its standard input a
# fifo held open on descriptor 7, waits in the help's pause and must end with
# the help wl_install_toy wrote down (e2e_help_key_ends), its standard error
# shown.
wl_check_help_ends() {
    e2e_help_key_ends "$1" "$2" "$3" "$E2E_TMP/help.expected"
    if [ -s "$3.err" ]; then sed "s/^/$1: toy: /" "$3.err"; fi
}

# wl_compositor_started pid name log seconds test...: keeps the compositor
# just started in the background as WL_COMPOSITOR_PID, to be ended at exit,
# and waits until the test passes; if it does not, the script ends with the
# end of the compositor's log.
wl_compositor_started() {
    WL_COMPOSITOR_PID=$1
    WL_COMPOSITOR_LOG=$3
    local name=$2 log=$3 seconds=$4
    shift 4
    e2e_track "$WL_COMPOSITOR_PID"
    e2e_wait_for "$seconds" "$@" && return 0
    echo "$name did not start:" >&2
    tail -n 20 "$log" >&2
    exit 1
}

wl_cleanup() {
    e2e_cleanup
    [ -n "$WL_DIR" ] && rm -rf "$WL_DIR"
}

# wl_install_binary path: copies a program where the session's user may run
# it and prints the copy's path.
wl_install_binary() {
    local copy
    copy="$WL_DIR/bin/$(basename "$1")"
    cp "$1" "$copy" && chmod 755 "$copy" && echo "$copy"
}

# The environment of the session's user: the test's own, with the session's
# home and runtime folder. WL_SESSION_ENV adds what a client started from the
# session gets: WAYLAND_DISPLAY and, with Xwayland, DISPLAY.
WL_USER_ENV=()
WL_SESSION_ENV=()
wl_set_environments() {
    WL_USER_ENV=("${WL_AS_USER[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
        -u XAUTHORITY -u DBUS_SESSION_BUS_ADDRESS
        HOME="$WL_DIR/user/home" XDG_RUNTIME_DIR="$WL_DIR/user/run")
    WL_SESSION_ENV=("${WL_USER_ENV[@]}")
    [ -n "$WL_WAYLAND_DISPLAY" ] && WL_SESSION_ENV+=(WAYLAND_DISPLAY="$WL_WAYLAND_DISPLAY")
    [ -n "$WL_X_DISPLAY" ] && WL_SESSION_ENV+=(DISPLAY="$WL_X_DISPLAY")
    [ -n "$WL_XAUTHORITY" ] && WL_SESSION_ENV+=(XAUTHORITY="$WL_XAUTHORITY")
    [ -n "$WL_BUS_ADDRESS" ] && WL_SESSION_ENV+=(DBUS_SESSION_BUS_ADDRESS="$WL_BUS_ADDRESS")
    return 0
}

wl_as_user() { "${WL_USER_ENV[@]}" "$@"; }
wl_in_session() { "${WL_SESSION_ENV[@]}" "$@"; }

# wl_spawn_in_session output-file command...: e2e_spawn for a client of the
# session; E2E_PID is the command's own pid.
wl_spawn_in_session() {
    local output=$1
    shift
    "${WL_SESSION_ENV[@]}" "$@" <&0 >"$output" 2>"$output.err" &
    E2E_PID=$!
    e2e_track "$E2E_PID"
}

wl_start_sway() {
    local xwayland=enable
    [ "$1" = no-xwayland ] && xwayland=disable
    local config="$WL_DIR/sway.config" env_file="$WL_DIR/user/session.env"
    rm -f "$env_file"
    {
        echo "output HEADLESS-1 resolution ${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT} position 0 0"
        echo "xwayland $xwayland"
        echo "$2"
        echo "exec env >$env_file.part && mv $env_file.part $env_file"
    } >"$config"
    chmod 644 "$config"
    "${WL_USER_ENV[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS="$WL_HEADLESS_OUTPUTS" \
        sway -c "$config" </dev/null >"$E2E_TMP/sway.log" 2>&1 &
    wl_compositor_started $! sway "$E2E_TMP/sway.log" 20 test -s "$env_file"
    WL_WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$env_file")
    WL_X_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$env_file")
    WL_SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$env_file")
    wl_set_environments
    if ! e2e_wait_for 10 wl_output_is_up; then
        echo "sway shows no ${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT} output" >&2
        exit 1
    fi
    wl_start_keyboard "$WL_KEYBOARD" -
}

# Ends the compositor wl_start_sway or wl_start_weston started.
wl_stop_compositor() {
    wl_stop_keyboard
    local pid
    for pid in "$WL_COMPOSITOR_PID" "$WL_BUS_PID"; do
        [ -n "$pid" ] || continue
        kill -TERM "$pid" 2>/dev/null
        e2e_wait_exit "$pid" 10 >/dev/null
    done
    WL_BUS_PID="" WL_XAUTHORITY="" WL_BUS_ADDRESS=""
    WL_COMPOSITOR_PID="" WL_WAYLAND_DISPLAY="" WL_X_DISPLAY="" WL_SWAYSOCK=""
    wl_set_environments
}

# wl_weston_is_up log xwayland|no-xwayland (called through e2e_wait_for)
wl_weston_is_up() {
    test -S "$WL_DIR/user/run/wayland-weston" && grep -q "launching .*desktop-shell" "$1" &&
        { [ "$2" != xwayland ] || grep -q "xserver listening on display" "$1"; }
}

# wl_start_weston xwayland|no-xwayland: weston's headless backend, which has
# no seat at all (no keyboard, no pointer), with one output. Sets
# WL_WAYLAND_DISPLAY and WL_X_DISPLAY.
wl_start_weston() {
    local log=$E2E_TMP/weston.log options=()
    [ "$1" = xwayland ] && options=(--xwayland)
    "${WL_USER_ENV[@]}" weston --backend=headless-backend.so --socket=wayland-weston \
        --width="$E2E_SCREEN_WIDTH" --height="$E2E_SCREEN_HEIGHT" "${options[@]}" \
        </dev/null >"$log" 2>&1 &
    wl_compositor_started $! weston "$log" 20 wl_weston_is_up "$log" "$1"
    WL_WAYLAND_DISPLAY=wayland-weston
    WL_X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    wl_set_environments
}

wl_swaymsg() { wl_as_user env SWAYSOCK="$WL_SWAYSOCK" swaymsg "$@"; }

wl_output_is_up() {
    wl_swaymsg -t get_outputs 2>/dev/null |
        jq -e --argjson w "$E2E_SCREEN_WIDTH" --argjson h "$E2E_SCREEN_HEIGHT" \
            'any(.[]; .active and .rect.width == $w and .rect.height == $h)' >/dev/null
}


# ---- The desktop's shortcuts ----

# mark, sway's name of the chord, the key client's name of it. Each binding
# leaves its mark in WL_MARKS; Super+2 also switches to workspace 2.
WL_SHORTCUTS=(
    "super-return Mod4+Return super+Return"
    "alt-tab Mod1+Tab alt+Tab"
    "alt-f4 Mod1+F4 alt+F4"
    "ctrl-alt-right Ctrl+Mod1+Right ctrl+alt+Right"
    "super-shift-q Mod4+Shift+q super+shift+q"
    "super-2 Mod4+2 super+2"
)
WL_SHORTCUT_MARKS=()
WL_SHORTCUT_CHORDS=()
WL_SHORTCUTS_CONFIG=""
# The control, Super+Escape, fires even while a window inhibits shortcuts and
# leaves the mark "control". (It cannot also drop the inhibition, as GNOME's
# Super+Escape does: sway's command for that sets the seat up again, the
# focused window gets the keyboard focus anew and SDL asks for the
# inhibition again on its own.)
# shellcheck disable=SC2034  # for the scripts that source this
WL_CONTROL_CHORD=chord:super+Escape

# Sets WL_SHORTCUTS_CONFIG (sway's bindings), WL_SHORTCUT_MARKS and
# WL_SHORTCUT_CHORDS (the key client's steps) from the table; after wl_init.
wl_shortcuts() {
    local binding mark sway_keys chord command
    WL_SHORTCUTS_CONFIG="bindsym --inhibited Mod4+Escape exec touch $WL_MARKS/control"
    WL_SHORTCUT_MARKS=()
    WL_SHORTCUT_CHORDS=()
    for binding in "${WL_SHORTCUTS[@]}"; do
        read -r mark sway_keys chord <<<"$binding"
        command="exec touch $WL_MARKS/$mark"
        [ "$mark" = super-2 ] && command="workspace 2; $command"
        WL_SHORTCUTS_CONFIG+=$'\n'"bindsym $sway_keys $command"
        WL_SHORTCUT_MARKS+=("$mark")
        WL_SHORTCUT_CHORDS+=("chord:$chord")
    done
}

# ---- The seat's keyboard ----

# The headless seat has no keyboard of its own. One virtual keyboard serves
# the whole session, as a desktop's keyboard does: were each sequence typed
# on a keyboard of its own, the seat would lose its keyboard between them,
# and the focused window its keyboard focus, every time (and SDL 2.26 crashes
# when a seat keeps a keyboard while losing the one last typed on).
# wl_start_keyboard command...: a key client that serves sequences from its
# standard input (key_steps_serve in tests/e2e/probes/key_steps.h).
wl_start_keyboard() {
    local fifo=$E2E_TMP/keys
    rm -f "$fifo.in" "$fifo.out"
    mkfifo "$fifo.in" "$fifo.out"
    # Opened for reading and writing, neither end waits for the other.
    exec {WL_KEYS_IN}<>"$fifo.in" {WL_KEYS_OUT}<>"$fifo.out"
    "${WL_SESSION_ENV[@]}" "$@" <"$fifo.in" >"$fifo.out" 2>"$E2E_TMP/keyboard.err" &
    WL_KEYBOARD_PID=$!
    e2e_track "$WL_KEYBOARD_PID"
    if ! wl_keys sleep:0; then
        echo "the seat's keyboard did not come:" >&2
        cat "$E2E_TMP/keyboard.err" >&2
        echo "the compositor's last lines:" >&2
        tail -n 20 "$WL_COMPOSITOR_LOG" >&2
        exit 1
    fi
}

# Every process started since holds the input open too: the keyboard ends
# when told.
wl_stop_keyboard() {
    [ -n "$WL_KEYBOARD_PID" ] || return 0
    echo end >&"$WL_KEYS_IN"
    exec {WL_KEYS_IN}>&- {WL_KEYS_OUT}<&-
    e2e_wait_exit "$WL_KEYBOARD_PID" 10 >/dev/null ||
        { echo "the seat's keyboard:" && cat "$E2E_TMP/keyboard.err"; } >&2
    WL_KEYBOARD_PID=""
}

# wl_keys step...: types on the seat's keyboard and returns once sway has the
# keys (the steps of tests/e2e/probes/virtual_keyboard.cpp: text:ab,
# chord:super+Return, key:Escape, sleep:300).
wl_keys() {
    local reply="" part
    printf '%s\n' "$@" "" >&"$WL_KEYS_IN"
    # The answer comes once the keys are out, unless the keyboard has ended.
    # A read that times out part way through the line keeps what it read
    # (on a busy machine the timeout can fall between "d" and "one"), and
    # the next read goes on from there.
    for _ in $(seq 240); do
        if read -r -t 0.5 part <&"$WL_KEYS_OUT"; then
            reply+=$part
            break
        fi
        reply+=$part
        e2e_is_running "$WL_KEYBOARD_PID" || break
    done
    [ "$reply" = "done" ] || { echo "the keyboard did not type $*: ${reply:-no answer}" >&2 && return 1; }
}

# ---- Pictures and windows ----

# wl_shot file [output]: the whole screen, or one output (sway's name of it),
# as raw 8-bit RGB.
wl_shot() {
    wl_in_session grim ${2:+-o "$2"} -t ppm - 2>/dev/null | convert ppm:- "rgb:$1"
}

# wl_output_shot file output: one output (sway's name of it) exactly as the
# compositor has it, as raw 8-bit RGB (tests/e2e/probes/wayland_output_shot.cpp:
# grim scales its copy by the output's scale, and at 175 % loses a row).
WL_OUTPUT_SHOT=""
wl_output_shot() {
    local copy=$WL_DIR/user/home/output-shot.rgb
    if [ -z "$WL_OUTPUT_SHOT" ]; then
        WL_OUTPUT_SHOT=$(wl_install_binary "$(e2e_probe_path VORTA_WAYLAND_OUTPUT_SHOT)") || return 1
    fi
    wl_in_session "$WL_OUTPUT_SHOT" "$2" "$copy" >/dev/null && mv "$copy" "$1"
}

# ---- What sway's tree says about a client's window ----

# wl_windows pid: the windows of the process, one line of JSON each, with the
# name of its workspace added.
wl_windows() {
    wl_swaymsg -t get_tree 2>/dev/null | jq -c --argjson pid "$1" '
        .. | objects | select(.type? == "workspace") | .name as $ws
        | .. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con"))
        | {name, app_id, shell, fullscreen_mode, focused, visible, workspace: $ws}'
}

# wl_window pid: the process's first window; nothing when it has none.
wl_window() { wl_windows "$1" | head -n 1; }

# wl_window_matches pid jq-filter [jq options]: true when the process has a
# window and the filter holds for it.
wl_window_matches() {
    local window
    window=$(wl_window "$1")
    [ -n "$window" ] && jq -e "${@:3}" "$2" <<<"$window" >/dev/null
}

wl_focused_workspace() {
    wl_swaymsg -t get_workspaces 2>/dev/null | jq -r '.[] | select(.focused) | .name'
}

# One of its windows shown, fullscreen, holding the focus and on the
# workspace in view. (The $names in single quotes are jq's.)
# shellcheck disable=SC2016
wl_window_is_in_front() {
    wl_windows "$1" | jq -e -s --arg ws "$(wl_focused_workspace)" \
        'any(.[]; .visible and .focused and .fullscreen_mode == 1 and .workspace == $ws)' >/dev/null
}

# A Wayland window of its own (xdg-shell), not one through Xwayland.
# shellcheck disable=SC2016
wl_window_is_native() {
    wl_window_matches "$1" '.shell == "xdg_shell" and .app_id == "vorta" and .name == $title' \
        --arg title "$E2E_WINDOW_TITLE"
}

wl_window_is_gone() { [ -z "$(wl_window "$1")" ]; }

# wl_outputs_showing pid: the outputs on which the process has a window
# shown fullscreen, space-separated and sorted.
wl_outputs_showing() {
    wl_swaymsg -t get_tree 2>/dev/null | jq -r --argjson pid "$1" '
        .nodes[] | select(.type == "output") | .name as $output
        | select(any(.. | objects; .pid? == $pid and .visible and .fullscreen_mode == 1))
        | $output' | sort | paste -sd' ' -
}

wl_focused_output() {
    wl_swaymsg -t get_outputs 2>/dev/null | jq -r '.[] | select(.focused) | .name'
}

# wl_marks: the marks the bindings have left, space-separated and sorted.
wl_marks() { find "$WL_MARKS" -mindepth 1 -printf '%f\n' | sort | paste -sd' ' -; }
wl_clear_marks() { find "$WL_MARKS" -mindepth 1 -delete; }
wl_marks_are() { [ "$(wl_marks)" = "$1" ]; }

# wl_hold_round pid what step...: types the steps, then the control, while
# the toy has the focus (wl_shortcuts); passes when only the control fired
# and the toy is still in front on the workspace it was on.
wl_hold_round() {
    local pid=$1 what=$2 workspace
    shift 2
    workspace=$(wl_focused_workspace)
    wl_clear_marks
    wl_keys "$@" "$WL_CONTROL_CHORD"
    # The marks come from commands sway starts: give the last ones a moment.
    e2e_wait_for 5 wl_marks_are control
    sleep 0.5
    e2e_check "$what (marks: $(wl_marks))" wl_marks_are control
    e2e_check "$what: the workspace stays the same" [ "$(wl_focused_workspace)" = "$workspace" ]
    e2e_check "$what: the toy stays in front" wl_window_is_in_front "$pid"
    wl_swaymsg workspace "$workspace" >/dev/null
}
