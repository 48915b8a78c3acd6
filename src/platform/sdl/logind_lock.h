#pragma once

// The lock that keeps the machine's power and sleep keys from systemd-logind
// while the toy runs (what it holds: platform/power_keys.h).

// Asks logind for the lock on a thread of its own and returns at once, so
// the window and its first picture never wait for the system bus. Without a
// system bus or without logind there is nothing to hold and nothing is said;
// when logind refuses, one line on standard error says so. The toy plays on
// in every case.
void logind_lock_start();

// Lets the lock go (it goes by itself, too, when the process ends however it
// ends: the lock is an open file descriptor). A lock granted after this is
// let go at once.
void logind_lock_stop();
