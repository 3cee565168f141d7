#pragma once

// Running the built program from tests: shell commands with their exit status and output, and
// a sandbox of directories (drive C:, home, data and state) for one run.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace quillbex::e2e {

struct CommandResult {
  int exit_status = -1;  // -1 when the command did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` through /bin/sh, capturing both outputs.
CommandResult RunShell(const std::string& command);

// Starts a server (argv[0] a path or a name on PATH) as a child that the kernel sends SIGTERM
// when the test process ends, also when it is killed before its teardown (a test's timeout),
// so that no server outlives its test. Its output and error streams go to `output`. Gives its
// pid, or -1 when it cannot be started.
pid_t StartTiedToTest(const std::vector<std::string>& argv, const std::string& output);

// `text` in single quotes for the shell.
std::string Quote(const std::string& text);

// Directories for one run of the program: drive C: with the program file, a home, data and
// state directory, all removed again at the end.
class Sandbox {
 public:
  Sandbox();
  const testing::TempDir& drive() const { return drive_; }
  const testing::TempDir& home() const { return home_; }
  // "env -i TERM=... HOME=... XDG_DATA_HOME=... XDG_STATE_HOME=... PATH=... LANG=C.UTF-8", with
  // TERM as the shell that runs the command has it, ready to
  // have the program and its arguments appended.
  std::string Environment() const;
  // The program with the environment, --drive C=drive and `arguments` (already quoted).
  std::string Command(const std::string& arguments) const;
  // Writes `text` into a file of the home directory and gives its path.
  std::string WriteHomeFile(const std::string& name, const std::string& text) const;

 private:
  testing::TempDir drive_;
  testing::TempDir home_;
};

}  // namespace quillbex::e2e
