"""docs/figures.md, the document the measurements write themselves.

Each mode writes sections of its own between markers and leaves the rest
as it is, so that a figure in a marked section is always the one its last
run printed, next to the command, the commit and the machine that made it,
and text outside the markers (figures from runs of their own) stays. The
text before the first section is this module's, written anew each time.
"""

import datetime
import os
import re
import subprocess
import textwrap
from dataclasses import dataclass, field

DOCUMENT = "docs/figures.md"

# Where a section goes when the document does not have it yet.
ORDER = ("x11", "sound-server-pipewire", "sound-server-pipewire-pulse", "sound-server-pulseaudio",
         "power-keys", "sound-restart", "sound-cycles", "wayland", "scales", "monitors",
         "desktop-gone")

HEAD = """# Figures

This document is written by `tools/measure`. Each run of a mode (`tools/measure --help` lists
them) rewrites that mode's sections, between their markers, and leaves the rest alone; each of
those sections says at its top the command that made it, the commit, the day and the machine.
The sections without markers, at the end, hold figures from runs of their own and the notes on
method that go with them; each says how its figures were made.
"""

WIDTH = 100  # of the document's prose, as the README's
MARKER = re.compile(r"^<!-- tools/measure: ([a-z0-9-]+)( end)? -->$", re.MULTILINE)


@dataclass
class Section:
    key: str
    heading: str
    lines: list = field(default_factory=list)


@dataclass
class Provenance:
    """How a set of figures was made, for the line under each heading."""
    command: str
    commit: str
    date: str
    machine: str


def git(root, *arguments):
    result = subprocess.run(["git", "-C", root, *arguments], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else ""


def commit_of(root, explicit_toy):
    """The commit measured; an explicit path to the toy may be anything."""
    commit = git(root, "rev-parse", "--short", "HEAD") or "unknown"
    # The document itself changes with every run; anything else is the toy.
    changed = git(root, "status", "--porcelain", "--untracked-files=no", "--", ".",
                  f":!{DOCUMENT}")
    text = f"commit {commit}" + (" with changes not committed" if changed else "")
    return f"the toy at {explicit_toy}, the tools at {text}" if explicit_toy else text


def first_line_of(path, prefix=""):
    try:
        with open(path, encoding="utf-8") as file:
            for line in file:
                if line.startswith(prefix):
                    return line[len(prefix):].strip().lstrip(":").strip()
    except OSError:
        pass
    return "unknown"


def machine():
    """"15 cores of AMD EPYC (Debian 12.11, SDL 2.26.5)"."""
    cores = len(os.sched_getaffinity(0))
    cpu = first_line_of("/proc/cpuinfo", "model name")
    debian = first_line_of("/etc/debian_version")
    sdl = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libsdl2-2.0-0"],
                         capture_output=True, text=True).stdout
    sdl = re.sub(r"\+.*", "", sdl) or "unknown"
    return f"{cores} cores of {cpu} (Debian {debian}, SDL {sdl})"


def provenance(root, command, explicit_toy):
    return Provenance(command, commit_of(root, explicit_toy),
                      datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d"), machine())


def made_by(how, what):
    """The paragraph under a heading: "`tools/measure` at commit ..., on
    ...: what."."""
    return textwrap.fill(f"`{how.command}` at {how.commit}, {how.date}, on {how.machine}: {what}",
                         WIDTH, break_long_words=False, break_on_hyphens=False)


def runs(count):
    """"medians of 5 runs"; a single run is its own figure."""
    return "1 run" if count == 1 else f"medians of {count} runs"


def bullets(text):
    """Notes as a list, each "- " item wrapped anew to the document's width
    once its figures are in."""
    items = re.split(r"\n(?=- )", text.strip())
    lines = []
    for item in items:
        words = " ".join(item[2:].split())
        lines += textwrap.wrap(words, WIDTH, initial_indent="- ", subsequent_indent="  ",
                               break_long_words=False, break_on_hyphens=False)
    return lines


def table(header, rows):
    """A Markdown table; each row a list of cells."""
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return lines


def render(section):
    body = "\n".join([section.heading, ""] + section.lines).rstrip("\n")
    return (f"<!-- tools/measure: {section.key} -->\n{body}\n"
            f"<!-- tools/measure: {section.key} end -->\n")


def chunks_of(text):
    """The document as (key, text) pieces in their order: each marked
    section under its key, the text between them under None."""
    chunks = []
    at = 0
    start = None
    for match in MARKER.finditer(text):
        if match.group(2) is None:
            start = match
        elif start is not None and start.group(1) == match.group(1):
            end = match.end() + 1 if text[match.end():match.end() + 1] == "\n" else match.end()
            chunks += [(None, text[at:start.start()]), (match.group(1), text[start.start():end])]
            at = end
            start = None
    return chunks + [(None, text[at:])]


def sections_of(text):
    """The rendered sections of a document, by key, in their order."""
    return {key: chunk for key, chunk in chunks_of(text) if key is not None}


def place(chunks, key):
    """Where a section new to the document goes: after the last one before
    it in ORDER, else after the head."""
    rank = ORDER.index(key) if key in ORDER else len(ORDER)
    after = 0
    for i, (other, _) in enumerate(chunks):
        if other is not None and (ORDER.index(other) if other in ORDER else len(ORDER)) <= rank:
            after = i
    return after + 1


def write(path, sections):
    """Puts the sections into the document, in place of their last runs;
    the text outside them stays."""
    try:
        with open(path, encoding="utf-8") as file:
            chunks = chunks_of(file.read())
    except FileNotFoundError:
        chunks = [(None, "")]
    # The head is this module's.
    chunks[0] = (None, HEAD)
    for section in sections:
        keys = [key for key, _ in chunks]
        if section.key in keys:
            chunks[keys.index(section.key)] = (section.key, render(section))
        else:
            at = place(chunks, section.key)
            chunks[at:at] = [(section.key, render(section))]
    # One blank line between pieces, whatever the hand-kept text has at its ends.
    text = "\n".join(chunk.strip("\n") + "\n" for _, chunk in chunks if chunk.strip())
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(path + ".part", path)
