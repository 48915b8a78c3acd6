#!/usr/bin/env bash
# A monitor really unplugged while the toy runs, natively on Wayland: a sway
# with its Wayland backend (each of its outputs a window of an outer,
# headless sway) runs the toy; an output made in it (`swaymsg
# create_output`) gets the toy's window, and when the outer sway closes that
# output's window, the output goes and the toy's window with it, while the
# toy plays on on the first output and takes keys. Ten times over, with the
# toy's memory and descriptors flat from the first round to the last.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
TOY=$(wl_install_toy)
ROUNDS=10
# A leak of a buffer a round (a 508 x 741 output's is 1.5 MB) would grow the
# toy by 13.5 MB over the nine rounds after the first. The first output's
# window may make its second buffer in any round (on a busy machine, where
# sway holds the first one longer: 2.9 MB, seen twice), and allocators may
# hold a little more.
RSS_SLACK_KB=4096

# ---- The outer sway, and the inner one in it ----

wl_start_sway no-xwayland ""
OUTER_SWAYSOCK=$WL_SWAYSOCK
outer_swaymsg() { wl_as_user env SWAYSOCK="$OUTER_SWAYSOCK" swaymsg "$@"; }
wl_stop_keyboard
inner_env=$WL_DIR/user/inner.env
printf 'exec env >%s.part && mv %s.part %s\n' "$inner_env" "$inner_env" "$inner_env" \
    >"$WL_DIR/inner.config"
chmod 644 "$WL_DIR/inner.config"
"${WL_SESSION_ENV[@]}" WLR_BACKENDS=wayland WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$WL_DIR/inner.config" </dev/null >"$T/inner.log" 2>&1 &
e2e_track $!
if ! e2e_wait_for 20 test -s "$inner_env"; then
    echo "the inner sway did not start:" >&2
    tail -n 20 "$T/inner.log" >&2
    exit 1
fi
# From here the session is the inner sway's: the toy, its keyboard, swaymsg.
WL_WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$inner_env")
WL_SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$inner_env")
wl_set_environments
wl_start_keyboard "$WL_KEYBOARD" -

rm -f "$T/input"
mkfifo "$T/input"
exec 7<>"$T/input"
wl_spawn_in_session "$T/toy.out" "$TOY" <"$T/input"
TOY_PID=$E2E_PID
e2e_check "the toy's window is shown fullscreen and focused on the first output" \
    e2e_wait_for 20 wl_window_is_in_front "$TOY_PID"

window_count_is() { [ "$(wl_windows "$TOY_PID" | wc -l)" -eq "$1" ]; }
first_output_black() { wl_shot "$T/first.rgb" WL-1 && e2e_is_black "$T/first.rgb"; }
first_output_not_black() { wl_shot "$T/first.rgb" WL-1 && ! e2e_is_black "$T/first.rgb"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$TOY_PID/status"; }
descriptors() { find "/proc/$TOY_PID/fd" -mindepth 1 | wc -l; }

# round what: one output made and removed; says what went wrong, if anything.
round() {
    local output=$1
    wl_swaymsg create_output >/dev/null
    on_new_output() { wl_outputs_showing "$TOY_PID" | grep -qw "$output"; }
    e2e_wait_for 5 on_new_output || {
        echo "$output: no fullscreen window of the toy on it: $(wl_windows "$TOY_PID" | paste -sd' ' -)"
        return 1
    }
    outer_swaymsg "[app_id=\"wlroots\" title=\"wlroots - $output\"] kill" >/dev/null
    e2e_wait_for 5 window_count_is 1 || { echo "$output gone: the toy's window stays" && return 1; }
    # The toy plays on: Enter clears the first output, a stripes key paints.
    wl_keys key:Return
    e2e_wait_for 5 first_output_black || { echo "$output gone: Enter clears nothing" && return 1; }
    wl_keys text:3
    e2e_wait_for 5 first_output_not_black || { echo "$output gone: 3 paints nothing" && return 1; }
}
rounds=0
for number in $(seq "$ROUNDS"); do
    round "WL-$((number + 1))" >"$T/round" || break
    rounds=$((rounds + 1))
    if [ "$number" -eq 1 ]; then
        rss_first=$(rss_kb) fds_first=$(descriptors)
    fi
done
rss_last=$(rss_kb) fds_last=$(descriptors)
e2e_check "$ROUNDS times a new output got the toy's window, which went with it, and the toy took keys after ($rounds rounds$([ -s "$T/round" ] && echo ", then: $(cat "$T/round")"))" \
    [ "$rounds" -eq "$ROUNDS" ]
e2e_check "the toy is still in front on the first output" wl_window_is_in_front "$TOY_PID"
echo "the toy after round 1: $rss_first kB, $fds_first descriptors; after round $ROUNDS: $rss_last kB, $fds_last descriptors"
e2e_check "its descriptors stay as many" [ "$fds_last" -eq "$fds_first" ]
# Under AddressSanitizer freed memory waits in a quarantine: only the
# descriptors say anything there.
if [ -z "${ASAN_OPTIONS:-}" ]; then
    e2e_check "its memory stays flat" [ "$rss_last" -le $((rss_first + RSS_SLACK_KB)) ]
fi

wl_keys text:???
e2e_check "the quit sequence closes the window" e2e_wait_for 30 window_count_is 0
wl_check_help_ends "removal" "$TOY_PID" "$T/toy.out"
e2e_finish
