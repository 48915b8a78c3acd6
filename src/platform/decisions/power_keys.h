#pragma once

// The machine's own power and sleep keys, which systemd-logind acts on by
// itself (it powers off or suspends) unless a program of the session holds a
// block lock on them. The toy holds one for as long as it runs.
//
// Pure: the lock is asked for and answered in sdl/logind_lock.cpp.

// What the lock holds, for org.freedesktop.login1.Manager.Inhibit. Not the
// lid: closing it is the parent's way to stop everything, and a laptop kept
// awake in a bag overheats. systemd 252 acts on the reboot key too, and
// polkit lets the active session hold all four without a password.
inline constexpr const char* POWER_KEYS_WHAT =
    "handle-power-key:handle-suspend-key:handle-hibernate-key:handle-reboot-key";
inline constexpr const char* POWER_KEYS_WHO = "VORTA";
inline constexpr const char* POWER_KEYS_WHY =
    "A small child is playing at the keyboard: the power and sleep keys do nothing until the "
    "toy ends";
// "block" keeps the keys from logind for as long as the lock is held ("delay"
// would only postpone what they do).
inline constexpr const char* POWER_KEYS_MODE = "block";

// What to say when logind's answer to the lock is the D-Bus error
// `error_name`: nothing where there is no logind to ask (no such name on the
// bus, or it could not be started), one line where logind or the bus refused.
enum class PowerKeysRefusal { NOTHING_TO_SAY, SAY_IT };
PowerKeysRefusal power_keys_refusal(const char* error_name);
