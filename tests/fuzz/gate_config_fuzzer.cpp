// The login-shell gate's configuration and its call: the input is parsed as gate.conf, and its
// lines are also taken as the gate's argv. Properties: a configuration is refused only with a
// GateError; one that is taken names an absolute shell in one word, a recorder beginning with
// an absolute path, plain account names, and written out again parses to the same; a call is
// refused only with a GateError, and the real shell is handed its command and words unchanged.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "shell/gate_config.h"
#include "shell/invocation.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

bool IsOneWord(const std::string& word) {
  return !word.empty() && word.find_first_of(" \t\r\n") == std::string::npos;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += " " + word;
  return text;
}

void CheckConfig(const std::string& text) {
  shell::GateConfig config;
  try {
    config = shell::ParseGateConfig(text);
  } catch (const shell::GateError&) {
    return;
  }
  FUZZ_CHECK(IsOneWord(config.shell.string()) && config.shell.string().front() == '/',
             "a shell that is not one absolute path");
  FUZZ_CHECK(!config.recorder.empty() && config.recorder.front().front() == '/',
             "a recorder that does not begin with an absolute path");
  for (const std::string& word : config.recorder) FUZZ_CHECK(IsOneWord(word), "a recorder word");
  for (const std::string& account : config.without_terminal) {
    FUZZ_CHECK(shell::IsPlainAccountName(account), "a let-through that is no account name");
  }
  std::string again =
      "shell = " + config.shell.string() + "\nrecorder =" + Joined(config.recorder) + "\n";
  if (!config.without_terminal.empty()) {
    again += "without-terminal =" + Joined(config.without_terminal) + "\n";
  }
  const shell::GateConfig reparsed = shell::ParseGateConfig(again);
  FUZZ_CHECK(reparsed.shell == config.shell && reparsed.recorder == config.recorder &&
                 reparsed.without_terminal == config.without_terminal,
             "a configuration written out parses to another");
}

void CheckInvocation(const std::string& text) {
  std::vector<std::string> arguments;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  shell::Invocation invocation;
  try {
    invocation = shell::ParseInvocation(arguments);
  } catch (const shell::GateError&) {
    return;
  }
  const std::vector<std::string> shell_arguments = ShellArguments("/bin/sh", invocation);
  FUZZ_CHECK(shell_arguments.front() == (invocation.login_name ? "-sh" : "sh"),
             "the real shell is called by another name");
  if (invocation.command) {
    const std::size_t at = arguments.size() - invocation.command_words.size() - 1;
    FUZZ_CHECK(arguments[at] == *invocation.command && arguments[at - 1] == "-c",
               "the command is not the word after -c");
    const std::vector<std::string> tail(
        shell_arguments.end() - static_cast<long>(invocation.command_words.size() + 2),
        shell_arguments.end());
    const std::vector<std::string> given(arguments.begin() + static_cast<long>(at) - 1,
                                         arguments.end());
    FUZZ_CHECK(tail == given, "-c, the command and its words are not handed on unchanged");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckConfig(text);
  CheckInvocation(text);
  return 0;
}
