"""tools/measure wayland: the toy in a headless sway 1.7 (one 1024 x 768
output, software rendering), natively (the session's own environment: the
toy picks SDL's wayland driver) and through Xwayland (SDL_VIDEODRIVER=x11);
then in a sway of each size of VORTA_MEASURE_WAYLAND_SIZES, the CPU time a
picture key costs."""

import os
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy
from . import wayland_session as session

SETTINGS = ("VORTA_MEASURE_RUNS", "VORTA_MEASURE_WAYLAND_SIZES")
DEFAULT_SIZES = "1280x960 3840x2160"
PICTURE_KEYS = 40
DRIVERS = (("native", False), ("through Xwayland", True))
BYTES_PER_PIXEL = 4


def measure(context):
    toy_copy = session.init(context)
    e2e_shell.run(context.shell, "wl_shortcuts")
    first_picture = session.install(context, "VORTA_WAYLAND_FIRST_PICTURE")
    session.start_sway(context, True, e2e_shell.value(context.shell, "WL_SHORTCUTS_CONFIG"))
    version = session.sway_version()
    first = {}
    for name, xwayland in DRIVERS:
        first[name] = first_session(context, toy_copy, first_picture, xwayland)
    session.stop_sway(context)
    sizes = os.environ.get("VORTA_MEASURE_WAYLAND_SIZES", DEFAULT_SIZES).split()
    per_key = {size: picture_keys(context, toy_copy, first_picture, size) for size in sizes}
    return [section(context, version, first, per_key)]


def first_session(context, toy_copy, first_picture, xwayland):
    """Start-up, memory after the memory keys, and in the first run which
    of the session's shortcuts still fire while the toy has the focus."""
    found = {"startup_ms": [], "hwm_kb": [], "fired": None}
    label = "x11" if xwayland else "wayland"
    for run in range(1, context.runs + 1):
        processes.log(f"{label}: run {run} of {context.runs}")
        pid = start(context, toy_copy, first_picture, xwayland, found, f"{label}: run {run}")
        if pid is None:
            continue
        session.wait_in_front(context, pid)
        if run == 1:
            found["fired"] = shortcuts_fired(context, pid)
        found["hwm_kb"].append(session.memory_after_keys(context, pid))
        session.quit(context, pid)
    found["shortcuts"] = len(e2e_shell.array(context.shell, "WL_SHORTCUT_MARKS"))
    return found


def start(context, toy_copy, first_picture, xwayland, found, what):
    """The toy under the start-up probe; its pid, None when no first picture
    came. Adds the start-up to found."""
    pid, startup = toy.started_under(
        session.session_command(context, xwayland, first_picture, toy_copy),
        toy.environment(context))
    if pid is None:
        processes.log(f"{what}: no first picture ({startup})")
        return None
    found["startup_ms"].append(startup)
    return pid


def shortcuts_fired(context, pid):
    """The marks of the bindings that fired (tests/e2e/lib_wayland.sh), the
    control's left out."""
    e2e_shell.run(context.shell, "wl_clear_marks")
    session.keys_script(context, '"${WL_SHORTCUT_CHORDS[@]}" "$WL_CONTROL_CHORD"')
    e2e_shell.script(context.shell, 'e2e_wait_for 5 test -e "$WL_MARKS/control"')
    time.sleep(0.5)
    fired = [m for m in e2e_shell.output(context.shell, "wl_marks").split() if m != "control"]
    e2e_shell.script(context.shell, "wl_swaymsg workspace 1 >/dev/null")
    session.wait_in_front(context, pid, 5)
    return fired


