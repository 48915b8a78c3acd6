#!/usr/bin/env bash
# The built program from the command line: the help-only run, the run without
# any display, and the pause of the help screen fed from a pipe, a file, end
# of file, a closed standard input and a terminal.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

FAILURE_LINE="Could not initialize graphics. Don't you have VGA?"
PROMPT="Press any key to continue."
T=$E2E_TMP

# No display may be reached by accident in this script.
unset DISPLAY

# The first page before the pause and the notice after it.
is_whole_help() {
    head -n 1 "$1" | grep -q "^VORTA is a 'game'" &&
        grep -qx "$PROMPT" "$1" &&
        tail -n 1 "$1" | grep -q . &&
        [ "$(grep -n -x "$PROMPT" "$1" | cut -d: -f1)" -lt "$(wc -l <"$1")" ] &&
        ! grep -q "$FAILURE_LINE" "$1"
}

# The page up to the prompt and its empty line, nothing after.
is_first_page_only() { [ "$(tail -n 2 "$1" | head -n 1)" = "$PROMPT" ]; }

# exit-code output-file: a help run that ended as it should.
ended_with_whole_help() { [ "$1" = 1 ] && is_whole_help "$2"; }
# exit-code output-file: a play run that could not show its window.
ended_with_failure_line() { [ "$1" = 1 ] && cmp -s "$2" "$T/failure.expected"; }

# ---- Any argument: the help screen and exit code 1, the display untouched ----
for argument in help x --version ""; do
    "$VORTA" "$argument" </dev/null >"$T/help.out" 2>"$T/help.err"
    code=$?
    e2e_check "argument '$argument' exits 1" [ "$code" -eq 1 ]
    e2e_check "argument '$argument' prints the whole help" is_whole_help "$T/help.out"
done
"$VORTA" a b c </dev/null >"$T/three.out" 2>/dev/null
e2e_check "three arguments give the same help" cmp -s "$T/three.out" "$T/help.out"
# With a display that does not exist the help run still works: it never looks.
DISPLAY=:31999 SDL_VIDEODRIVER=x11 "$VORTA" help </dev/null >"$T/nodisplay_help.out" 2>/dev/null
e2e_check "the help run does not touch the display" cmp -s "$T/nodisplay_help.out" "$T/help.out"

# ---- No display at all: exactly the failure line, exit code 1 ----
printf '%s\n' "$FAILURE_LINE" >"$T/failure.expected"
# Without XDG_RUNTIME_DIR too, as over ssh: a video driver that was tried
# anyway would add lines of its own to standard error.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$VORTA" </dev/null \
    >"$T/failure.out" 2>"$T/failure.err"
code=$?
e2e_check "no display exits 1" [ "$code" -eq 1 ]
e2e_check "no display prints exactly the failure line" cmp -s "$T/failure.out" "$T/failure.expected"
echo "vorta: no window: no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set" \
    >"$T/failure.err.expected"
e2e_check "no display says why in one line of its own on standard error" \
    cmp -s "$T/failure.err" "$T/failure.err.expected"
[ -s "$T/failure.err" ] && { echo "its standard error:"; cat "$T/failure.err"; }
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:31999 "$VORTA" </dev/null >"$T/dead.out" 2>/dev/null
code=$?
e2e_check "an unreachable display exits 1 with the failure line" \
    ended_with_failure_line "$code" "$T/dead.out"

# ---- The pause: one byte from a pipe or a file ----
printf 'xyz' | { "$VORTA" help >"$T/pipe.out" 2>/dev/null; echo $? >"$T/pipe.code"; cat >"$T/pipe.rest"; }
e2e_check "a pipe: exit 1 and the whole help" \
    ended_with_whole_help "$(cat "$T/pipe.code")" "$T/pipe.out"
e2e_check "a pipe: exactly one byte is read" [ "$(cat "$T/pipe.rest")" = yz ]

printf 'xyz' >"$T/input.txt"
{ "$VORTA" help >"$T/file.out" 2>/dev/null; cat >"$T/file.rest"; } <"$T/input.txt"
e2e_check "a file: exactly one byte is read" [ "$(cat "$T/file.rest")" = yz ]

# ---- The pause waits, with the first page shown, until the byte comes ----
mkfifo "$T/fifo"
exec 7<>"$T/fifo"  # held open for writing first, so that opening it to read does not block
e2e_spawn "$T/wait.out" "$VORTA" help <"$T/fifo"
sleep 0.5
e2e_check "the pause waits for its key" e2e_is_running "$E2E_PID"
e2e_check "the first page is on the screen during the pause" is_first_page_only "$T/wait.out"
printf 'k' >&7
e2e_wait_exit "$E2E_PID" 5
code=$?
exec 7>&-
e2e_check "one byte ends the pause: exit 1, the whole help" \
    ended_with_whole_help "$code" "$T/wait.out"

