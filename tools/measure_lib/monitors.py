"""tools/measure monitors: the toy in a headless sway with one 1024 x 768
output and with two (a 1280 x 1024 one to its right), natively and through
Xwayland (SDL_VIDEODRIVER=x11, where the toy keeps to one window, on the
focused output): memory, key to picture on every output, and natively with
two outputs how long a new output waits for its window."""

import os
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy
from . import wayland_session as session

SETTINGS = ("VORTA_MEASURE_RUNS",)
SECOND_OUTPUT = "output HEADLESS-2 resolution 1280x1024 position 1024 0"
NEW_OUTPUT = "HEADLESS-3"
NEW_OUTPUT_POLLS = 1000
NEW_OUTPUT_POLL_S = 0.01
ANSWER_S = 30


def measure(context):
    toy_copy = session.init(context)
    watcher = session.install(context, "VORTA_WAYLAND_KEY_TO_PICTURE")
    version = session.sway_version()
    rows = []
    natives = []  # the samples natively with one output, then with two
    for xwayland in (False, True):
        for outputs in (1, 2):
            found = {"key_ms": [], "hwm_kb": [], "wait_ms": []}
            config = SECOND_OUTPUT if outputs == 2 else ""
            e2e_shell.assign(context.shell, WL_HEADLESS_OUTPUTS=outputs)
            session.start_sway(context, xwayland, config)
            label = "x11" if xwayland else "wayland"
            for run in range(1, context.runs + 1):
                processes.log(f"monitors: {label}, {outputs} output(s): run {run} of "
                              f"{context.runs}")
                one_run(context, toy_copy, watcher, xwayland, outputs, found)
                # An output made in a run is there for good: the next run starts anew.
                if not xwayland and outputs == 2 and run < context.runs:
                    session.stop_sway(context)
                    session.start_sway(context, False, config)
            session.stop_sway(context)
            rows.append(row(xwayland, outputs, found))
            if not xwayland:
                natives.append(found)
    return [section(context, version, rows, natives)]


def one_run(context, toy_copy, watcher, xwayland, outputs, found):
    """One run of the toy; adds to found."""
    process = processes.spawn(session.session_command(context, xwayland, toy_copy),
                              toy.environment(context),
                              os.path.join(context.tmp, "monitors.out"))
    pid = process.pid
    if not session.wait_in_front(context, pid, 20):
        processes.log(f"{'x11' if xwayland else 'wayland'}: no window")
        processes.wait_exit(process, 0)
        return
    time.sleep(1)
    # Through Xwayland the toy shows on one output only.
    found["key_ms"] += key_to_picture(context, watcher, 1 if xwayland else outputs)
    found["hwm_kb"].append(session.memory_after_keys(context, pid))
    if not xwayland and outputs == 2:
        found["wait_ms"].append(new_output_wait_ms(context, pid))
    session.quit(context, pid)
    processes.wait_exit(process, 1)


def key_to_picture(context, watcher, watched):
    """A picture key paints, then from just before Enter goes out until
    every watched output is wholly black in sway's copies of it
    (tests/e2e/probes/wayland_key_to_picture.cpp), LATENCY_SAMPLES times."""
    probe = processes.spawn_piped(session.session_command(context, False, watcher, str(watched)),
                                  toy.environment(context))
    found = []
    for _ in range(toy.LATENCY_SAMPLES):
        session.keys(context, "text:3", "sleep:400")
        probe.stdin.write(b"go\n")
        session.keys(context, "key:Return")
        answer = processes.read_line(probe.stdout, ANSWER_S)
        if answer and answer.startswith("black_ms ") and answer != "black_ms none":
            found.append(float(answer.split()[1]))
    probe.stdin.close()
    probe.terminate()
    processes.wait_exit(probe, 10)
    return found


def new_output_wait_ms(context, pid):
    """From `swaymsg create_output` until sway lists a fullscreen window of
    the toy on the new output, and says so again at a second look; None
    when it never does."""
    started = time.monotonic()
    e2e_shell.script(context.shell, "wl_swaymsg create_output >/dev/null")
    for _ in range(NEW_OUTPUT_POLLS):
        if new_output_shown(context, pid):
            break
        time.sleep(NEW_OUTPUT_POLL_S)
    if not new_output_shown(context, pid):
        return None
    return (time.monotonic() - started) * 1000


def new_output_shown(context, pid):
    return NEW_OUTPUT in e2e_shell.output(context.shell, "wl_outputs_showing", pid).split()


def row(xwayland, outputs, found):
    name = "sway, through Xwayland" if xwayland else "sway, native"
    wait = figures.with_spread(found["wait_ms"], 0) if found["wait_ms"] else ""
    return [name, outputs, figures.with_spread(found["hwm_kb"], 1, 1024),
            figures.with_spread(found["key_ms"], 1), wait]


def section(context, version, rows, natives):
    lines = [document.made_by(context.how, f"the toy in a headless sway {version} with one "
                              "1024 × 768 output and with two (a 1280 × 1024 one to its right), "
                              f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Session", "Outputs",
                             f"Peak resident memory after {toy.MEMORY_KEYS_COUNT} keys (MB)",
                             "Key press (Enter) to picture on every output (ms)",
                             "New output to its window (ms)"], rows)
    one, two = (figures.median(found["hwm_kb"]) for found in natives)
    second_mb = figures.number(None if one is None or two is None else two - one, 0, 1024)
    lines += ["", *document.bullets(NOTES.format(samples=toy.LATENCY_SAMPLES,
                                                 second_mb=second_mb))]
    return document.Section("monitors", "## With several monitors (sway)", lines)


NOTES = """\
- Key to picture runs from just before Enter goes out on the virtual keyboard until every output
  the toy shows on is wholly black in sway's copies of it (wlr-screencopy, at sway's frames: about
  16 ms of resolution), {samples} times per run. Natively each window draws into shared-memory
  buffers of its own (the toy's CPU a picture key is on Wayland above), so a second window adds
  its buffers ({second_mb} MB); with two outputs the key has to wait
  for the later of two outputs' frames, which sway's headless backend does not keep in step.
  Through Xwayland the toy keeps to one window, so a second output changes nothing.
- A new output's wait runs from `swaymsg create_output` until sway lists a fullscreen window of
  the toy on it, polled every 10 ms, and lists it again at a second look: each look is a query
  of sway's tree of its own (`wl_outputs_showing`, tens of ms on this machine), so a figure
  holds one or two of them."""
