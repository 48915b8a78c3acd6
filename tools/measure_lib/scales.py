"""tools/measure scales: the toy in a headless sway with outputs of the
scales of each case (VORTA_MEASURE_SCALES, the cases below unless set:
WxH@S, several of them side by side in one case), natively, runs times
each:
- pixels that differ: of every output's start-up picture and its picture
  after Enter, 3 and 1, the pixels that are not those of the toy under X11
  on a screen of the output's size (copies of the output as sway has it,
  tests/e2e/probes/wayland_output_shot.cpp), the most of any run;
- start-up to the first picture, as tools/measure wayland has it (the first
  output);
- peak resident memory after those keys: VmHWM."""

import os
import time

from . import document
from . import e2e_shell
from . import figures
from . import processes
from . import toy
from . import wayland_session as session

SETTINGS = ("VORTA_MEASURE_RUNS", "VORTA_MEASURE_SCALES")
DEFAULT_CASES = ("1920x1080@1 1920x1080@1.25 1920x1080@1.5 1920x1080@1.75 1920x1080@2 "
                 "2560x1440@1.5 1920x1080@1.5,1280x1024@1 1280x1024@1,1920x1080@1.5 "
                 "1920x1080@1.25,1280x1024@1 1920x1080@1.5,1280x1024@2 "
                 "1920x1080@2,1280x1024@1 1920x1080@1.5,1280x1024@1.25")
PICTURES = ("startup", "keys")
# The outputs after the first start far apart, each placed beside the one
# before once sway has them all.
OUTPUT_START_GAP = 10000
# A copy is taken as settled when two in a row are alike, 0.5 s apart.
SETTLE_TRIES = 20
SETTLE_S = 0.5
RGB_BYTES = 3
COMPARED_PIXELS = 4096  # compared at once before pixel by pixel


def screens_of(case):
    """"1920x1080@1.5,1280x1024@1" as [(1920, 1080, "1.5"), (1280, 1024, "1")]."""
    screens = []
    for screen in case.split(","):
        size, scale = screen.split("@")
        width, height = size.split("x")
        screens.append((int(width), int(height), scale))
    return screens


def logical_width(width, scale):
    """An output's width as sway lays it out: the fraction dropped."""
    return int(width / float(scale))


def label(case):
    """"1920×1080 at 150 % + 1280×1024 at 100 %"."""
    return " + ".join(f"{w}×{h} at {round(float(s) * 100)} %" for w, h, s in screens_of(case))


def pixels_differing(picture, expected):
    """How many pixels of two raw RGB pictures differ; all of the expected
    one's when their sizes do."""
    if len(picture) != len(expected):
        return len(expected) // RGB_BYTES
    step = COMPARED_PIXELS * RGB_BYTES
    count = 0
    for start in range(0, len(expected), step):
        end = start + step
        if picture[start:end] == expected[start:end]:
            continue
        for at in range(start, min(end, len(expected)), RGB_BYTES):
            if picture[at:at + RGB_BYTES] != expected[at:at + RGB_BYTES]:
                count += 1
    return count


def measure(context):
    toy_copy = session.init(context)
    first_picture = session.install(context, "VORTA_WAYLAND_FIRST_PICTURE")
    cases = os.environ.get("VORTA_MEASURE_SCALES", DEFAULT_CASES).split()
    for width, height in dict.fromkeys((w, h) for case in cases for w, h, _ in screens_of(case)):
        e2e_shell.run(context.shell, "e2e_x11_pictures", expected(context, width, height, ""),
                      width, height)
    version = session.sway_version()
    rows = []
    for case in cases:
        found = {"first_ms": [], "hwm_kb": [], "worst": [-1] * len(screens_of(case))}
        for run in range(1, context.runs + 1):
            processes.log(f"scales {case}: run {run} of {context.runs}")
            one_run(context, case, toy_copy, first_picture, found)
        worst = " + ".join(str(n) for n in found["worst"] if n >= 0)
        rows.append([label(case), worst, figures.with_spread(found["first_ms"], 1),
                     figures.with_spread(found["hwm_kb"], 1, 1024)])
    return [section(context, version, rows)]


def expected(context, width, height, picture):
    """Where the toy's picture under X11 at that size is kept (e2e_x11_pictures
    adds ".startup.rgb" and ".keys.rgb" to it)."""
    return os.path.join(context.tmp, f"scales-{width}x{height}") + (
        f".{picture}.rgb" if picture else "")


