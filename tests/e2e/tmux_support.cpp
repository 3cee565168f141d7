/*
 * Each query or keystroke becomes one tmux shell command, run through RunShell on the server's own
 * socket. The constructor only picks the socket name, so a session named main must be started
 * before the pane calls can find it.
 */
#include "e2e/tmux_support.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"

namespace quillbex::e2e {

namespace {
int servers_started = 0;
}  // namespace

// A socket name of its own for each server, so that one still shutting down is never reused.
TmuxServer::TmuxServer()
    : socket_("quillbex-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(++servers_started)) {}

TmuxServer::~TmuxServer() { RunShell(Tmux("kill-server")); }

std::string TmuxServer::Tmux(const std::string& arguments) const {
  // With /dev/null as its configuration, the server ignores the user's tmux settings.
  return "tmux -L " + socket_ + " -f /dev/null " + arguments;
}

std::string TmuxServer::Capture() const { return RunShell(Tmux("capture-pane -p -t main")).out; }

std::string TmuxServer::Format(const std::string& format) const {
  return RunShell(Tmux("display-message -p -t main " + Quote(format))).out;
}

void TmuxServer::SendKeys(const std::string& keys) const {
  RunShell(Tmux("send-keys -t main " + keys));
}

pid_t TmuxServer::ProgramPid() const {
  const std::string shell = RunShell(Tmux("list-panes -t main -F '#{pane_pid}'")).out;
  const std::string shell_pid = shell.substr(0, shell.find('\n'));
  // Children are listed by pid, separated by blanks; a missing or empty list leaves pid at 0.
  std::ifstream children("/proc/" + shell_pid + "/task/" + shell_pid + "/children");
  pid_t pid = 0;
  children >> pid;
  return pid;
}

bool TmuxAvailable() { return RunShell("command -v tmux").exit_status == 0; }

bool Eventually(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    // Tested only after a failed poll, so `done` runs at least once.
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::string Row(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    // For "ab  " this keeps 1 + 1 = 2 characters; on a blank row npos + 1 wraps to 0, giving an
    // empty string.
    if (i == row) return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  return {};
}

}  // namespace quillbex::e2e
