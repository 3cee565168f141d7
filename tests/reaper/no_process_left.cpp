// Usage: no_process_left COMMAND [ARG...]
// Runs the command as a child subreaper: every process that the command starts and leaves
// behind comes back to this process as its child when its own parent ends. When the command
// has ended, whatever is still running is named on standard error, ended (TERM, then KILL)
// and makes the exit status 1; otherwise the status is the command's.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The processes whose parent is this one, read from /proc.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold blanks and parentheses, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    std::string parent;
    rest >> state >> parent;
    if (parent == self && state != "Z") children.push_back(std::stoi(name));
  }
  return children;
}

std::string CommandLine(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(file), {});
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

void ReapEnded() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Waits up to `limit` for this process to have no running children, reaping as they end.
bool NoChildrenWithin(std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ReapEnded();
    if (Children().empty()) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: no_process_left COMMAND [ARG...]\n";
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("no_process_left: prctl");
    return 2;
  }
  const pid_t command = fork();
  if (command < 0) {
    std::perror("no_process_left: fork");
    return 2;
  }
  if (command == 0) {
    execvp(argv[1], argv + 1);
    std::perror("no_process_left: exec");
    _exit(127);
  }
  // Every process that comes back here is reaped at once as it ends, as init would, so that a
  // test that waits for a process to be gone sees it gone.
  int wait_status = 0;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == command) {
      wait_status = status;
      break;
    }
    if (ended < 0 && errno != EINTR) return 2;
  }
  const int status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);

  // A process ending as the command ends gets a moment to be gone.
  if (NoChildrenWithin(std::chrono::seconds(2))) return status;
  // The children of an ended process come back here in turn, and are named as they come.
  std::set<pid_t> named;
  for (int round = 0; round < 20 && !Children().empty(); ++round) {
    for (const pid_t pid : Children()) {
      if (named.insert(pid).second) {
        std::cerr << "no_process_left: still running after the tests: " << pid << " "
                  << CommandLine(pid) << "\n";
      }
      kill(pid, round < 5 ? SIGTERM : SIGKILL);
    }
    NoChildrenWithin(std::chrono::milliseconds(200));
  }
  return 1;
}
