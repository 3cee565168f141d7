#pragma once

// How the gate was called, as sshd, login, su and sudo call a login shell: as a login shell
// (argv[0] beginning with '-', or -l / --login), with no arguments, or with
// -c COMMAND [NAME [ARG...]]; and the real shell's command line that carries the same form on.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/gate_config.h"

namespace quillbex::shell {

struct Invocation {
  bool login_name = false;                 // argv[0] began with '-'
  bool login_option = false;               // -l or --login
  std::optional<std::string> command;      // -c COMMAND
  std::vector<std::string> command_words;  // NAME and ARGs after the command
};

// `arguments` is argv, argv[0] included; throws GateError for any other form.
Invocation ParseInvocation(const std::vector<std::string>& arguments);

// The real shell's argv: "-bash" for a login by name, -l and -c COMMAND [NAME [ARG...]] as
// they came.
std::vector<std::string> ShellArguments(const std::filesystem::path& shell,
                                        const Invocation& invocation);

}  // namespace quillbex::shell