# ---- End of file and a closed standard input go on at once ----
e2e_spawn "$T/eof.out" "$VORTA" help </dev/null
e2e_wait_exit "$E2E_PID" 5
code=$?
e2e_check "end of file ends the pause" ended_with_whole_help "$code" "$T/eof.out"
e2e_spawn "$T/closed.out" "$VORTA" help <&-
e2e_wait_exit "$E2E_PID" 5
code=$?
e2e_check "a closed standard input ends the pause" \
    ended_with_whole_help "$code" "$T/closed.out"

# ---- A terminal: one key, raw and unechoed, Ctrl+C not counting ----
# script(1) gives the program a pseudo-terminal; what it types there comes
# from a pipe the test holds open.
run_in_terminal() {  # output-file shell-command
    rm -f "$T/term.fifo"
    mkfifo "$T/term.fifo"
    exec 8<>"$T/term.fifo"
    SHELL=/bin/sh e2e_spawn "$1" script -q -e -c "$2" /dev/null <"$T/term.fifo"
}
prompt_shown() { grep -q "$PROMPT" "$1"; }
terminal_is_raw() {  # the pseudo-terminal named in $T/tty
    local settings
    settings=$(stty -F "$(cat "$T/tty")" -a 2>/dev/null) || return 1
    grep -q -- '-icanon' <<<"$settings" && grep -q -- '-echo ' <<<"$settings" &&
        grep -q -- '-isig' <<<"$settings"
}

run_in_terminal "$T/term.out" \
    "tty >'$T/tty'; stty -g >'$T/before'; '$VORTA' help; echo \$? >'$T/term.code'; stty -g >'$T/after'"
e2e_wait_for 10 prompt_shown "$T/term.out"
e2e_check "the terminal is raw and unechoed during the pause" e2e_wait_for 5 terminal_is_raw
printf '\003' >&8
sleep 0.5
has_not_ended() { [ ! -e "$1" ]; }  # its exit code not yet written to this file
e2e_check "Ctrl+C in the terminal does not count as the key" has_not_ended "$T/term.code"
printf 'k' >&8
e2e_wait_exit "$E2E_PID" 10
exec 8>&-
e2e_check "a key in the terminal ends the pause with exit 1" [ "$(cat "$T/term.code" 2>/dev/null)" = 1 ]
e2e_check "the terminal's settings are restored" cmp -s "$T/before" "$T/after"
# After the prompt comes the notice and nothing else: no echo of the key.
after_prompt() { sed -n "/$PROMPT/,\$p" "$1" | tr -d '\r'; }
same_after_prompt() { [ "$(after_prompt "$1")" = "$(after_prompt "$2")" ]; }
e2e_check "the key is not echoed, the notice follows" same_after_prompt "$T/term.out" "$T/help.out"

# SIGTERM during the raw pause ends the program at once, the terminal restored.
rm -f "$T/before" "$T/after" "$T/pid"
run_in_terminal "$T/term2.out" \
    "tty >'$T/tty'; stty -g >'$T/before'; sh -c 'echo \$\$ >\"$T/pid\"; exec \"$VORTA\" help'; echo \$? >'$T/term2.code'; stty -g >'$T/after'"
e2e_wait_for 10 prompt_shown "$T/term2.out"
e2e_wait_for 5 terminal_is_raw
kill -TERM "$(cat "$T/pid")"
e2e_wait_exit "$E2E_PID" 10
exec 8>&-
e2e_check "SIGTERM ends the pause at once" [ "$(cat "$T/term2.code" 2>/dev/null)" = 143 ]
e2e_check "SIGTERM leaves the terminal's settings restored" cmp -s "$T/before" "$T/after"

# Started in the background of an interactive shell (`vorta help &`), the
# program must not be stopped for touching its terminal at the pause: it goes
# on at once. A stopped job would show as wait status 150 (SIGTTOU) or 149.
run_in_terminal "$T/bg.out" \
    "bash --norc --noprofile -ic '\"$VORTA\" help >\"$T/bg.help\" & wait \$!; echo \$? >\"$T/bg.code\"; kill -9 %1 2>/dev/null'"
e2e_wait_exit "$E2E_PID" 10
exec 8>&-
e2e_check "in the background of a shell the pause goes on at once (status $(cat "$T/bg.code" 2>/dev/null))" \
    ended_with_whole_help "$(cat "$T/bg.code" 2>/dev/null)" "$T/bg.help"

e2e_finish