def picture_keys(context, toy_copy, first_picture, size):
    """A sway of the size, with Xwayland; the toy natively and through
    Xwayland in it: start-up, the CPU time of every thread of the toy, of
    sway and of Xwayland over the picture keys (3 and Enter in turn, 100 ms
    apart, then a second for the last picture), and memory after them."""
    width, height = size.split("x")
    session.set_screen(context, width, height)
    session.start_sway(context, True, e2e_shell.value(context.shell, "WL_SHORTCUTS_CONFIG"))
    sway = session.compositor_pid(context)
    xwayland = session.xwayland_pid(context)
    steps = ["text:3", "key:Return"] * (PICTURE_KEYS // 2)
    by_driver = {}
    for name, through_xwayland in DRIVERS:
        found = {"startup_ms": [], "toy": [], "sway": [], "xwayland": [], "hwm_kb": []}
        for run in range(1, context.runs + 1):
            what = f"{size} {'x11' if through_xwayland else 'wayland'}: run {run}"
            processes.log(f"{what} of {context.runs}")
            pid = start(context, toy_copy, first_picture, through_xwayland, found, what)
            if pid is None:
                continue
            session.wait_in_front(context, pid)
            time.sleep(1)
            watched = {"toy": pid, "sway": sway, "xwayland": xwayland}
            before = {k: processes.thread_cpu_ns(p) for k, p in watched.items() if p}
            session.keys(context, "pace:100", *steps, "sleep:1000", "pace:37")
            for key, process in watched.items():
                if process:
                    used_ns = processes.thread_cpu_ns(process) - before[key]
                    found[key].append(used_ns / PICTURE_KEYS / 1e6)
            found["hwm_kb"].append(processes.status_kb(pid, "VmHWM"))
            session.quit(context, pid)
        by_driver[name] = found
    session.stop_sway(context)
    return by_driver


def section(context, version, first, per_key):
    rows = []
    for name, xwayland in DRIVERS:
        f = first[name]
        session_name = ("sway, through Xwayland (SDL_VIDEODRIVER=x11)" if xwayland
                        else "sway, native (SDL's wayland driver)")
        fired = f["fired"]
        if fired is None:
            held = figures.NOT_MEASURED
        else:
            held = f"{f['shortcuts'] - len(fired)} of {f['shortcuts']}"
            held += f" (fired: {' '.join(fired)})" if fired else ""
        rows.append([session_name, figures.with_spread(f["startup_ms"], 1),
                     figures.with_spread(f["hwm_kb"], 1, 1024), held])
    size_rows = []
    for size, by_driver in per_key.items():
        for name, _ in DRIVERS:
            f = by_driver[name]
            size_rows.append([size.replace("x", " × "), name,
                              figures.with_spread(f["startup_ms"], 1),
                              figures.with_spread(f["toy"], 2),
                              figures.figure(f["sway"], 2), figures.figure(f["xwayland"], 2),
                              figures.with_spread(f["hwm_kb"], 1, 1024)])
    lines = [document.made_by(context.how, f"the toy in a headless sway {version} (one "
                              "1024 × 768 output, software rendering), "
                              f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Session", "Start-up to the first picture (ms)",
                             f"Peak resident memory after {toy.MEMORY_KEYS_COUNT} keys (MB)",
                             "Shortcuts held"], rows)
    lines += ["", f"and then in a sway of each size, {PICTURE_KEYS} picture keys (3 and Enter in "
              "turn), the CPU time of every thread per key:", ""]
    lines += document.table(["Size", "Session", "Start-up (ms)", "Toy's CPU per key (ms)",
                             "sway's (ms)", "Xwayland's (ms)", "Peak memory (MB)"], size_rows)
    lines += ["", *document.bullets(notes(first, per_key))]
    return document.Section("wayland", "## On Wayland (sway)", lines)


def notes(first, per_key):
    native = figures.median(first["native"]["hwm_kb"])
    xwayland = figures.median(first["through Xwayland"]["hwm_kb"])
    difference = figures.number(None if native is None or xwayland is None
                                else native - xwayland, 0, 1024)
    largest = max(per_key, key=lambda s: int(s.split("x")[0]) * int(s.split("x")[1]),
                  default="1024x768")
    width, height = (int(n) for n in largest.split("x"))
    buffer_mb = width * height * BYTES_PER_PIXEL / 1e6
    return NOTES.format(difference=difference, size=largest.replace("x", " × "),
                        buffer_mb=buffer_mb)


NOTES = """\
- Start-up there runs until the banner's bright red shows in a copy of the screen
  (wlr-screencopy), which sway makes only when it draws a frame: about 16 ms of resolution.
- Natively the toy draws into shared-memory buffers of its own (`wl_shm`, at most two a window,
  taking turns) attached to the window's own surface through a viewport of its own, at the
  output's physical pixels, redrawing and damaging only what changed. A picture that finds both
  buffers held by the compositor is drawn as soon as it lets one go, which wakes the toy. No
  OpenGL context is made, but SDL 2.26 loads Mesa's EGL for every Wayland window all the same:
  that is most of the {difference} MB between the native peak and the one through Xwayland (what
  loading it alone costs is among the figures from runs of their own below). A {size} buffer is
  {buffer_mb:.0f} MB.
- Through Xwayland none of sway's shortcuts is held: the X keyboard grab holds only inside
  Xwayland. That is why the toy goes native whenever `WAYLAND_DISPLAY` is set."""
