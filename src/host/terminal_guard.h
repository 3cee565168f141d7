#pragma once

// The last resort that gives the terminal back when the program dies in a way that skips the
// ordinary clean-up: a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), std::terminate
// or exit() from deep inside. It puts back the terminal modes found at start and sends the
// strings that leave the program's screen, then lets the death go on.

#include <termios.h>

#include <string>

namespace quillbex::host {

// Arms the guard for the terminal on `fd` with its modes at start and the bytes that undo the
// program's screen set-up (leave the alternate screen, normal cursor, plain attributes).
void ArmTerminalGuard(int fd, const termios& modes_at_start, const std::string& restore_bytes);

// The ordinary clean-up has run: the guard does nothing from now on.
void DisarmTerminalGuard();

// Restores the terminal now if the guard is armed (async-signal-safe), then disarms it.
void RestoreTerminalNow();

}  // namespace quillbex::host
