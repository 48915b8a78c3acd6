#!/usr/bin/env bash
# The toy under KWin, headless, with Xwayland: once natively (the session's
# own environment, so SDL's wayland driver) and once through Xwayland
# (SDL_VIDEODRIVER=x11). Each time the toy shows its start-up picture
# fullscreen and in front, pixel for pixel as under X11 (Xvfb and openbox);
# KWin's twelve shortcuts (lib_kwin.sh), which fire without the toy, stay
# with it, and Enter and a letter after each still reach it; the quit
# sequence ends it with the help and exit 0. Through Xwayland KWin honours
# the X keyboard grab, so the shortcuts are held there too, while the toy
# says on standard error that they may not be. Keys come through KWin's fake
# input (tests/e2e/probes/kwin_fake_keys.cpp). vorta-check says which of
# the ways out KWin leaves open. Last, natively on a KWin with two outputs,
# the toy has a fullscreen window on each, and takes keys whichever of them
# has the focus.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
# shellcheck source=lib_kwin.sh
source "$(dirname "$0")/lib_kwin.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
XWAYLAND_LINE="vorta: x11: through Xwayland the desktop's shortcuts may not be held back"
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
TOY=$(wl_install_binary "$VORTA")
CHECK=$(wl_install_binary "$(e2e_probe_path VORTA_CHECK)")

# ---- The start-up picture under X11 (Xvfb and openbox, same size) ----

e2e_start_x
e2e_spawn "$T/x11.out" </dev/null "$VORTA"
if ! wid=$(e2e_wait_window) || ! e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
    echo "no window under X11 to take the picture from" >&2
    exit 1
fi
if ! e2e_settle e2e_x_shot "$T/startup.rgb" || e2e_is_black "$T/startup.rgb"; then
    e2e_fail "X11: the start-up picture does not settle"
fi
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" 10 >/dev/null
unset DISPLAY

# ---- KWin ----

kw_start xwayland

# vorta-check: KWin holds its shortcuts for the toy natively and through
# Xwayland; its keymap switches consoles, and PowerDevil, with no settings
# yet, would show the logout screen on the power button.
wl_in_session "$CHECK" >"$T/check.txt"
e2e_check "vorta-check says KWin" grep -qF "Desktop: KWin on Wayland." "$T/check.txt"
for route_and_verdict in "closed:$E2E_ROUTE_SHORTCUTS" "OPEN:$E2E_ROUTE_CONSOLE_SWITCH" \
    "OPEN:$E2E_ROUTE_KDE_POWER_BUTTON"; do
    e2e_check "vorta-check: ${route_and_verdict%%:*} ${route_and_verdict#*:}" \
        e2e_check_report_says "$T/check.txt" "${route_and_verdict%%:*}" "${route_and_verdict#*:}"
done
wl_in_session env SDL_VIDEODRIVER=x11 "$CHECK" >"$T/check-x11.txt"
e2e_check "vorta-check: through Xwayland too KWin holds the shortcuts" \
    e2e_check_report_says "$T/check-x11.txt" closed "$E2E_ROUTE_SHORTCUTS"
ALL_MARKS=$(printf '%s\n' "${KW_SHORTCUT_MARKS[@]}" | sort | paste -sd' ' -)
marks_are() { [ "$(kw_marks)" = "$1" ]; }
screen_is() { kw_shot "$T/kwin.rgb" && cmp -s "$T/kwin.rgb" "$1"; }
screen_is_black() { kw_shot "$T/kwin.rgb" && e2e_is_black "$T/kwin.rgb"; }
screen_is_not_black() { ! screen_is_black; }
# window_is_x11 pid true|false
# shellcheck disable=SC2016  # $x11 is jq's
window_is_x11() {
    jq -e --argjson x11 "$2" '.x11 == $x11 and .resourceClass == "vorta"' \
        <<<"$(kw_window "$1")" >/dev/null
}