def start_outputs(context, screens):
    """A sway with an output of each screen, placed side by side at their
    scales."""
    first_width, first_height, _ = screens[0]
    e2e_shell.assign(context.shell, WL_HEADLESS_OUTPUTS=len(screens))
    session.set_screen(context, first_width, first_height)
    config = "".join(f"output HEADLESS-{i + 1} resolution {w}x{h} position "
                     f"{i * OUTPUT_START_GAP} 0\n" for i, (w, h, _) in enumerate(screens) if i)
    session.start_sway(context, False, config)
    x = 0
    for i, (width, _, scale) in enumerate(screens):
        e2e_shell.script(context.shell, f"wl_swaymsg output HEADLESS-{i + 1} position {x} 0 "
                                        f"scale {scale} >/dev/null")
        x += logical_width(width, scale)


def settled_shot(context, output, path):
    """A copy of the output once two in a row are alike (or the last of
    SETTLE_TRIES)."""
    before = path + ".before"
    e2e_shell.run(context.shell, "wl_output_shot", before, output)
    for _ in range(SETTLE_TRIES):
        time.sleep(SETTLE_S)
        e2e_shell.run(context.shell, "wl_output_shot", path, output)
        if read(path) == read(before):
            break
        os.replace(path, before)
    return read(path)


def read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return b""


def one_run(context, case, toy_copy, first_picture, found):
    """One run of a case; adds to found."""
    screens = screens_of(case)
    start_outputs(context, screens)
    pid, first_ms = toy.started_under(session.session_command(context, False, first_picture,
                                                              toy_copy), toy.environment(context))
    if pid is None:
        processes.log(f"scales {case}: no first picture ({first_ms})")
        session.stop_sway(context)
        return
    worst = list(found["worst"])
    for picture in PICTURES:
        if picture == "keys":
            session.keys(context, "key:Return", "text:31")
        for i, (width, height, _) in enumerate(screens):
            shot = settled_shot(context, f"HEADLESS-{i + 1}",
                                os.path.join(context.tmp, "scales-output.rgb"))
            reference = read(expected(context, width, height, picture))
            if not shot or not reference:
                # A copy not made counts as every pixel wrong, not as none.
                processes.log(f"scales {case}: HEADLESS-{i + 1}, {picture}: no picture to compare")
                differing = width * height
            else:
                differing = pixels_differing(shot, reference)
            worst[i] = max(worst[i], differing)
    found["first_ms"].append(first_ms)
    found["hwm_kb"].append(processes.status_kb(pid, "VmHWM"))
    found["worst"] = worst
    session.quit(context, pid)
    session.stop_sway(context)


def section(context, version, rows):
    lines = [document.made_by(context.how, f"the toy in a headless sway {version} with the "
                              "outputs given, side by side; each output's start-up picture and its "
                              "picture after Enter, 3 and 1 (copied as sway has it) compared with "
                              "the toy's under X11 on a screen of the output's size, "
                              f"{document.runs(context.runs)}."), ""]
    lines += document.table(["Outputs, left to right",
                             "Pixels that differ (each output, worst run)",
                             "Start-up to the first picture (ms)",
                             "Peak resident memory (MB)"], rows)
    lines += ["", *document.bullets(NOTES)]
    return document.Section("scales", "## On outputs of several scales (sway)", lines)


NOTES = """\
- Start-up as on Wayland above, on the first output; the peak memory is `VmHWM` after those keys.
- sway 1.7 has no fractional-scale protocol: it tells clients the next whole scale and lays the
  output out in logical pixels with the fraction dropped (2560 × 1440 at 150 % is 1706 × 960).
  The toy takes the output's scale to be the simplest fraction that gives that logical size (3/2,
  not 2560 / 1706), and its buffer is then exactly as large as sway draws the window: 2559 × 1440
  there, a column short of the output, which sway leaves black, as the picture's band is anyway.
- sway 1.7 hands a fullscreen buffer of its output's very size straight to the output, without
  composing; with one output handed a buffer so and another composed, the copies of the first
  stop changing. Where the toy's windows stand on outputs of several scales, each buffer
  therefore has one column more than the window, which its viewport leaves out."""
