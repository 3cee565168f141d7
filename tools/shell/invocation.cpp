#include "shell/invocation.h"

namespace quillbex::shell {

Invocation ParseInvocation(const std::vector<std::string>& arguments) {
  Invocation invocation;
  if (arguments.empty()) throw GateError("called without a program name");
  invocation.login_name = arguments[0].starts_with('-');
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "-l" || word == "--login") {
      invocation.login_option = true;
    } else if (word == "-c") {
      if (i + 1 == arguments.size()) throw GateError("-c takes a command");
      invocation.command = arguments[i + 1];
      invocation.command_words.assign(arguments.begin() + static_cast<long>(i) + 2,
                                      arguments.end());
      return invocation;
    } else {
      throw GateError("takes only -l, --login and -c COMMAND [NAME [ARG...]], not '" + word + "'");
    }
  }
  return invocation;
}

std::vector<std::string> ShellArguments(const std::filesystem::path& shell,
                                        const Invocation& invocation) {
  const std::string name = shell.filename().string();
  std::vector<std::string> arguments{invocation.login_name ? "-" + name : name};
  if (invocation.login_option) arguments.emplace_back("-l");
  if (invocation.command) {
    arguments.emplace_back("-c");
    arguments.push_back(*invocation.command);
    arguments.insert(arguments.end(), invocation.command_words.begin(),
                     invocation.command_words.end());
  }
  return arguments;
}

}  // namespace quillbex::shell
