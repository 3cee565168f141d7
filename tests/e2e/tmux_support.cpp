#include "e2e/tmux_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace quillbex::e2e {

// The server runs in the foreground as the test's own child (-D), not as a daemon, so that it
// ends with the test however the test ends; clients find it by its socket.
TmuxServer::TmuxServer() : socket_((directory_.path() / "socket").string()) {
  server_ = StartTiedToTest({"tmux", "-D", "-S", socket_, "-f", "/dev/null"},
                            (directory_.path() / "server.out").string());
  const bool listening = server_ > 0 && Eventually([&] {
                           struct stat status {};
                           return ::stat(socket_.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
                         });
  if (!listening) ADD_FAILURE() << "tmux did not start: " << directory_.ReadFile("server.out");
}

namespace {

// Every process below `pid`, children before their own children.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found;
  std::vector<pid_t> pending{pid};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    for (pid_t child = 0; children >> child;) {
      found.push_back(child);
      pending.push_back(child);
    }
  }
  return found;
}

}  // namespace

TmuxServer::~TmuxServer() {
  // What still runs in the panes is killed outright rather than hung up on by the server's end:
  // a program built with the leak checker that is hung up on checks for leaks as it exits, and
  // the hang-up's SIGCONT to its orphaned group can leave that check spinning for ever.
  if (server_ > 0) {
    for (const pid_t pid : Descendants(server_)) ::kill(pid, SIGKILL);
  }
  RunShell(Tmux("kill-server"));
  if (server_ <= 0) return;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(server_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TmuxServer::Tmux(const std::string& arguments) const {
  return "tmux -S " + Quote(socket_) + " -f /dev/null " + arguments;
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
