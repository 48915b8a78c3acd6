#!/usr/bin/env bash
# Keys typed into the real window paint the expected pictures: Enter clears
# the banner, digit 3 as the first picture key paints its 16 horizontal
# stripes and digit 1 then paints a big M. The pixels are read back from the X
# screen through the 4:3 viewport (on a 16:9 screen, so with black bars at the
# sides), in the colours of the palette ramps; a second run of the same keys
# gives the very same screen, and so does a run on a screen of 30-bit colour,
# where the toy draws into a visual of its own choosing, without OpenGL.
# Usage: pictures_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
E2E_SCREEN_WIDTH=1280
E2E_SCREEN_HEIGHT=720
e2e_start_x

# ---- The colours the screen should show ----

# Red, green and blue of each ramp: off (0), rising (U) or falling (D) with
# the level.
RAMPS=(U00 0D0 00D DD0 0DD D0D DDD DU0 UD0 0UD 0DU D0U U0D DDU DUD UDD)

# One 6-bit level of a component as the window shows it in 8 bits.
component_8_bits() {
    local kind=$1 level=$2 v
    case "$kind" in
        U) v=$((4 * level + 3)) ;;
        D) v=$((63 - 4 * level)) ;;
        *) v=0 ;;
    esac
    echo $(((v << 2) | (v >> 4)))
}

# "r g b" of palette entry e after start-up; entry 0 is black.
entry_rgb() {
    local e=$1
    if [ "$e" -eq 0 ]; then
        echo "0 0 0"
        return
    fi
    local ramp=${RAMPS[$((e / 16))]} level=$((e % 16))
    echo "$(component_8_bits "${ramp:0:1}" $level) $(component_8_bits "${ramp:1:1}" $level)" \
        "$(component_8_bits "${ramp:2:1}" $level)"
}

# ---- Reading the screen ----

SHOT_WIDTH=0
VIEW_X=0 VIEW_Y=0 VIEW_WIDTH=0 VIEW_HEIGHT=0

# The largest 4:3 rectangle centred in the window, as the toy shows it.
set_viewport() {
    local wid=$1 info x y w h
    info=$(xwininfo -id "$wid")
    x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    VIEW_WIDTH=$w
    VIEW_HEIGHT=$((w * 3 / 4))
    if [ "$VIEW_HEIGHT" -gt "$h" ]; then
        VIEW_HEIGHT=$h
        VIEW_WIDTH=$((h * 4 / 3))
    fi
    VIEW_X=$((x + (w - VIEW_WIDTH) / 2))
    VIEW_Y=$((y + (h - VIEW_HEIGHT) / 2))
}

# shot file: the whole X screen as raw 8-bit RGB.
shot() {
    xwd -root -silent >"$1.xwd" && convert "xwd:$1.xwd" "rgb:$1" && rm -f "$1.xwd"
    SHOT_WIDTH=$E2E_SCREEN_WIDTH
}

# screen_rgb file X Y: "r g b" of one screen pixel.
screen_rgb() {
    od -An -tu1 -v -j $((($3 * SHOT_WIDTH + $2) * 3)) -N3 "$1" | xargs
}

# picture_rgb file x y: the screen pixel at the centre of picture pixel (x, y).
picture_rgb() {
    screen_rgb "$1" $((VIEW_X + (2 * $2 + 1) * VIEW_WIDTH / 640)) \
        $((VIEW_Y + (2 * $3 + 1) * VIEW_HEIGHT / 400))
}

# expect_pixel file x y entry
expect_pixel() {
    local got want
    got=$(picture_rgb "$1" "$2" "$3")
    want=$(entry_rgb "$4")
    if [ "$got" = "$want" ]; then
        CHECKED=$((CHECKED + 1))
    else
        e2e_fail "picture pixel ($2, $3) is ($got), entry $4 is ($want)"
    fi
}

# ---- One run ----

