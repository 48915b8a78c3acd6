#!/usr/bin/env bash
# The toy natively on Wayland outputs with scale factors (headless sway,
# `output NAME scale S`): the picture is drawn at each output's physical
# pixels, so after the same keys an output at scale 2 shows the very pixels
# it shows at scale 1, sharp, not a half-size picture enlarged by the
# compositor. Outputs of different scales side by side (a laptop's panel at
# 150 % beside a monitor at 100 %, whichever of them comes first) each show
# the start-up picture and the keys' picture exactly as the toy shows them
# under X11 on a screen of the output's size, every physical pixel the
# colour of its logical pixel; so does an output whose logical width has a
# fraction (2560 x 1440 at 150 % is 1706.7 wide, which sway cuts to 1706).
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

# ---- Outputs of their own scales ----

for size in 1920x1080 1280x1024 2560x1440; do
    e2e_x11_pictures "$T/x11-$size" "${size%x*}" "${size#*x}"
done

# output_shows output size picture: the output shows the X11 picture of its
# size, pixel for pixel.
output_shows() {
    wl_output_shot "$T/$1.rgb" "$1" && cmp -s "$T/$1.rgb" "$T/x11-$2.$3.rgb"
}
outputs_showing_are() { [ "$(wl_outputs_showing "$TOY_PID")" = "$1" ]; }

# scaled_outputs what WxH@S...: sway with these outputs side by side, in this
# order (HEADLESS-1 first), the toy on all of them; each shows the start-up
# picture, then after Enter, 3 and 1 the keys' picture.
scaled_outputs() {
    local what=$1 screen size scale x=0 i=0 config="" names="" first=${2%@*}
    shift
    WL_HEADLESS_OUTPUTS=$#
    for screen in "$@"; do
        i=$((i + 1))
        [ "$i" -gt 1 ] && config+="output HEADLESS-$i resolution ${screen%@*} position $((i * 10000)) 0"$'\n'
        names+="${names:+ }HEADLESS-$i"
    done
    E2E_SCREEN_WIDTH=${first%x*} E2E_SCREEN_HEIGHT=${first#*x}
    wl_start_sway no-xwayland "$config"
    # Laid out left to right in logical pixels, sway's own width of each.
    i=0
    for screen in "$@"; do
        i=$((i + 1))
        size=${screen%@*} scale=${screen#*@}
        wl_swaymsg output "HEADLESS-$i" position "$x" 0 scale "$scale" >/dev/null
        x=$((x + $(awk -v w="${size%x*}" -v s="$scale" 'BEGIN { printf "%d", w / s }')))
    done
    wl_spawn_in_session "$T/$what.out" "$TOY" </dev/null
    TOY_PID=$E2E_PID
    e2e_check "$what: a fullscreen window on each output" e2e_wait_for 20 outputs_showing_are "$names"
    for picture in startup keys; do
        [ "$picture" = keys ] && wl_keys key:Return text:31
        i=0
        for screen in "$@"; do
            i=$((i + 1))
            e2e_check "$what: HEADLESS-$i ($screen) shows the $picture picture of its size" \
                e2e_wait_for 15 output_shows "HEADLESS-$i" "${screen%@*}" "$picture"
        done
    done
    wl_keys text:???
    toy_has_no_window() { [ -z "$(wl_windows "$TOY_PID")" ]; }
    e2e_check "$what: the quit sequence closes every window" e2e_wait_for 30 toy_has_no_window
    e2e_wait_exit "$TOY_PID" 10 >/dev/null
    [ -s "$T/$what.out.err" ] && sed "s/^/$what: toy: /" "$T/$what.out.err"
    wl_stop_compositor
}

scaled_outputs "150 % first" 1920x1080@1.5 1280x1024@1
scaled_outputs "100 % first" 1280x1024@1 1920x1080@1.5
scaled_outputs "150 % of 2560 x 1440" 2560x1440@1.5
e2e_finish
