// The login-shell gate, built with its configuration beside it, in front of a stand-in
// recorder that writes down how it was called and ends with the status the test gives it:
// what the gate hands the recorder, when the real shell follows and how it is called, and
// that a session without a terminal or under an unsafe configuration runs nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/log_listener.h"
#include "e2e/tmux_support.h"
#include "support/test_machine.h"

namespace quillbex::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class LoginShellGate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the gate's configuration must belong to root";
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    std::filesystem::copy_file(QUILLBEX_GATE_BINARY, Path("quillbex-shell"));
    // The stand-in recorder also sends the signal keys' signals to the gate, which must
    // outlast them.
    dir_.WriteFile("recorder", "#!/bin/sh\necho \"$@\" > " + Quote(Path("recorder-args")) +
                                   "\nkill -INT $PPID; kill -QUIT $PPID; kill -TSTP $PPID\n"
                                   "exit $(cat " +
                                   Quote(Path("recorder-status")) + ")\n");
    std::filesystem::permissions(Path("recorder"), std::filesystem::perms(0755));
    dir_.WriteFile("recorder-status", "0\n");
    WriteConfig("");
  }

  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  void WriteConfig(const std::string& more) const {
    dir_.WriteFile("gate.conf", "# the gate under test\nshell = /bin/sh\nrecorder = " +
                                    Path("recorder") + " --syslog\n" + more);
    ::chmod(Path("gate.conf").c_str(), 0644);
  }

  // The gate with -c COMMAND and no terminal, as sshd runs `ssh host COMMAND`.
  CommandResult RunWithoutTerminal(const std::string& command) const {
    return RunShell(Quote(Path("quillbex-shell")) + " -c " + Quote(command));
  }

  // The gate in a tmux pane, called as `call` (a bash command line whose $GATE is the gate);
  // its exit status lands in the file "status".
  void StartInTerminal(const TmuxServer& tmux, const std::string& call) {
    const std::string line = "GATE=" + Quote(Path("quillbex-shell")) + "; " + call +
                             "; echo $? > " + Quote(Path("status")) + "; exec sleep 60";
    ASSERT_EQ(
        RunShell(tmux.Tmux("new-session -d -x 80 -y 25 -s main " + Quote("bash -c " + Quote(line))))
            .exit_status,
        0);
    // Whole once it ends in a newline: the shell makes the file before it writes the status.
    ASSERT_TRUE(Eventually([&] {
      return dir_.Exists("status") && dir_.ReadFile("status").ends_with('\n');
    })) << tmux.Capture();
  }

  testing::TempDir dir_;
  TmuxServer tmux_;
};

TEST_F(LoginShellGate, WithATerminalTheRecorderRunsThenTheRealShellAsTheGateWasCalled) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const std::string command = "echo \"$0 $1 $SHELL\" > " + Quote(Path("shell")) +
                              "; tr '\\0' '\\n' < /proc/$$/cmdline | head -1 >> " +
                              Quote(Path("shell")) + "; grep SigIgn /proc/$$/status > " +
                              Quote(Path("ignored"));
  StartInTerminal(tmux_, "(exec -a -quillbex-shell \"$GATE\" -c " + Quote(command) + " name arg)");
  EXPECT_EQ(dir_.ReadFile("status"), "0\n");
  EXPECT_THAT(dir_.ReadFile("recorder-args"),
              MatchesRegex("--syslog --account root --tty pts/[0-9]+\n"));
  // The command's name and argument, SHELL the real shell, and a login shell by name.
  EXPECT_EQ(dir_.ReadFile("shell"), "name arg /bin/sh\n-sh\n");
  // The real shell has the signal keys back.
  const std::string ignored = dir_.ReadFile("ignored");
  ASSERT_THAT(ignored, MatchesRegex("SigIgn:\t[0-9a-f]+\n"));
  const unsigned long mask = std::stoul(ignored.substr(8), nullptr, 16);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGTSTP}) {
    EXPECT_EQ(mask & (1UL << (signal_number - 1)), 0UL) << signal_number;
  }
}