# run_keys shot-file: starts the toy, types Enter, 3 and 1, waits for the M,
# takes the screen and quits.
run_keys() {
    local out=$1
    e2e_spawn "$E2E_TMP/vorta.out" </dev/null "$VORTA"
    local pid=$E2E_PID wid
    wid=$(e2e_wait_window) || { e2e_fail "no window"; return 1; }
    e2e_wait_for 10 e2e_window_is_in_front "$wid" || { e2e_fail "window not in front"; return 1; }
    set_viewport "$wid"
    e2e_key Return
    e2e_type 31
    # The M's left stroke is the last thing painted.
    local m_colour
    m_colour=$(entry_rgb 194)
    letter_shown() {
        shot "$out" && [ "$(picture_rgb "$out" 40 165)" = "$m_colour" ] &&
            [ "$(picture_rgb "$out" 67 186)" = "$m_colour" ]
    }
    e2e_wait_for 10 letter_shown || e2e_fail "the letter did not appear"
    sleep 0.3
    shot "$out"
    cp "/proc/$pid/maps" "$out.maps"
    e2e_type '???'
    e2e_wait_exit "$pid" 10
    local code=$?
    [ "$code" -eq 0 ] || e2e_fail "exit code $code after the quit sequence"
    return 0
}

run_keys "$E2E_TMP/first.rgb"
CHECKED=0
first=$E2E_TMP/first.rgb

# The stripes of digit 3: 2 pixels apart, ramp 12 rising, columns 175 to 345
# clipped at the right edge, stripe i on rows 155 + 2i and 156 + 2i, the last
# one on row 187 as well.
for i in $(seq 0 15); do
    for x in 175 260 319; do
        expect_pixel "$first" $x $((155 + 2 * i)) $((192 + i))
        expect_pixel "$first" $x $((156 + 2 * i)) $((192 + i))
    done
done
expect_pixel "$first" 200 187 207
expect_pixel "$first" 200 188 0
expect_pixel "$first" 200 154 0
expect_pixel "$first" 174 170 0
expect_pixel "$first" 0 170 0

# The M of digit 1: colour 194 at (34, 144), four passes one pixel apart, so
# the vertical strokes are columns 40 to 43 and 64 to 67, rows 144 to 186
# (the diagonals leave them below row 156).
for y in 160 172 185; do
    for x in 40 41 42 43 64 65 66 67; do expect_pixel "$first" $x $y 194; done
    for x in 39 44 52 63 68; do expect_pixel "$first" $x $y 0; done
done
expect_pixel "$first" 40 143 0
expect_pixel "$first" 40 187 0
e2e_pass "$CHECKED picture pixels as expected"

# Beside the 4:3 picture the screen stays black, also next to the stripes
# that reach the picture's right edge.
stripe_row=$((VIEW_Y + (2 * 155 + 1) * VIEW_HEIGHT / 400))
e2e_check "the viewport is 4:3 and centred" [ $((VIEW_WIDTH * 3)) -eq $((VIEW_HEIGHT * 4)) ]
e2e_check "the picture reaches the viewport's right edge" \
    [ "$(screen_rgb "$first" $((VIEW_X + VIEW_WIDTH - 1)) $stripe_row)" = "$(entry_rgb 192)" ]
e2e_check "black beside the picture" \
    [ "$(screen_rgb "$first" $((VIEW_X + VIEW_WIDTH)) $stripe_row)" = "0 0 0" ]
e2e_check "black beside the picture, left" [ "$(screen_rgb "$first" $((VIEW_X - 1)) 400)" = "0 0 0" ]

# The same keys again give the same screen, pixel for pixel.
run_keys "$E2E_TMP/second.rgb"
e2e_check "the same keys paint the same picture" cmp -s "$first" "$E2E_TMP/second.rgb"

# At depth 30 (10 bits a channel) SDL's window surface knows no pixel format:
# the toy asks for a visual of 8 bits a channel, rather than an OpenGL
# texture, which would load Mesa.
E2E_SCREEN_DEPTH=30 e2e_start_x
run_keys "$E2E_TMP/deep.rgb"
e2e_check "at depth 30 the same keys paint the same picture" cmp -s "$first" "$E2E_TMP/deep.rgb"
e2e_check "at depth 30 the toy draws without OpenGL" \
    test -z "$(grep -E 'libGL|libEGL|libLLVM' "$E2E_TMP/deep.rgb.maps")"

e2e_finish
