#!/usr/bin/env bash
# The toy's standard streams as a parent's machine may give them, on the
# built program under Xvfb, with a line for standard error due at the start
# (no sound server answers):
# - standard error a full fifo nobody reads: the keys answer and ??? ends
#   the play with the help;
# - standard output and error a terminal paused with Ctrl+S: ??? closes the
#   window at once; the help waits for the terminal, Ctrl+Q lets it out and
#   a key ends the pause as usual;
# - standard output a full disk (/dev/full) or a pipe nobody reads any more:
#   one line on standard error says the help was lost, and the exit status
#   is not 0 (for the play run and the help-only run alike);
# - descriptors 0, 1 and 2 closed at the start: the toy plays and ends as
#   usual, the help's pause reading no connection that landed on them.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_x

T=$E2E_TMP
PROMPT="Press any key to continue."
# No sound server answers: the toy's start says so on standard error.
export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$T/no-sound-server
LOST_LINE_START="vorta: standard output: what the toy wrote there was lost"

no_window() { [ -z "$(xdotool search --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null)" ]; }
not_grep() { ! grep -q "$@"; }
window_in_front() {
    local wid
    wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"
}
# run_to_end status-file command...: the command in the background, its pid
# into status-file.pid and its exit status into status-file; standard streams
# as redirected at the call.
run_to_end() {
    local status=$1
    shift
    (
        "$@" <&0 &
        echo $! >"$status.pid"
        wait $!
        echo $? >"$status"
    ) &
    e2e_track $!
}
status_of() { cat "$1" 2>/dev/null; }
# end_case status-file: a toy that did not end is ended, for the next case
# (one that ended has no pid any more: another process may have it now).
end_case() {
    local pid
    [ -s "$1" ] && return 0
    pid=$(cat "$1.pid" 2>/dev/null) || return 0
    kill -KILL "$pid" 2>/dev/null
    e2e_wait_for 5 no_window
}

# ---- Standard error a full fifo nobody reads ----
mkfifo "$T/stderr.fifo"
exec 8<>"$T/stderr.fifo"
# Filled up: the toy's first write to it would wait for ever.
python3 -c '
import errno, fcntl, os
fcntl.fcntl(8, fcntl.F_SETFL, os.O_NONBLOCK)
try:
    while True:
        os.write(8, b"x" * 4096)
except BlockingIOError:
    pass'
run_to_end "$T/stderr-full.status" "$VORTA" </dev/null >"$T/stderr-full.out" 2>"$T/stderr.fifo"
if window_in_front; then
    sleep 0.5  # the sound's try has failed and its line waits
    e2e_type '3a5'
    e2e_key Return
    e2e_type '???'
    e2e_check "standard error full: the keys answer and ??? ends the toy" \
        e2e_wait_for 10 test -s "$T/stderr-full.status"
    e2e_check "standard error full: exit 0 (got $(status_of "$T/stderr-full.status"))" \
        [ "$(status_of "$T/stderr-full.status")" = 0 ]
    e2e_check "standard error full: the help is printed" grep -qx "$PROMPT" "$T/stderr-full.out"
else
    e2e_fail "standard error full: the toy's window is not in front"
fi
end_case "$T/stderr-full.status"
exec 8<&-

