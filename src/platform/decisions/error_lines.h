#pragma once
#include <cstddef>

// Which lines written to standard error reach the person who started the
// toy. The libraries beneath it (SDL, Xlib, Mesa, libpulse, libwayland,
// libdbus) write lines of their own there, which mean nothing to a parent;
// only the toy's own lines, each beginning "vorta: ", are passed on.
//
// Bytes come in as they were read from a pipe, in pieces of any size, the
// writes of several threads one after another. A library may write a line in
// several pieces, and the toy's whole line may come between two of them: a
// toy's line is taken from its "vorta: " to the end of the line it landed in.
//
// Pure: the caller reads and writes; nothing here knows a descriptor.

inline constexpr const char* TOY_LINE_START = "vorta: ";

// A longer line is cut there; the toy's own are far shorter.
inline constexpr std::size_t LONGEST_ERROR_LINE_BYTES = 1024;

struct ErrorLines {
    char held[LONGEST_ERROR_LINE_BYTES];  // the line so far, without its end
    std::size_t held_bytes;
};

// Room enough in `passed` for whatever one call can pass on.
constexpr std::size_t error_lines_room(std::size_t count) {
    return count + LONGEST_ERROR_LINE_BYTES + 1;
}

void error_lines_reset(ErrorLines& lines);

// Takes `count` bytes read from standard error's pipe; writes the toy's
// lines completed by them into `passed`, which has error_lines_room(count)
// bytes, and returns how many bytes it wrote.
std::size_t error_lines_take(ErrorLines& lines, const char* bytes, std::size_t count, char* passed);

// At the end, when no more bytes come: the toy's line still unfinished, if
// any, with its end; returns how many bytes it wrote into `passed`, which
// has error_lines_room(0) bytes.
std::size_t error_lines_finish(ErrorLines& lines, char* passed);
