/*
 * Builds command lines for the program under test and starts processes for the end-to-end tests.
 * Sandbox turns its temporary directories into a quoted command string, fit for RunShell, which
 * waits and collects the output from files. StartTiedToTest uses no shell: it forks, execs its
 * argument list and returns at once.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "host/default_drive.h"

namespace quillbex::e2e {

// The redirections are added as text and bind to the last command of a list; group "a; b" in
// braces to capture both.
CommandResult RunShell(const std::string& command) {
  testing::TempDir outputs;
  const std::string out = (outputs.path() / "out").string();
  const std::string err = (outputs.path() / "err").string();
  const std::string full = command + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
  const int status = std::system(full.c_str());
  CommandResult result;
  // exit_status stays -1 when no shell could be started or a signal ended it.
  if (status != -1 && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = outputs.ReadFile("out");
  result.err = outputs.ReadFile("err");
  return result;
}

pid_t StartTiedToTest(const std::vector<std::string>& argv, const std::string& output) {
  // Built before fork, since allocating memory in the child is not async-signal-safe. argv needs
  // at least one word.
  std::vector<std::string> words(argv);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  // Taken before fork: if the test ends before the child's prctl, no signal comes, but the changed
  // parent pid makes the child exit.
  const pid_t test = getpid();
  const pid_t child = fork();
  if (child != 0) return child;
  // In the child, only async-signal-safe calls until exec.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) _exit(127);
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Both streams share one file offset, so neither overwrites the other.
  if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
      dup2(out, STDERR_FILENO) < 0) {
    _exit(127);
  }
  execvp(pointers[0], pointers.data());
  _exit(127);
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Sandbox::Sandbox() {
  const std::vector<uint8_t> image = host::ProgramFileImage();
  drive_.WriteFile("QUILLBEX.EXE", std::string(image.begin(), image.end()));
}

std::string Sandbox::Environment() const {
  // The shell that runs the string expands TERM, TMUX and TZ; when unset, the last two add no
  // word.
  const std::string home = home_.path().string();
  // TERM, TMUX and TZ as the caller has them: a run in a terminal needs the first two (tmux
  // sets TMUX in its panes), dates the last.
  return "env -i TERM=\"${TERM:-}\" ${TMUX+TMUX=\"$TMUX\"} ${TZ+TZ=\"$TZ\"} HOME=" + Quote(home) +
         " XDG_DATA_HOME=" + Quote(home + "/data") + " XDG_STATE_HOME=" + Quote(home + "/state") +
         " PATH=/usr/bin:/bin LANG=C.UTF-8";
}

std::string Sandbox::Command(const std::string& arguments) const {
  return Environment() + " " + Quote(QUILLBEX_BINARY) + " --drive " +
         Quote("C=" + drive_.path().string()) + " " + arguments;
}

// The path comes back unquoted; pass it through Quote before using it in Command.
std::string Sandbox::WriteHomeFile(const std::string& name, const std::string& text) const {
  home_.WriteFile(name, text);
  return (home_.path() / name).string();
}

}  // namespace quillbex::e2e
