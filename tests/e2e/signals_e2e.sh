#!/usr/bin/env bash
# Signals, one decision each, on the built program:
# - at the help's pause, in a terminal (a pty made by script(1)) of a shell
#   that is not interactive, so that the toy and the shell share the
#   terminal's process group (an orphaned one, whose stop signals the kernel
#   drops; during play below they do count): each signal that ends a program by default
#   ends the toy at once, killed by that signal, with the terminal's settings
#   as they were; each of the terminal's signals and SIGPIPE is ignored, and
#   a key then ends the pause as usual;
# - during play under Xvfb: SIGTSTP (Ctrl+Z) and SIGQUIT (Ctrl+\) are
#   ignored, the keys still answer and ??? ends the play.
# (SIGTERM and SIGHUP during play, and at the pause after a play run, are
# tested with the terminal in faults_terminal.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

PROMPT="Press any key to continue."
NOTICE="VORTA.EXE version 1.0"
# The help-only run exits 1 once its pause has had its key.
HELP_RUN_STATUS=1

# signal:decision, where "ends" is killed by that signal.
CASES=(TERM:ends HUP:ends USR1:ends USR2:ends ALRM:ends VTALRM:ends PROF:ends XCPU:ends
    XFSZ:ends INT:ignored QUIT:ignored TSTP:ignored TTIN:ignored TTOU:ignored PIPE:ignored)

# start_help_in_pty dir: `vorta help` from a script of a shell in a pty; what
# is written to dir/keys arrives as typed. Returns once the pause holds the
# terminal raw; TOY is its pid.
start_help_in_pty() {
    local dir=$1
    e2e_pty_keys "$dir"
    cat >"$dir/inner.sh" <<'EOF'
cd "$1" || exit 1
tty >tty.txt
stty -g >before.txt
# In the foreground, every signal as by default: script(1), started in the
# background of the test's shell, and a command in the background of a shell
# without job control start with SIGINT and SIGQUIT ignored already.
(
    echo "$BASHPID" >toy.pid
    exec env --default-signal "$2" help <"$(tty)" >toy_out.txt 2>toy_err.txt
)
echo $? >status.txt
stty -g >after.txt
EOF
    script -qfec "bash $dir/inner.sh $dir $VORTA" /dev/null <"$dir/keys" >"$dir/script.txt" 2>&1 &
    e2e_track $!
    e2e_wait_for 10 test -s "$dir/toy.pid" || return 1
    TOY=$(cat "$dir/toy.pid")
    e2e_track "$TOY"
    e2e_wait_for 10 grep -qx "$PROMPT" "$dir/toy_out.txt" || return 1
    e2e_wait_for 5 terminal_raw "$dir"
}
terminal_raw() { [ "$(stty -g -F "$(cat "$1/tty.txt")")" != "$(cat "$1/before.txt")" ]; }
ended() { test -s "$1/after.txt"; }
ended_by() { [ "$(cat "$1/status.txt" 2>/dev/null)" = "$2" ]; }
terminal_restored() { cmp -s "$1/before.txt" "$1/after.txt"; }
not_grep() { ! grep -q "$@"; }
# Running, and not stopped either.
awake() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
    case ${state%% *} in T | t | Z | X) return 1 ;; esac
}

for case in "${CASES[@]}"; do
    signal=${case%:*}
    decision=${case#*:}
    dir="$E2E_TMP/pause_$signal"
    if ! start_help_in_pty "$dir"; then
        e2e_fail "SIG$signal: the help's pause does not hold the terminal raw"
        continue
    fi
    kill -"$signal" "$TOY"
    if [ "$decision" = ends ]; then
        status=$((128 + $(kill -l "$signal")))
        e2e_wait_for 10 ended "$dir"
        e2e_check "SIG$signal at the pause ends the toy at once (exit $(cat "$dir/status.txt" 2>/dev/null), wanted $status)" \
            ended_by "$dir" "$status"
    else
        sleep 0.5
        e2e_check "SIG$signal at the pause is ignored" awake "$TOY"
        e2e_check "SIG$signal at the pause leaves the terminal raw for the key" terminal_raw "$dir"
        printf 'k' 1<>"$dir/keys"  # never waits, though nobody may read
        e2e_wait_for 10 ended "$dir"
        e2e_check "SIG$signal: then a key ends the pause (exit $(cat "$dir/status.txt" 2>/dev/null))" \
            ended_by "$dir" "$HELP_RUN_STATUS"
        e2e_check "SIG$signal: the notice follows the key" grep -q "$NOTICE" "$dir/toy_out.txt"
    fi
    e2e_check "SIG$signal: the terminal's settings are as before" terminal_restored "$dir"
    e2e_check "SIG$signal: nothing on standard error" not_grep . "$dir/toy_err.txt"
done

# ---- During play ----
e2e_start_x
e2e_spawn "$E2E_TMP/play.out" </dev/null env --default-signal "$VORTA"
TOY=$E2E_PID
if wid=$(e2e_wait_window) && e2e_wait_for 10 e2e_window_is_in_front "$wid"; then
    for signal in TSTP QUIT; do
        kill -"$signal" "$TOY"
        sleep 0.5
        e2e_check "SIG$signal during play is ignored" awake "$TOY"
        e2e_check "SIG$signal during play: the window stays in front" e2e_window_is_in_front "$wid"
    done
    e2e_type '3???'
    e2e_wait_exit "$TOY" 10
    code=$?
    e2e_check "after them the keys answer and ??? ends the play (exit $code)" [ "$code" -eq 0 ]
    e2e_check "the help is printed" grep -qx "$PROMPT" "$E2E_TMP/play.out"
else
    e2e_fail "during play: the toy's window is not in front"
fi

e2e_finish
