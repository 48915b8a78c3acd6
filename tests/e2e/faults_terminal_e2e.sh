#!/usr/bin/env bash
# The terminal around a play run, on the built program under Xvfb, started
# from a real terminal (a pty made by script(1)): after the window has gone,
# the pause of the help screen holds the terminal raw; SIGINT sent to it does
# not count as the key, a key typed in the terminal does; SIGTERM and SIGHUP
# end the program at once at the pause, SIGTERM also during play, so does the
# desktop going away during play, and every way out leaves the terminal's
# settings as they were before the program started. (The pause of a
# help-only run, fed from a pipe, a file, end of file, a closed input or a
# terminal, is tested with the command line.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

NOTICE="VORTA.EXE version 1.0"
PROMPT="Press any key to continue."

# ---- In a terminal ----
# script(1) gives the inner shell a pty of its own; what is written to the
# fifo `keys` arrives there as typed. The inner shell notes the terminal's
# settings before and after the toy, the toy's pid and its exit status.
start_in_pty() {
    local dir=$1
    e2e_pty_keys "$dir"
    cat >"$dir/inner.sh" <<'EOF'
cd "$1" || exit 1
tty >tty.txt
stty -g >before.txt
"$2" <"$(tty)" >toy_out.txt 2>&1 &
echo $! >toy.pid
wait $!
echo $? >status.txt
stty -g >after.txt
EOF
    script -qfec "bash $dir/inner.sh $dir $VORTA" /dev/null <"$dir/keys" >"$dir/script.txt" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 test -s "$dir/toy.pid" || return 1
    PTY_TOY=$(cat "$dir/toy.pid")
    e2e_track "$PTY_TOY"
    e2e_wait_window >/dev/null
}

# Plays one key in the window, then quits to the pause, where the terminal is
# raw: no echo, no line editing, no signals from the keyboard.
play_to_pause() {
    local dir=$1
    e2e_type '3???'
    e2e_wait_for 10 grep -q "$PROMPT" "$dir/toy_out.txt" || return 1
    sleep 0.3  # the raw mode is set right after the prompt is flushed
    [ "$(stty -g -F "$(cat "$dir/tty.txt")")" != "$(cat "$dir/before.txt")" ]
}

type_in_pty() { printf '%b' "$2" >"$1/keys"; }

not_grep() { ! grep -q "$@"; }
no_window() { [ -z "$(xdotool search --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null)" ]; }
ended_by() { [ "$(cat "$1/status.txt" 2>/dev/null)" = "$2" ]; }
terminal_restored() { cmp -s "$1/before.txt" "$1/after.txt"; }

# A key at the pause, after SIGINT from outside.
dir="$E2E_TMP/pty_key"
if start_in_pty "$dir" && play_to_pause "$dir"; then
    e2e_pass "from a terminal the pause holds the terminal raw"
    kill -INT "$PTY_TOY"
    sleep 0.5
    e2e_check "SIGINT at the pause does not count as the key" e2e_is_running "$PTY_TOY"
    e2e_check "nothing is written before the key" not_grep "$NOTICE" "$dir/toy_out.txt"
    type_in_pty "$dir" 'x'
    e2e_wait_for 10 test -s "$dir/after.txt"
    e2e_check "a key at the pause ends the run with exit code 0" ended_by "$dir" 0
    e2e_check "the notice follows the key" grep -q "$NOTICE" "$dir/toy_out.txt"
    e2e_check "the terminal's settings are as before" terminal_restored "$dir"
else
    e2e_fail "from a terminal the toy plays and pauses with the terminal raw"
fi

# SIGTERM and SIGHUP at the pause, and SIGTERM during play.
SIGTERM_STATUS=143
SIGHUP_STATUS=129
for signal in TERM HUP; do
    dir="$E2E_TMP/pty_$signal"
    if start_in_pty "$dir" && play_to_pause "$dir"; then
        kill -"$signal" "$PTY_TOY"
        e2e_wait_for 10 test -s "$dir/after.txt"
        status=$SIGTERM_STATUS
        [ "$signal" = HUP ] && status=$SIGHUP_STATUS
        e2e_check "SIG$signal at the pause ends the program at once" ended_by "$dir" "$status"
        e2e_check "SIG$signal at the pause puts the terminal back" terminal_restored "$dir"
    else
        e2e_fail "SIG$signal: the toy plays and pauses in a terminal"
    fi
done
dir="$E2E_TMP/pty_TERM_playing"
if start_in_pty "$dir"; then
    e2e_type '0'  # during the arpeggio
    sleep 0.1
    kill -TERM "$PTY_TOY"
    e2e_wait_for 10 test -s "$dir/after.txt"
    e2e_check "SIGTERM during play ends the program at once" ended_by "$dir" "$SIGTERM_STATUS"
    e2e_check "SIGTERM during play leaves the terminal as it was" terminal_restored "$dir"
    e2e_check "SIGTERM during play takes the window with it" e2e_wait_for 5 no_window
else
    e2e_fail "SIGTERM: the toy starts in a terminal"
fi

# The desktop going away during play (an X server of its own, killed): exit
# status 1, the terminal as it was.
e2e_start_x --no-wm
x_server=${E2E_PIDS[-1]}
dir="$E2E_TMP/pty_desktop_gone"
if start_in_pty "$dir"; then
    kill -KILL "$x_server"
    e2e_wait_for 10 test -s "$dir/after.txt"
    e2e_check "the desktop going away during play ends the program, exit status 1" ended_by "$dir" 1
    e2e_check "the desktop going away during play leaves the terminal as it was" \
        terminal_restored "$dir"
else
    e2e_fail "desktop gone: the toy starts in a terminal"
fi

e2e_finish