TEST_F(LoginShellGate, AnyOtherEndOfTheRecorderKeepsTheShellShut) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (const char* status : {"1", "2", "143"}) {
    dir_.WriteFile("recorder-status", std::string(status) + "\n");
    std::filesystem::remove(Path("status"));
    const TmuxServer tmux;  // a server of its own for each login
    StartInTerminal(tmux, "\"$GATE\" -c " + Quote("touch " + Quote(Path("marker"))));
    EXPECT_EQ(dir_.ReadFile("status"), std::string(status) + "\n");
    EXPECT_FALSE(dir_.Exists("marker")) << status;
  }
}

TEST_F(LoginShellGate, WithoutATerminalNothingRunsUnlessTheAccountIsLetThrough) {
  LogListener log(Path("log"));
  const std::string touch = "touch " + Quote(Path("marker"));
  const CommandResult refused = RunWithoutTerminal(touch);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_THAT(refused.err, MatchesRegex("quillbex-shell: account root: refused without a "
                                        "terminal[^\n]*; nothing is run\n"));
  EXPECT_FALSE(dir_.Exists("marker"));
  EXPECT_FALSE(dir_.Exists("recorder-args"));

  WriteConfig("without-terminal = backup root\n");
  const CommandResult let_through = RunWithoutTerminal(touch);
  EXPECT_EQ(let_through.exit_status, 0) << let_through.err;
  EXPECT_TRUE(dir_.Exists("marker"));
  EXPECT_FALSE(dir_.Exists("recorder-args"));
  EXPECT_THAT(log.Received(),
              ElementsAre(HasSubstr("quillbex-shell refused account root without a terminal"),
                          HasSubstr("quillbex-shell let account root through without a "
                                    "terminal")));
}

// Every fault of the configuration refuses the session, even for an account that a sound
// configuration lets through.
TEST_F(LoginShellGate, AnUnsafeOrBrokenConfigurationRunsNothing) {
  const std::string touch = "touch " + Quote(Path("marker"));
  const std::string let_through = "without-terminal = root\n";
  const struct {
    const char* what;
    std::function<void()> spoil;
    const char* error;
  } cases[] = {
      {"group-writable", [&] { ::chmod(Path("gate.conf").c_str(), 0664); },
       "writable by group or others"},
      {"other-writable", [&] { ::chmod(Path("gate.conf").c_str(), 0646); },
       "writable by group or others"},
      {"not root's", [&] { ASSERT_EQ(::chown(Path("gate.conf").c_str(), 65534, 0), 0); },
       "not owned by root"},
      {"missing", [&] { std::filesystem::remove(Path("gate.conf")); }, "No such file"},
      {"a shell that cannot run",
       [&] {
         WriteConfig(let_through);
         dir_.WriteFile("gate.conf",
                        "shell = /nonexistent/sh\nrecorder = /bin/true\n" + let_through);
       },
       "the shell /nonexistent/sh cannot run"},
      {"the gate as the shell",
       [&] {
         dir_.WriteFile("gate.conf", "shell = " + Path("quillbex-shell") +
                                         "\nrecorder = /bin/true\n" + let_through);
       },
       "is this gate itself"},
      {"a key it does not know", [&] { WriteConfig(let_through + "umask = 022\n"); },
       "unknown key 'umask'"},
  };
  for (const auto& c : cases) {
    WriteConfig(let_through);
    c.spoil();
    const CommandResult result = RunWithoutTerminal(touch);
    EXPECT_EQ(result.exit_status, 1) << c.what;
    EXPECT_THAT(result.err, MatchesRegex("quillbex-shell: [^\n]*; nothing is run\n")) << c.what;
    EXPECT_THAT(result.err, HasSubstr(c.error)) << c.what;
    EXPECT_FALSE(dir_.Exists("marker")) << c.what;
  }
}

}  // namespace
}  // namespace quillbex::e2e
