"""What the Wayland modes do alike in the helpers' headless sway
(tests/e2e/lib_wayland.sh): start the toy as the session's user, type on the
seat's one keyboard, end the toy."""

import signal
import subprocess

from . import e2e_shell
from . import processes
from . import toy

# The toy through Xwayland rather than natively.
THROUGH_XWAYLAND = "SDL_VIDEODRIVER=x11"


def init(context):
    """wl_init; returns the toy copied where the session's user may run it."""
    e2e_shell.run(context.shell, "wl_init")
    return e2e_shell.output(context.shell, "wl_install_binary", context.vorta)


def install(context, probe_name):
    """A probe copied where the session's user may run it."""
    return e2e_shell.output(context.shell, "wl_install_binary",
                            toy.probe(context, probe_name))


def start_sway(context, xwayland, config="", first_client=True):
    """wl_start_sway with lines of configuration. With Xwayland, which
    starts at its first client, a first client is made unless told."""
    e2e_shell.run(context.shell, "wl_start_sway", "xwayland" if xwayland else "no-xwayland",
                  config)
    if xwayland and first_client:
        e2e_shell.script(context.shell, "wl_in_session xdpyinfo >/dev/null 2>&1")


def session_command(context, through_xwayland, *command):
    """A command as a client of the session (WL_SESSION_ENV), through
    Xwayland when asked."""
    prefix = e2e_shell.array(context.shell, "WL_SESSION_ENV")
    return prefix + ([THROUGH_XWAYLAND] if through_xwayland else []) + list(command)


def keys(context, *steps):
    """Types on the seat's keyboard (wl_keys steps: text:ab, key:Return,
    chord:super+2, sleep:300, pace:8)."""
    return e2e_shell.succeeds(context.shell, "wl_keys", *steps)


def keys_script(context, words):
    """wl_keys with steps that are shell code ("${WL_SHORTCUT_CHORDS[@]}")."""
    return e2e_shell.script(context.shell, "wl_keys " + words)[0] == 0


def wait_in_front(context, pid, seconds=10):
    return e2e_shell.succeeds(context.shell, "e2e_wait_for", seconds, "wl_window_is_in_front", pid)


def memory_after_keys(context, pid):
    """VmHWM after the memory keys, typed 8 ms apart (then the seat's usual
    pace again)."""
    keys(context, "pace:8", "text:" + toy.MEMORY_KEYS, "sleep:1000", "pace:37")
    return processes.status_kb(pid, "VmHWM")


def quit(context, pid):
    """The quit sequence on the seat's keyboard; SIGTERM when the toy is
    still there 30 s later."""
    keys(context, "text:" + toy.QUIT)
    if not processes.wait_for(30, lambda: processes.has_ended(pid)):
        processes.send(pid, signal.SIGTERM)


def compositor_pid(context):
    return int(e2e_shell.value(context.shell, "WL_COMPOSITOR_PID"))


def stop_sway(context):
    e2e_shell.run(context.shell, "wl_stop_compositor")


def set_screen(context, width, height):
    e2e_shell.assign(context.shell, E2E_SCREEN_WIDTH=width, E2E_SCREEN_HEIGHT=height)


def sway_version():
    """"1.7", as `sway --version` says "sway version 1.7"."""
    words = subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout.split()
    return words[2] if len(words) > 2 else "unknown"


def xwayland_pid(context):
    """wlroots starts Xwayland through a double fork: found by its display."""
    display = e2e_shell.value(context.shell, "WL_X_DISPLAY")
    for pid in processes.pids():
        program = processes.program_of(pid)
        if len(program) > 1 and program[0].endswith("Xwayland") and program[1] == display:
            return pid
    return None
