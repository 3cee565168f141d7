/*
 * Decides whether a login session gets its real shell, and becomes that shell if so. RunGate takes
 * its checks in order: arguments, account name, configuration, programs, then the terminal; a
 * GateError from any of them ends in one refusal. With a terminal, the recorder runs as a child
 * and must end with 0 before ExecShell replaces the process. The order matters: no program is
 * started until the configuration has been loaded and its programs checked.
 */
#include "shell/gate.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "host/system_log.h"
#include "shell/gate_config.h"
#include "shell/invocation.h"

namespace quillbex::shell {
namespace {

constexpr int kSignalKeys[] = {SIGINT, SIGQUIT, SIGTSTP};

int Refuse(const std::string& why) {
  std::cerr << "quillbex-shell: " << why << "; nothing is run\n";
  return 1;
}

// The pointers lead into `words`, which must stay alive and unchanged until execv; the null at the
// end is where execv stops reading.
std::vector<char*> Argv(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

std::optional<std::string> AccountName() {
  errno = 0;
  const passwd* entry = ::getpwuid(::getuid());
  if (entry == nullptr) return std::nullopt;
  // Copied, since getpwuid keeps its entry in storage that a later call may overwrite.
  return std::string(entry->pw_name);
}

// "pts/3" for /dev/pts/3: the terminal as the system log names it.
std::optional<std::string> TerminalName() {
  const char* path = ::ttyname(STDIN_FILENO);
  if (path == nullptr || std::strncmp(path, "/dev/", 5) != 0) return std::nullopt;
  const std::string name = path + 5;
  for (const char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    // Any other character makes the name unusable, and RunGate then refuses the session.
    if (!plain) return std::nullopt;
  }
  return name;
}

// Runs the recorder on the session's terminal and waits for it: its exit status, or 128 + the
// signal that ended it.
int RunRecorder(std::vector<std::string> command) {
  std::vector<char*> argv = Argv(command);
  const pid_t child = ::fork();
  if (child < 0) return Refuse(std::string("cannot start the recorder: ") + std::strerror(errno));
  if (child == 0) {
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. The child leaves by _exit, so exit handlers and buffers
    // copied from the parent are not run or flushed a second time; 127 is not 0, so no shell
    // follows.
    const std::string message = std::string("quillbex-shell: cannot run the recorder ") + argv[0] +
                                ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait while the recorder still runs, so EINTR waits again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Refuse(std::string("lost the recorder: ") + std::strerror(errno));
  }
  // For SIGTERM, 15, this gives 143; a recorder ended by a signal thus cannot pass for one that
  // ended with 0.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Replaces the gate with the real shell; returns only when that fails.
int ExecShell(const GateConfig& config, const Invocation& invocation) {
  std::vector<std::string> arguments = ShellArguments(config.shell, invocation);
  std::vector<char*> argv = Argv(arguments);
  // Programs that start "the user's shell" must start the real one, not the gate again.
  ::setenv("SHELL", config.shell.c_str(), 1);
  // Ignored signals stay ignored across execv, so without this the shell would begin with the
  // signal keys dead.
  for (const int signal_number : kSignalKeys) std::signal(signal_number, SIG_DFL);
  ::execv(config.shell.c_str(), argv.data());
  // execv has returned, so the gate is still running and must ignore the keys again.
  IgnoreSignalKeys();
  return Refuse("cannot run the shell " + config.shell.string() + ": " + std::strerror(errno));
}

}  // namespace

void IgnoreSignalKeys() {
  for (const int signal_number : kSignalKeys) std::signal(signal_number, SIG_IGN);
}

int RunGate(const GateSettings& settings, const std::vector<std::string>& arguments) {
  try {
    const Invocation invocation = ParseInvocation(arguments);
    const std::optional<std::string> account = AccountName();
    if (!account)
      throw GateError("the account of user id " + std::to_string(::getuid()) + " has no name");
    const GateConfig config = LoadGateConfig(settings.config);
    CheckPrograms(config, settings.gate);

    // Both ends must be a terminal: input from one with output to a pipe takes this branch too.
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
      host::SocketSystemLog log(settings.system_log);
      if (IsPlainAccountName(*account) && config.LetsThroughWithoutTerminal(*account)) {
        log.Report(pc::SystemLog::Severity::kNotice,
                   "quillbex-shell let account " + *account + " through without a terminal");
        return ExecShell(config, invocation);
      }
      if (IsPlainAccountName(*account)) {
        log.Report(pc::SystemLog::Severity::kWarning,
                   "quillbex-shell refused account " + *account + " without a terminal");
      }
      return Refuse("account " + *account +
                    ": refused without a terminal (its sessions begin with a recorded logon)");
    }

    if (!IsPlainAccountName(*account)) {
      throw GateError("the account name '" + *account + "' cannot be handed to the recorder");
    }
    const std::optional<std::string> terminal = TerminalName();
    if (!terminal) throw GateError("the terminal has no name under /dev");
    std::vector<std::string> recorder = config.recorder;
    recorder.insert(recorder.end(), {"--account", *account, "--tty", *terminal});
    const int status = RunRecorder(recorder);
    if (status != 0) return status;
    return ExecShell(config, invocation);
  } catch (const GateError& error) {
    return Refuse(error.what());
  }
}

}  // namespace quillbex::shell