# play kind [variable=value...]: one run of the toy in the session.
play() {
    local kind=$1 out=$T/$1.out pid
    shift
    kw_clear_marks
    wl_keys "${KW_SHORTCUT_CHORDS[@]}"
    e2e_check "$kind: without the toy every shortcut fires" e2e_wait_for 5 marks_are "$ALL_MARKS"

    # Standard input stays open and empty: only the test satisfies the pause.
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    wl_spawn_in_session "$out" env "$@" "$TOY" <"$T/input"
    pid=$E2E_PID
    if ! e2e_wait_for 20 kw_window_is_in_front "$pid"; then
        e2e_fail "$kind: the toy's window is not shown fullscreen and in front: $(kw_window "$pid")"
        sed "s/^/$kind: toy: /" "$out.err" >&2
        kill -TERM "$pid"
        e2e_wait_exit "$pid" 10 >/dev/null
        exec 7>&-
        return
    fi
    e2e_pass "$kind: the toy's window is shown fullscreen and in front"
    local x11=false
    [ "$kind" = xwayland ] && x11=true
    local whose="the toy's own"
    [ "$x11" = true ] && whose="Xwayland's"
    e2e_check "$kind: the window is $whose" window_is_x11 "$pid" "$x11"
    e2e_check "$kind: the start-up picture is the one under X11, pixel for pixel" \
        e2e_wait_for 15 screen_is "$T/startup.rgb"

    # After each shortcut Enter clears the screen and 1 paints a letter:
    # both reached the toy.
    kw_clear_marks
    local chord reached=0
    for chord in "${KW_SHORTCUT_CHORDS[@]}"; do
        wl_keys "$chord" key:Return
        e2e_wait_for 10 screen_is_black || { e2e_fail "$kind: Enter after $chord" && continue; }
        wl_keys text:1
        e2e_wait_for 10 screen_is_not_black || { e2e_fail "$kind: 1 after $chord" && continue; }
        reached=$((reached + 1))
    done
    e2e_check "$kind: Enter and 1 after each of the ${#KW_SHORTCUT_CHORDS[@]} shortcuts reach the toy" \
        [ "$reached" -eq "${#KW_SHORTCUT_CHORDS[@]}" ]
    sleep 0.5
    e2e_check "$kind: every shortcut stays with the toy (marks: $(kw_marks))" marks_are ""
    e2e_check "$kind: the toy stays in front" kw_window_is_in_front "$pid"

    wl_keys text:???
    window_is_gone() { kw_window_is_gone "$pid"; }
    e2e_check "$kind: the quit sequence closes the window" e2e_wait_for 30 window_is_gone
    e2e_end_with_help "$kind" "$pid" "$out" "$T/help.expected"
    if [ "$x11" = true ]; then
        e2e_check "$kind: standard error says only that the shortcuts may not be held back" \
            [ "$(cat "$out.err")" = "$XWAYLAND_LINE" ]
    fi
    [ -s "$out.err" ] && sed "s/^/$kind: toy: /" "$out.err"
}

play native
play xwayland SDL_VIDEODRIVER=x11
wl_stop_compositor

# ---- KWin with two outputs, side by side ----

KW_OUTPUT_COUNT=2
kw_start no-xwayland
rm -f "$T/input"
mkfifo "$T/input"
exec 7<>"$T/input"
wl_spawn_in_session "$T/two.out" "$TOY" <"$T/input"
TWO_PID=$E2E_PID
# shellcheck disable=SC2016  # $w and $h are jq's
windows_on_both() {
    kw_windows "$TWO_PID" | jq -e -s --argjson w "$E2E_SCREEN_WIDTH" --argjson h "$E2E_SCREEN_HEIGHT" '
        length == 2 and all(.[]; .fullScreen and .y == 0 and .width == $w and .height == $h)
        and ([.[].x] | sort) == [0, $w]' >/dev/null
}
e2e_check "two outputs: a fullscreen window on each" e2e_wait_for 20 windows_on_both
# shellcheck disable=SC2016  # $x is jq's
window_at_is_active() {
    kw_windows "$TWO_PID" | jq -e -s --argjson x "$1" 'any(.[]; .x == $x and .active)' >/dev/null
}
both_black() { kw_shot "$T/both.rgb" workspace && e2e_is_black "$T/both.rgb"; }
both_not_black() { kw_shot "$T/both.rgb" workspace && ! e2e_is_black "$T/both.rgb"; }
for step in "0 key:Return both_black" "$E2E_SCREEN_WIDTH text:3 both_not_black" \
    "$E2E_SCREEN_WIDTH key:Return both_black" "0 text:3 both_not_black"; do
    read -r x key shows <<<"$step"
    kw_activate "$TWO_PID" "$x"
    e2e_wait_for 5 window_at_is_active "$x" || e2e_fail "two outputs: the window at $x has no focus"
    wl_keys "$key"
    e2e_check "two outputs: $key with the focus on the window at $x reaches the toy" \
        e2e_wait_for 10 "$shows"
done
wl_keys text:???
two_gone() { kw_window_is_gone "$TWO_PID"; }
e2e_check "two outputs: the quit sequence closes both windows" e2e_wait_for 30 two_gone
e2e_end_with_help "two outputs" "$TWO_PID" "$T/two.out" "$T/help.expected"
wl_stop_compositor

e2e_finish
