#!/usr/bin/env bash
# The toy natively on a Wayland output with a scale factor (headless sway,
# `output HEADLESS-1 scale 2`): the picture is drawn at the output's physical
# pixels, so after the same keys the output shows the very pixels it shows at
# scale 1, sharp, not a half-size picture enlarged by the compositor.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
e2e_init "$@"
wl_init
T=$E2E_TMP
TOY=$(wl_install_binary "$VORTA")
# 4:3, so the picture fills the output; at scale 2 the window is 640 x 480.
E2E_SCREEN_WIDTH=1280
E2E_SCREEN_HEIGHT=960

output_scale_is() {
    wl_swaymsg -t get_outputs 2>/dev/null | jq -e --argjson s "$1" 'any(.[]; .scale == $s)' >/dev/null
}
not_black() { ! cmp -s -n "$(stat -c %s "$1")" "$1" /dev/zero; }

# shot_at_scale scale file: the output after Enter, 3 and 1, once two shots a
# second apart are the same.
shot_at_scale() {
    local scale=$1 file=$2 pid
    wl_start_sway no-xwayland ""
    wl_swaymsg output HEADLESS-1 scale "$scale" >/dev/null
    e2e_check "scale $scale: sway takes the scale" e2e_wait_for 10 output_scale_is "$scale"
    wl_spawn_in_session "$T/scale$scale.out" "$TOY" </dev/null
    pid=$E2E_PID
    e2e_check "scale $scale: the toy's window is shown fullscreen and focused" \
        e2e_wait_for 20 wl_window_is_in_front "$pid"
    wl_keys key:Return text:31
    wl_shot "$file.before"
    local settled=1
    for _ in $(seq 20); do
        sleep 1
        wl_shot "$file"
        if cmp -s "$file" "$file.before"; then
            settled=0
            break
        fi
        mv "$file" "$file.before"
    done
    e2e_check "scale $scale: the picture settles" [ "$settled" -eq 0 ]
    e2e_check "scale $scale: the picture is not black" not_black "$file"
    wl_keys text:???
    window_is_gone() { wl_window_is_gone "$pid"; }
    e2e_check "scale $scale: the quit sequence closes the window" e2e_wait_for 30 window_is_gone
    e2e_wait_exit "$pid" 10 >/dev/null
    [ -s "$T/scale$scale.out.err" ] && sed "s/^/scale $scale: toy: /" "$T/scale$scale.out.err"
    wl_stop_compositor
}

shot_at_scale 1 "$T/scale1.rgb"
shot_at_scale 2 "$T/scale2.rgb"
e2e_check "scale 2: the output shows the pixels of scale 1, pixel for pixel" \
    cmp -s "$T/scale1.rgb" "$T/scale2.rgb"
e2e_finish
