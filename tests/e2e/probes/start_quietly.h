#pragma once
// Starting the toy from a probe that times it.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Starts `command` (its path first, null-terminated) as a child with its
// output thrown away, so that it does not hold the pipe of whoever reads the
// probe's own output; returns the child's pid.
inline pid_t start_quietly(char** command) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execv(command[0], command);
        _exit(127);
    }
    return pid;
}
