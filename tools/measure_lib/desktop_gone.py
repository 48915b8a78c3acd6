"""tools/measure desktop-gone: how long the toy takes to end once its
desktop has gone while it waits for a key, from just before its compositor
or X server is killed (SIGKILL, as in a crash) until the toy's process has
ended (a wait for the child, no polling). Three desktops: a headless sway
with the toy native, the same with the toy through Xwayland (Xwayland ends
with sway), and Xvfb. Natively on sway and on Xvfb also the wakeups of the
idle toy before the end: watching the display connection must not cost
any."""

import os
import signal
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy
from . import wayland_session as session

SETTINGS = ("VORTA_MEASURE_RUNS",)
DESKTOPS = {
    "native": "sway, the toy native",
    "xwayland": "sway, the toy through Xwayland",
    "xvfb": "Xvfb",
}
# The sound device has closed by then.
IDLE_FROM_S = 8
GIVE_UP_S = 20


def measure(context):
    toy_copy = session.init(context)
    end_ms = {desktop: [] for desktop in DESKTOPS}
    wakeups = {desktop: [] for desktop in DESKTOPS}
    for run in range(1, context.runs + 1):
        for desktop in ("native", "xwayland"):
            processes.log(f"desktop gone, sway {desktop}: run {run} of {context.runs}")
            xwayland = desktop == "xwayland"
            # The toy is Xwayland's first client: it starts Xwayland.
            session.start_sway(context, xwayland, first_client=False)
            process = processes.spawn(session.session_command(context, xwayland, toy_copy),
                                      toy.environment(context),
                                      os.path.join(context.tmp, "gone.out"))
            if session.wait_in_front(context, process.pid, 20):
                if xwayland:
                    time.sleep(1)
                else:
                    wakeups[desktop].append(idle_wakeups(process.pid))
                end_ms[desktop].append(ended_after_kill(process, session.compositor_pid(context)))
            else:
                processes.log(f"sway {desktop}, run {run}: the toy's window is not in front")
                processes.wait_exit(process, 0)
            e2e_shell.script(context.shell, "wl_stop_compositor", quiet=True)
        processes.log(f"desktop gone, Xvfb: run {run} of {context.runs}")
        xvfb(context, run, end_ms["xvfb"], wakeups["xvfb"])
    return [section(context, end_ms, wakeups)]


def xvfb(context, run, end_ms, wakeups):
    e2e_shell.run(context.shell, "e2e_start_x", "--no-wm")
    x_server = e2e_shell.value(context.shell, "E2E_PIDS[-1]")
    process = processes.spawn([context.vorta], toy.environment(context),
                              os.path.join(context.tmp, "gone.out"))
    if e2e_shell.output(context.shell, "e2e_wait_window"):
        wakeups.append(idle_wakeups(process.pid))
        end_ms.append(ended_after_kill(process, int(x_server)))
    else:
        processes.log(f"Xvfb, run {run}: no window")
        processes.wait_exit(process, 0)
    e2e_shell.script(context.shell, f"wait {x_server}; unset DISPLAY", quiet=True)


def idle_wakeups(pid):
    """The toy's wakeups a second while it waits for a key."""
    time.sleep(IDLE_FROM_S)
    before = processes.context_switches(pid)
    time.sleep(toy.IDLE_SECONDS)
    return (processes.context_switches(pid) - before) / toy.IDLE_SECONDS


def ended_after_kill(process, desktop_pid):
    """Kills the desktop and waits for the toy; the ms between, None when
    the toy was still there after GIVE_UP_S."""
    started = time.monotonic()
    os.kill(desktop_pid, signal.SIGKILL)
    ended_by_itself = processes.wait_blocking(process, GIVE_UP_S)
    ended = time.monotonic()
    return (ended - started) * 1000 if ended_by_itself else None


def section(context, end_ms, wakeups):
    rows = [[name, figures.with_spread(end_ms[desktop], 1),
             figures.with_spread(wakeups[desktop], 1) if wakeups[desktop] else "not measured"]
            for desktop, name in DESKTOPS.items()]
    lines = [document.made_by(context.how, "the toy waiting for a key, "
                              f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Desktop killed (SIGKILL)", "Until the toy has ended (ms)",
                             "Wakeups of the idle toy before (per second)"], rows)
    lines += ["", *document.bullets(NOTES.format(idle_from_s=IDLE_FROM_S, idle_s=toy.IDLE_SECONDS))]
    return document.Section("desktop-gone", "## When the desktop goes away", lines)


NOTES = """\
- From just before the compositor or the X server is killed (SIGKILL, as in a crash) until the
  toy's process has ended, waited for as a child, with no polling. Xwayland ends with sway.
- The wakeups are the context switches of all the toy's threads over {idle_s} s, from
  {idle_from_s} s after its window showed (the sound device closed by then): watching the display
  connection must not cost any."""
