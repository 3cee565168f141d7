/*
 * Puts the terminal back when the process dies without its ordinary clean-up. Arming copies the
 * modes and bytes into file-level variables and, the first time, hooks the crash signals,
 * terminate and exit. These hooks all go through RestoreTerminalNow, which acts once per arming.
 */
#include "host/terminal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace quillbex::host {
namespace {

volatile sig_atomic_t armed = 0;
int guarded_fd = -1;
termios saved_modes{};
char restore_buffer[256];
size_t restore_length = 0;
bool handlers_installed = false;
std::terminate_handler previous_terminate = nullptr;

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnCrash(int signal_number) {
  RestoreTerminalNow();
  // With the default action back, the raised signal ends the process, so its parent sees the real
  // cause of death.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void OnTerminate() {
  RestoreTerminalNow();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void OnExit() { RestoreTerminalNow(); }

}  // namespace

void ArmTerminalGuard(int fd, const termios& modes_at_start, const std::string& restore_bytes) {
  guarded_fd = fd;
  saved_modes = modes_at_start;
  restore_length = std::min(restore_bytes.size(), sizeof restore_buffer);
  std::memcpy(restore_buffer, restore_bytes.data(), restore_length);
  if (!handlers_installed) {
    handlers_installed = true;
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal_number : kCrashSignals) sigaction(signal_number, &action, nullptr);
    previous_terminate = std::set_terminate(OnTerminate);
    std::atexit(OnExit);
  }
  // Set last, so that a crash during the first arming finds the guard off rather than half-filled
  // data.
  armed = 1;
}

void DisarmTerminalGuard() { armed = 0; }

void RestoreTerminalNow() {
  if (armed == 0) return;
  // Cleared first: when OnTerminate goes on to abort, the SIGABRT handler finds nothing left to
  // do.
  armed = 0;
  size_t done = 0;
  while (done < restore_length) {
    const ssize_t n = write(guarded_fd, restore_buffer + done, restore_length - done);
    // A failed write gives up on the bytes, yet the modes are still put back.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(guarded_fd, TCSAFLUSH, &saved_modes);
}

}  // namespace quillbex::host
