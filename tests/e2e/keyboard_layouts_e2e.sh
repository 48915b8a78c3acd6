#!/usr/bin/env bash
# The keys of the world's keyboards, under Xvfb with openbox, the layout
# switched with setxkbmap while the toy runs:
# - each key that gives no character or waits for another (dead keys, the
#   Compose key, the mode keys of Japanese and Korean keyboards) answers at
#   its own press, before the next key: the sound it starts (every such
#   press starts with code 0, a C major arpeggio, or is itself a sound key)
#   is heard before the next key goes out; Russian and Greek letters too,
#   and a Russian letter on the second of two layouts;
# - on the Arabic layout, which has no ?, its ؟ three times ends the toy;
# - Shift+/ typed at full speed is ? every time: ??? ends twenty toys;
# - a keyboard another program holds when the toy starts: the toy says so,
#   holds it once it is let go, says that too, and plays on.
# Usage: keyboard_layouts_e2e.sh <path-to-vorta> <build-dir>
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# shellcheck source=lib_sound.sh
source "$(dirname "$0")/lib_sound.sh"
T=$E2E_TMP
"$VORTA" help </dev/null >"$T/help.expected" 2>/dev/null
e2e_start_x

# start_toy name: the toy, its standard input a fifo held open on 7; false
# when its window does not come to the front.
start_toy() {
    local wid
    rm -f "$T/input"
    mkfifo "$T/input"
    exec 7<>"$T/input"
    e2e_spawn "$T/$1.out" "$VORTA" <"$T/input"
    wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"
}

# ---- Each key answers at its own press ----

# layout[:variant[:option]] keysym what
KEYS=(
    "se dead_acute dead acute"
    "de dead_acute dead acute"
    "us:intl dead_grave dead grave"
    "fr dead_circumflex dead circumflex"
    "us::compose:ralt Multi_key Compose on Right Alt"
    "jp Henkan_Mode Henkan"
    "jp Muhenkan Muhenkan"
    "jp Zenkaku_Hankaku Zenkaku_Hankaku"
    "kr:kr104 Hangul Hangul on Right Alt"
    "kr:kr104 Hangul_Hanja Hanja on Right Ctrl"
    "ru Cyrillic_shorti a Russian letter"
    "gr Greek_alpha a Greek letter"
    "us,ru Cyrillic_shorti the second layout, switched to"
)
GAP_S=1.2  # a press's sounds last at most 925 ms

e2e_record_disk_audio layouts
start_toy layouts || { e2e_fail "no window in front" && e2e_finish; }
e2e_wait_for 10 e2e_recording_started layouts || e2e_fail "the audio device did not start"
KEY_NS=()
for entry in "${KEYS[@]}"; do
    read -r layout keysym _ <<<"$entry"
    IFS=: read -r name variant option <<<"$layout"
    setxkbmap -layout "$name" ${variant:+-variant "$variant"} ${option:+-option "$option"}
    # Two layouts: the second, as its switch key would choose it.
    [[ $name == *,* ]] && e2e_probe lock-group 1
    sleep 0.2
    KEY_NS+=("$(date +%s%N)")
    xdotool key --clearmodifiers "$keysym"
    sleep "$GAP_S"
done
setxkbmap -layout us -option ''
e2e_type '???'
e2e_end_with_help "layouts" "$E2E_PID" "$T/layouts.out" "$T/help.expected"
e2e_stop_recording "$E2E_RECORDER_PID"
mapfile -t ONSETS < <(e2e_onsets layouts)
gap_ns=$(awk -v s="$GAP_S" 'BEGIN { printf "%d", s * 1e9 }')
for i in "${!KEYS[@]}"; do
    read -r layout _ what <<<"${KEYS[$i]}"
    answered=no
    for onset in "${ONSETS[@]}"; do
        if [ "$onset" -ge "${KEY_NS[$i]}" ] && [ "$onset" -lt $((KEY_NS[i] + gap_ns)) ]; then
            answered=yes
        fi
    done
    e2e_check "$layout, $what: answers at its own press" [ "$answered" = yes ]
done
export SDL_AUDIODRIVER=dummy

# ---- Arabic: its question mark ----
start_toy arabic || e2e_fail "Arabic: no window in front"
setxkbmap -layout ara
sleep 0.2
xdotool key --delay 40 Arabic_question_mark Arabic_question_mark Arabic_question_mark
setxkbmap -layout us
e2e_end_with_help "Arabic: three ؟" "$E2E_PID" "$T/arabic.out" "$T/help.expected"

# ---- Shift+/ at full speed ----
ended=0
for round in $(seq 20); do
    start_toy "fast$round" || continue
    xdotool type --delay 0 -- '???'
    if e2e_wait_for 10 e2e_help_page_shown "$T/fast$round.out"; then ended=$((ended + 1)); fi
    printf 'k' >&7
    e2e_wait_exit "$E2E_PID" 10 >/dev/null
    exec 7>&-
done
e2e_check "??? typed at full speed ends the toy every time ($ended of 20)" [ "$ended" -eq 20 ]

# ---- A keyboard another program holds ----
"$(e2e_probe_path VORTA_X_PROBE)" grab-keyboard 3 >"$T/holder.out" &
holder=$!
e2e_track "$holder"
e2e_wait_for 5 grep -q grabbed "$T/holder.out" || e2e_fail "the other program could not grab"
start_toy held || e2e_fail "held: no window in front"
e2e_wait_exit "$holder" 10 >/dev/null
e2e_check "held: within a second of being let go the keyboard is the toy's" \
    e2e_wait_for 2 e2e_probe keyboard-held
e2e_type '3???'
e2e_end_with_help "held" "$E2E_PID" "$T/held.out" "$T/help.expected"
printf 'vorta: keyboard: %s\n' "another program holds the keyboard; trying again" held \
    >"$T/held.expected-err"
e2e_check "held: standard error says so, then that the keyboard is held" \
    cmp -s "$T/held.out.err" "$T/held.expected-err"

e2e_finish
