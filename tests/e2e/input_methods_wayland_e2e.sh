#!/usr/bin/env bash
# An input method switched on natively on Wayland: GNOME Shell, headless,
# with the input sources us and IBus anthy (hiragana), anthy current, as
# GNOME's settings put them; GNOME Shell starts IBus itself and hands it the
# keys of any window that asks for text. The toy asks for none: twenty sound
# letters give their twenty sounds (SDL's disk driver, recorded), and Space,
# Enter and ??? end the toy with the help.
# Usage: input_methods_wayland_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
# shellcheck source=lib_gnome.sh
source "$(dirname "$0")/lib_gnome.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
wl_init
TOY=$(wl_install_toy)
T=$E2E_TMP
# Letters whose codes are sound keys (sweeps, trills, arpeggios): each is
# heard on its own, typed slower than the longest of them lasts.
LETTERS=bdfhjlnprtvxzbdfhjln

GN_SETTINGS=("org.gnome.desktop.input-sources sources [('xkb','us'),('ibus','anthy')]"
    "org.gnome.desktop.input-sources current 1"
    "org.gnome.desktop.input-sources mru-sources [('ibus','anthy'),('xkb','us')]"
    "org.freedesktop.ibus.engine.anthy.common input-mode 0")
gn_watch_questions
gn_start gnome-shell no-xwayland
ibus_runs_anthy() { [ "$(wl_in_session ibus engine 2>/dev/null)" = anthy ]; }
e2e_check "GNOME Shell starts IBus with anthy" e2e_wait_for 20 ibus_runs_anthy

# The session's user writes the sound into a pipe of its own.
pipe=$WL_DIR/user/speaker.pipe
mkfifo -m 666 "$pipe"
"$E2E_RECORDER" "$pipe" "$T/speaker" &
recorder=$!
e2e_track "$recorder"
rm -f "$T/input"
mkfifo "$T/input"
exec 7<>"$T/input"
before=$(gn_newest_window)
mark=$(gn_log_mark)
wl_spawn_in_session "$T/toy.out" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$pipe" "$TOY" \
    <"$T/input"
# GNOME Shell starts in its overview, where a new window gets no focus.
gn_leave_overview_for "$before" || { e2e_fail "the toy's window got no focus" && e2e_finish; }
# Enter answers GNOME's question about the shortcuts (Allow has the focus).
gn_answer_question "$mark" Return allowed "anthy"
wl_keys sleep:500 pace:700 "text:$LETTERS" pace:37 sleep:1000 key:space key:Return sleep:500 \
    text:???
e2e_check "??? after the letters, Space and Enter ends the toy" \
    e2e_wait_for 30 e2e_help_page_shown "$T/toy.out"
wl_check_help_ends "anthy" "$E2E_PID" "$T/toy.out"
e2e_stop_recording "$recorder"
sounds=$(e2e_notes speaker | awk '$1 == "note" { seen[$4] = 1 } END { print length(seen) }')
# Space gives a random effect, which may be a sound too.
one_sound_a_letter() { [ "$sounds" -ge "${#LETTERS}" ] && [ "$sounds" -le $((${#LETTERS} + 1)) ]; }
e2e_check "each letter gave its sound ($sounds sounds for ${#LETTERS} letters)" one_sound_a_letter
wl_stop_compositor

e2e_finish
