"""The end-to-end tests' helpers (tests/e2e/lib*.sh) in one bash process
that lives as long as the measurement, so that the sessions are started
exactly as the tests start them.

The helpers keep their state in shell variables (the X display, the
compositor's pid, the seat's keyboard on two descriptors, every process to
end at exit), so they cannot run in a fresh bash for each call. The shell
reads one command after another from a pipe; each command's standard output
goes to a file of its own (a process the command leaves running may keep
it open, and must not write into the next command's answer), and its exit
status comes back on the pipe. When the pipe closes, bash exits and the
helpers' own cleanup ends every process they started.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
from dataclasses import dataclass

# In the order they must be sourced; each may use what the ones before define.
LIBRARIES = ("lib.sh", "lib_sound.sh", "lib_sound_server.sh", "lib_wayland.sh", "lib_logind.sh")


class ShellEnded(RuntimeError):
    """The helpers' shell exited: a helper gave up with `exit`, and said why
    on standard error."""


@dataclass
class Shell:
    process: subprocess.Popen
    answers_dir: str
    calls: int = 0


def start(root, vorta, build_dir, environment):
    """A shell with every helper sourced and e2e_init done for the toy."""
    process = subprocess.Popen(
        ["bash", "--noprofile", "--norc"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=root, env=environment, text=True)
    shell = Shell(process, tempfile.mkdtemp(prefix="measure-shell.", dir=build_dir))
    for library in LIBRARIES:
        run(shell, "source", f"tests/e2e/{library}")
    run(shell, "e2e_init", vorta, build_dir)
    return shell


def close(shell):
    """Ends the shell, and with it every process its helpers started."""
    shell.process.stdin.close()
    shell.process.wait()
    shutil.rmtree(shell.answers_dir, ignore_errors=True)


def script(shell, text, quiet=False):
    """Runs text as shell code; returns (exit status, standard output).
    Quiet, its standard error goes nowhere, and so does bash's own line
    about a process of its that was killed from outside ("Killed ..."),
    which bash says on the next command's standard error."""
    answer = os.path.join(shell.answers_dir, str(shell.calls))
    shell.calls += 1
    errors = " 2>/dev/null" if quiet else ""
    # Standard input stays the pipe of commands only for bash itself.
    shell.process.stdin.write(
        f"{{\n{text}\n}} >{shlex.quote(answer)}{errors} </dev/null\necho $?\n")
    shell.process.stdin.flush()
    status = shell.process.stdout.readline()
    if not status:
        raise ShellEnded(f"the helpers' shell ended during: {text[:200]}")
    with open(answer, encoding="utf-8", errors="replace") as file:
        output = file.read()
    os.unlink(answer)
    return int(status), output


def call(shell, *words):
    """Runs one command, each word quoted; returns (status, output)."""
    return script(shell, shlex.join(str(w) for w in words))


def run(shell, *words):
    """Runs one command and returns its exit status."""
    return call(shell, *words)[0]


def succeeds(shell, *words):
    return run(shell, *words) == 0


def output(shell, *words):
    """The command's standard output without its last newline."""
    return call(shell, *words)[1].rstrip("\n")


def value(shell, name):
    """A shell variable, "" when unset."""
    return script(shell, f'printf %s "${{{name}-}}"')[1]


def array(shell, name):
    """A shell array's elements."""
    text = script(shell, f'printf "%s\\0" "${{{name}[@]}}"')[1]
    return text.split("\0")[:-1]


def assign(shell, **values):
    """Sets shell variables, as a caller of the helpers would."""
    script(shell, " ".join(f"{name}={shlex.quote(str(v))}" for name, v in values.items()))


def environment(shell):
    """What the shell exports: the display, the sound session, the audio
    driver a helper chose; what a program started beside it must see."""
    text = script(shell, "env -0")[1]
    return dict(entry.split("=", 1) for entry in text.split("\0") if "=" in entry)
