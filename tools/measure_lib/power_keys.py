"""tools/measure power-keys: start-up to the first picture under Xvfb and
openbox, the runs of three cases taken in turn: with logind granting the
lock on the power keys (python3-dbusmock's stand-in on a private bus given
as the system bus, tests/e2e/lib_logind.sh), with a private bus without
logind, and with no system bus at all. Also whether the lock was listed 2 s
after the start, in each run with logind."""

import os
import signal
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy

SETTINGS = ("VORTA_MEASURE_RUNS",)
CASES = {
    "logind": "With a logind granting the lock (python3-dbusmock's)",
    "no-logind": "With a system bus but no logind",
    "no-bus": "With no system bus",
}
LISTED_AFTER_S = 2


def measure(context):
    shell = context.shell
    e2e_shell.run(shell, "e2e_start_x")
    buses = {"logind": os.path.join(context.tmp, "system_bus"),
             "no-logind": os.path.join(context.tmp, "empty_bus"),
             "no-bus": os.path.join(context.tmp, "no-such-bus")}
    for case in ("logind", "no-logind"):
        e2e_shell.run(shell, "e2e_start_private_bus", buses[case])
    e2e_shell.script(shell, f"export DBUS_SYSTEM_BUS_ADDRESS=unix:path={buses['logind']}")
    e2e_shell.run(shell, "e2e_start_logind")
    startup_ms = {case: [] for case in CASES}
    listed = 0
    for run in range(1, context.runs + 1):
        for case in CASES:
            processes.log(f"{case}: run {run} of {context.runs}")
            env = toy.environment(context, SDL_AUDIODRIVER="dummy",
                                       DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={buses[case]}")
            pid, ms = toy.started_under([toy.probe(context, "VORTA_MEASURE_PROBE"), "start",
                                         context.vorta], env)
            if pid is None:
                processes.log(f"{case}: run {run}: no first picture")
                continue
            startup_ms[case].append(ms)
            time.sleep(LISTED_AFTER_S)
            if case == "logind" and "'VORTA'" in e2e_shell.output(shell, "e2e_logind_locks"):
                listed += 1
            processes.send(pid, signal.SIGTERM)
            processes.wait_for(10, lambda: processes.has_ended(pid))
    rows = [[CASES[case], figures.with_spread(startup_ms[case], 1)] for case in CASES]
    lines = [document.made_by(context.how, "the toy under Xvfb and openbox, the runs of the "
                              f"three cases taken in turn, {document.runs(context.runs)} each."),
             ""]
    lines += document.table(["Case", "Start-up to the first picture (ms)"], rows)
    lines += ["", *document.bullets(NOTES.format(listed=listed, runs=context.runs,
                                                    after_s=LISTED_AFTER_S))]
    return [document.Section("power-keys", "## The lock on the power keys", lines)]


NOTES = """\
- The lock on the power keys does not delay the first picture: it is asked for on a thread of its
  own once the window is up. Start-up as under X11 above; the lock was listed by the stand-in
  logind {after_s} s after the start in {listed} of {runs} runs with logind."""
