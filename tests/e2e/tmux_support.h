#pragma once

// Running programs in a real terminal from tests: a tmux server of the test's own, whose panes
// are typed into with send-keys and read with capture-pane.

#include <sys/types.h>

#include <functional>
#include <string>

#include "support/test_machine.h"

namespace quillbex::e2e {

// A tmux server on a socket of its own, stopped at the end, and with the test process when
// that is killed first.
class TmuxServer {
 public:
  TmuxServer();
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // The tmux command line with these arguments (already quoted for the shell).
  std::string Tmux(const std::string& arguments) const;
  // The text of the pane of session "main".
  std::string Capture() const;
  // A tmux format expanded for that pane, such as "#{pane_dead}".
  std::string Format(const std::string& format) const;
  // Types into the pane: tmux key names and words, as send-keys takes them.
  void SendKeys(const std::string& keys) const;
  // The pid of the pane's first child process (the program its shell started), or 0.
  pid_t ProgramPid() const;

 private:
  testing::TempDir directory_;  // holds the server's socket and its output
  std::string socket_;
  pid_t server_ = -1;
};

// Whether tmux is there to run these tests.
bool TmuxAvailable();

// Polls until `done` holds, for at most ten seconds (programs react in milliseconds; the bound
// only keeps a broken run from hanging the test).
bool Eventually(const std::function<bool()>& done);

// One row of a captured screen (from 1), trailing blanks removed.
std::string Row(const std::string& screen, int row);

}  // namespace quillbex::e2e
