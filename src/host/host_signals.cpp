#include "host/host_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "pc/kernel/host_program_group.h"

namespace quillbex::host {
namespace {

volatile sig_atomic_t pending_signal = 0;
int wake_pipe[2] = {-1, -1};

void NoteTermination(int signal_number) {
  const int saved_errno = errno;
  if (pending_signal == 0) pending_signal = signal_number;
  pc::EndRunningProgramGroup();  // a card program running now goes too, with what it started
  const char byte = 1;
  if (wake_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

// The dispositions a headless run found for HUP and TERM, followed after its own step.
struct sigaction headless_before[2] = {};
constexpr int kHeadlessSignals[2] = {SIGHUP, SIGTERM};

void EndHeadless(int signal_number, siginfo_t* info, void* context) {
  pc::EndRunningProgramGroup();
  const struct sigaction& before = headless_before[signal_number == SIGHUP ? 0 : 1];
  if ((before.sa_flags & SA_SIGINFO) != 0) {
    before.sa_sigaction(signal_number, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal_number);
  } else {
    // Ended as the signal would have ended it (it is delivered once this handler returns).
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
}

}  // namespace

void InstallHeadlessTerminationHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (size_t i = 0; i < 2; ++i) {
    sigaction(kHeadlessSignals[i], nullptr, &headless_before[i]);
    // A signal this process ignores (nohup's HUP) ends neither it nor a card program.
    if ((headless_before[i].sa_flags & SA_SIGINFO) == 0 &&
        headless_before[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_sigaction = EndHeadless;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(kHeadlessSignals[i], &action, nullptr);
  }
}

void InstallTerminationHandlers() {
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot make the signal pipe");
  }
  struct sigaction action {};
  action.sa_handler = NoteTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR
  for (int signal_number : {SIGHUP, SIGTERM}) sigaction(signal_number, &action, nullptr);
  // Only a hang-up or a TERM ends the logon recorder: the keyboard's signals are off in the
  // raw terminal, and an INT or QUIT sent from elsewhere is ignored as well. (Commands the
  // program runs get every signal back at its default.)
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal_number : {SIGINT, SIGQUIT}) sigaction(signal_number, &ignore, nullptr);
}

int PendingTerminationSignal() { return pending_signal; }

int TerminationWakeFd() { return wake_pipe[0]; }

}  // namespace quillbex::host
