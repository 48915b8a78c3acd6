#!/usr/bin/env bash
# Input methods switched on, as families in Japan, China and Korea have
# them: every key still reaches the toy. Under Xvfb with openbox and a
# session bus of the test's own, IBus composes with anthy (hiragana),
# libpinyin and hangul (hangul mode), then Fcitx 5 with anthy and pinyin, each
# switched on before the toy starts. Each time twenty letters, one every
# 0.3 s, then Space, paint the very picture they paint with no input method
# (so each gave the code of a plain keyboard), Enter clears it, and ??? ends
# the toy with exit 0 and the help. With IBus stopped (SIGSTOP), the keys
# answer at once and ??? ends the toy at once.
# Usage: input_methods_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
T=$E2E_TMP
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
LETTERS=nihongohanashimasuka

e2e_start_x

# A session of the test's own: its bus, settings and home.
export HOME=$T/home XDG_CONFIG_HOME=$T/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
export DBUS_SESSION_BUS_ADDRESS
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    </dev/null >"$T/bus.log" 2>&1 &
e2e_track $!
e2e_wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || { echo "no session bus" >&2 && exit 1; }
# ibus-anthy is a Python program of Debian's python3.
export PATH=/usr/bin:$PATH

# play name [variable=value...]: the toy, started with the variables, gets
# Enter, the letters and Space; the settled screen is left in $T/name.rgb.
# Then Enter must clear it and ??? end the toy with the help.
play() {
    local name=$1 wid
    shift
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    e2e_spawn "$T/$name.out" env "$@" "$VORTA" <"$T/input"
    if ! wid=$(e2e_wait_window) || ! e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
        e2e_fail "$name: no window in front"
        return 1
    fi
    e2e_key Return
    xdotool type --delay 300 -- "$LETTERS"
    e2e_key space
    e2e_settle e2e_x_shot "$T/$name.rgb" || e2e_fail "$name: the picture does not settle"
    e2e_key Return
    shot_is_black() { e2e_x_shot "$T/$name.cleared.rgb" && e2e_is_black "$T/$name.cleared.rgb"; }
    e2e_check "$name: Enter clears the screen" e2e_wait_for 10 shot_is_black
    e2e_type '???'
    e2e_end_with_help "$name" "$E2E_PID" "$T/$name.out" "$T/help.expected"
}

# same_picture name: the letters painted what they paint without an input method.
same_picture() {
    e2e_check "$1: each letter, Space and Enter gave its plain code (the same picture)" \
        cmp -s "$T/$1.rgb" "$T/plain.rgb"
}

play plain
shows_a_picture() { ! e2e_is_black "$1"; }
e2e_check "the letters paint a picture" shows_a_picture "$T/plain.rgb"

# ---- IBus ----
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0  # hiragana
gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode hangul
ibus-daemon --replace --panel=disable >"$T/ibus.log" 2>&1 &
IBUS_PID=$!
e2e_track "$IBUS_PID"
ibus_answers() { ibus engine xkb:us::eng >/dev/null 2>&1; }
e2e_wait_for 20 ibus_answers || { echo "IBus did not start" >&2 && exit 1; }
for engine in anthy libpinyin hangul; do
    ibus engine "$engine"
    e2e_check "IBus runs $engine" [ "$(ibus engine)" = "$engine" ]
    play "ibus-$engine" XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus
    same_picture "ibus-$engine"
done

# A stopped IBus would hold every key for SDL's D-Bus timeout of 300 ms.
kill -STOP "$IBUS_PID"
rm -f "$T/input"
mkfifo "$T/input"
exec 7<>"$T/input"
e2e_spawn "$T/stopped.out" env XMODIFIERS=@im=ibus "$VORTA" <"$T/input"
if wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
    xdotool type --delay 20 -- 'kodomo???'
    # Seven presses and releases to a stopped IBus would take 4 s.
    e2e_check "IBus stopped: ??? ends the toy at once" e2e_wait_for 2 e2e_help_page_shown \
        "$T/stopped.out"
    e2e_help_key_ends "IBus stopped" "$E2E_PID" "$T/stopped.out" "$T/help.expected"
else
    e2e_fail "IBus stopped: no window in front"
fi
kill -CONT "$IBUS_PID"
kill -TERM "$IBUS_PID"
e2e_wait_exit "$IBUS_PID" 10 >/dev/null

# ---- Fcitx 5 ----
# Each input method is the group's first beside the plain keyboard, and on
# from the start.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
printf '[Behavior]\nActiveByDefault=True\n' >"$XDG_CONFIG_HOME/fcitx5/config"
fcitx_answers() { fcitx5-remote >/dev/null 2>&1; }
for method in anthy pinyin; do
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' "DefaultIM=$method" '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' \
        "Name=$method" 'Layout=' '' '[GroupOrder]' '0=Default' >"$XDG_CONFIG_HOME/fcitx5/profile"
    fcitx5 --disable=wayland >"$T/fcitx5-$method.log" 2>&1 &
    fcitx=$!
    e2e_track "$fcitx"
    e2e_wait_for 20 fcitx_answers || { echo "Fcitx 5 did not start" >&2 && exit 1; }
    play "fcitx5-$method" XMODIFIERS=@im=fcitx GTK_IM_MODULE=fcitx SDL_IM_MODULE=fcitx
    same_picture "fcitx5-$method"
    kill -TERM "$fcitx"
    e2e_wait_exit "$fcitx" 10 >/dev/null
done

e2e_finish