# ---- A terminal paused with Ctrl+S ----
# script(1) gives the inner shell a pty of its own; what is written to the
# fifo `keys` arrives there as typed, and what the pty shows lands in
# screen.txt.
dir=$T/paused
e2e_pty_keys "$dir"
cat >"$dir/inner.sh" <<'EOF'
cd "$1" || exit 1
stty -g >before.txt
# The toy starts once the terminal is paused.
while [ ! -e go ]; do sleep 0.05; done
"$2" <"$(tty)" &
echo $! >toy.pid
wait $!
echo $? >status.txt
stty -g >after.txt
EOF
script -qfec "bash $dir/inner.sh $dir $VORTA" /dev/null <"$dir/keys" >"$dir/screen.txt" 2>&1 &
e2e_track $!
e2e_wait_for 10 test -s "$dir/before.txt"
printf '\023' >"$dir/keys"  # Ctrl+S
sleep 0.3
touch "$dir/go"
if e2e_wait_for 10 test -s "$dir/toy.pid" && window_in_front; then
    e2e_track "$(cat "$dir/toy.pid")"
    sleep 0.5  # the sound's try has failed and its line waits
    e2e_type '3???'
    e2e_check "paused terminal: ??? closes the window, the help not yet written" e2e_wait_for 10 no_window
    e2e_check "paused terminal: the help waits for the terminal" \
        not_grep "$PROMPT" "$dir/screen.txt"
    printf '\021' 1<>"$dir/keys"  # Ctrl+Q
    e2e_check "paused terminal: after Ctrl+Q the help comes" \
        e2e_wait_for 10 grep -q "$PROMPT" "$dir/screen.txt"
    sleep 0.3  # the pause sets the terminal raw right after the prompt
    printf 'k' 1<>"$dir/keys"
    e2e_check "paused terminal: a key ends the pause, exit 0" \
        e2e_wait_for 10 grep -qx 0 "$dir/status.txt"
    e2e_check "paused terminal: the terminal's settings are as before" \
        cmp -s "$dir/before.txt" "$dir/after.txt"
else
    e2e_fail "paused terminal: the toy's window is not in front"
fi
if [ ! -s "$dir/status.txt" ]; then
    kill -KILL "$(cat "$dir/toy.pid")" 2>/dev/null
    e2e_wait_for 5 no_window
fi

# ---- Standard output lost: a full disk, a pipe nobody reads ----
# one_lost_line what stderr-file status: the one line and a status not 0.
is_lost_line() { [ "$(wc -l <"$1")" -eq 1 ] && grep -q "^$LOST_LINE_START (" "$1"; }
one_lost_line() {
    e2e_check "$1: exit status not 0 (got $3)" [ "${3:-0}" != 0 ]
    e2e_check "$1: one line says the help was lost ($(head -c 200 "$2"))" is_lost_line "$2"
}
# Nothing else on standard error: the sound plays on SDL's dummy driver.
for output in full pipe; do
    case $output in
        full)
            SDL_AUDIODRIVER=dummy run_to_end "$T/$output.status" "$VORTA" </dev/null >/dev/full \
                2>"$T/$output.err"
            ;;
        pipe)
            # Whoever read it has gone by the time the help comes.
            mkfifo "$T/gone.fifo"
            (exec 9<"$T/gone.fifo") &
            SDL_AUDIODRIVER=dummy run_to_end "$T/$output.status" "$VORTA" </dev/null \
                >"$T/gone.fifo" 2>"$T/$output.err"
            ;;
    esac
    if window_in_front; then
        e2e_type '???'
        e2e_wait_for 10 test -s "$T/$output.status"
        one_lost_line "standard output $output, play run" "$T/$output.err" "$(status_of "$T/$output.status")"
    else
        e2e_fail "standard output $output: the toy's window is not in front"
    fi
    end_case "$T/$output.status"
done
"$VORTA" help </dev/null >/dev/full 2>"$T/help-full.err"
one_lost_line "standard output /dev/full, help run" "$T/help-full.err" $?

# ---- Descriptors 0, 1 and 2 closed ----
("$VORTA" <&- >&- 2>&-; echo $? >"$T/closed.status") &
e2e_track $!
if window_in_front; then
    e2e_type '3???'
    e2e_check "descriptors 0 to 2 closed: ??? ends the toy" \
        e2e_wait_for 10 test -s "$T/closed.status"
    e2e_check "descriptors 0 to 2 closed: exit 0 (got $(status_of "$T/closed.status"))" \
        [ "$(status_of "$T/closed.status")" = 0 ]
else
    e2e_fail "descriptors 0 to 2 closed: the toy's window is not in front"
fi

e2e_finish
