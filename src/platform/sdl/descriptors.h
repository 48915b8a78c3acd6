#pragma once
#include <cstddef>

// The process's descriptors: the standard ones opened if closed, standard
// error a pipe of the toy's own, the limit on open files, and whether what
// went to standard output arrived. Only the files of
// src/platform/sdl include this.

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
// no connection (to the X server, the sound server) lands on one of them and
// gets the help or a library's complaint written into it.
void descriptors_open_standard();

// Makes descriptor 2 a non-blocking pipe of the toy's own, which a thread
// empties into the standard error the toy was started with, passing on only
// the toy's own lines (error_lines.h): no write to standard error ever
// waits. The sanitizers' reports go straight to the real standard error. At
// the process's end error_pipe_finish runs by itself.
void error_pipe_start();

// Starts the thread that empties the pipe; what was written before waits in
// the pipe. Not at once: a second thread makes the start of SDL's video
// slower by some 7 ms (glibc's locking, no longer single-threaded), so the
// play run starts it with its other threads once the window is up.
void error_pipe_start_writer();

// Gives the lines still in the pipe a moment (300 ms at most) to reach the
// real standard error; descriptor 2 then leads nowhere.
void error_pipe_finish();

// Whether the process may open enough descriptors for a play run, its soft
// limit raised if that is what it takes; false, with `why` saying so in a
// line for standard error, when even the hard limit is too low.
bool descriptors_enough(char* why, std::size_t why_bytes);

// Whether a write or flush of standard output went through; the first
// failure, with errno as it left it, is kept.
void output_written(bool written);

// The exit status once standard output is flushed: when anything written
// there was lost, standard error says so and the status is not 0.
int output_exit_status(int status);
