#pragma once

// The gate's configuration, /etc/quillbex/gate.conf: which real shell follows a recorded logon,
// the recorder's command line, and the accounts let through without a terminal. It is root's
// alone: a file that anyone else owns or may change is refused, since whoever could change it
// could name any program as the shell.
//
//   shell = /bin/bash
//   recorder = /usr/bin/sudo -n -u quillbex /usr/bin/quillbex --drive C=... --syslog
//   without-terminal = backup
//
// One `key = value` a line; blank lines and lines beginning with # are skipped. Values are
// words separated by blanks, without quoting.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::shell {

// Why the gate runs nothing: one line, said on standard error.
class GateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GateConfig {
  std::filesystem::path shell;
  std::vector<std::string> recorder;          // the program and its arguments
  std::vector<std::string> without_terminal;  // accounts let through without a terminal

  bool LetsThroughWithoutTerminal(std::string_view account) const;
};

// The configuration in `text`; throws GateError naming the line at fault.
GateConfig ParseGateConfig(std::string_view text);

// Reads and parses the file at `path` after checking that it is a regular file owned by root
// and writable by nobody else; throws GateError.
GateConfig LoadGateConfig(const std::filesystem::path& path);

// Throws GateError unless the shell and the recorder are programs that can run, and the shell
// is not `gate` itself (which would only start the gate again).
void CheckPrograms(const GateConfig& config, const std::filesystem::path& gate);

// Whether `name` is an account name the gate hands on: letters, digits, '.', '_' and '-', not
// beginning with '-'.
bool IsPlainAccountName(std::string_view name);

}  // namespace quillbex::shell
