// The shipped shell-profile gate in a real terminal: a login shell reads it, the recorder runs
// in a tmux pane, and the shell prompt must appear after a recorded logon and after the
// pass-names, and never after a lock-out, a fatal report or a hang-up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/tmux_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kShippedCommand =
    "sudo -n -u quillbex /usr/bin/quillbex --drive C=/var/lib/quillbex/drive_c --syslog";
constexpr const char* kPrompt = "gate-open$";
constexpr const char* kFirstPrompt = "First Name ( 15  char. max.)";

std::string ReadSource(const std::string& relative) {
  std::ifstream file(std::string(QUILLBEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Protected(std::initializer_list<std::string> lines) {
  std::string data;
  for (const std::string& line : lines) data += protect::ProtectLine(line) + "\r\n";
  return data;
}

class ProfileGate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // The data directory as the deployment guide lays it out.
    box_.drive().WriteFile("LOGDIR.DAT", "C:\\LOGDATA\r\n");
    box_.drive().WriteFile("LOGDATA/PASS.WRD", Protected({"Topsecret", "Hunterx"}));
  }

  // Starts a login shell whose profile is the shipped gate, running the built recorder on the
  // sandbox's drive in place of the installed one, and waits for the first name prompt.
  void StartLogin() {
    std::string gate = ReadSource("docs/examples/quillbex-gate.sh");
    const std::size_t command = gate.find(kShippedCommand);
    ASSERT_NE(command, std::string::npos) << gate;
    gate.replace(
        command, std::string(kShippedCommand).size(),
        Quote(QUILLBEX_BINARY) + " --drive " + Quote("C=" + box_.drive().path().string()) + " /q");
    box_.WriteHomeFile(".profile", gate + "PS1='" + kPrompt + " '\n");
    // The login shell's exit status is written down when it ends; the pane stays.
    const std::string login =
        box_.Environment() + " sh -l; echo $? > " + Quote(StatusFile()) + "; exec sleep 60";
    ASSERT_EQ(
        RunShell(tmux_.Tmux("new-session -d -x 80 -y 25 -s main " + Quote(login))).exit_status, 0);
    ASSERT_TRUE(Eventually([&] { return tmux_.Capture().find(kFirstPrompt) != std::string::npos; }))
        << tmux_.Capture();
  }

  void TypeName(const std::string& first, const std::string& last) {
    tmux_.SendKeys(first + " Enter");
    ASSERT_TRUE(Eventually([&] { return tmux_.Capture().find("Last Name") != std::string::npos; }));
    tmux_.SendKeys(last + " Enter");
  }

  // Whether the shell answers a command typed at its prompt.
  bool ShellAnswers() {
    if (!Eventually([&] { return tmux_.Capture().find(kPrompt) != std::string::npos; })) {
      return false;
    }
    tmux_.SendKeys("'echo reached-$((6*7))' Enter");
    return Eventually([&] { return tmux_.Capture().find("reached-42") != std::string::npos; });
  }

  std::string StatusFile() const { return (box_.home().path() / "login-status").string(); }
  bool LoginEnded() const { return !box_.home().ReadFile("login-status").empty(); }

  // The recorder: the process of that name below the pane's shell.
  pid_t RecorderPid() const {
    const std::string panes = RunShell(tmux_.Tmux("list-panes -t main -F '#{pane_pid}'")).out;
    std::vector<std::string> pending{panes.substr(0, panes.find('\n'))};
    while (!pending.empty()) {
      const std::string pid = pending.back();
      pending.pop_back();
      std::ifstream comm("/proc/" + pid + "/comm");
      std::string name;
      std::getline(comm, name);
      if (name == "quillbex") return std::stoi(pid);
      std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
      for (std::string child; children >> child;) pending.push_back(child);
    }
    return 0;
  }

  // The login ended without its shell ever answering; its exit status.
  std::string EndedClosed() {
    EXPECT_TRUE(Eventually([&] { return LoginEnded(); })) << tmux_.Capture();
    EXPECT_THAT(tmux_.Capture(), Not(HasSubstr("reached-42")));
    EXPECT_THAT(tmux_.Capture(), Not(HasSubstr(kPrompt)));
    return box_.home().ReadFile("login-status");
  }

  Sandbox box_;
  TmuxServer tmux_;
};

TEST_F(ProfileGate, ShellAfterARecordedLogon) {
  StartLogin();
  TypeName("John", "Smith");
  EXPECT_TRUE(ShellAnswers()) << tmux_.Capture();
  EXPECT_THAT(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"), HasSubstr("JOHN SMITH\r\n"));
}

TEST_F(ProfileGate, ShellAfterThePassNames) {
  StartLogin();
  TypeName("Topsecret", "Hunterx");
  EXPECT_TRUE(ShellAnswers()) << tmux_.Capture();
  EXPECT_FALSE(box_.drive().Exists("LOGDATA/LOGONS.LOG"));
}

TEST_F(ProfileGate, NoShellAfterALockOutEvenWhenTheRecorderIsEnded) {
  box_.drive().WriteFile("LOGDATA/ACC.ESS", Protected({"Mary Jones"}));
  StartLogin();
  TypeName("John", "Smith");
  ASSERT_TRUE(Eventually([&] { return tmux_.Capture().find("Too bad") != std::string::npos; }));
  // Keys typed at the lock-out reach no shell; the lock-out holds until it is ended from
  // outside, and that closes the login.
  tmux_.SendKeys("C-c C-d C-z 'echo reached-$((6*7))' Enter");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(LoginEnded());
  EXPECT_THAT(tmux_.Capture(), Not(HasSubstr("reached-42")));
  const pid_t program = RecorderPid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTERM), 0);
  EXPECT_EQ(EndedClosed(), "143\n");
}

TEST_F(ProfileGate, NoShellAfterAFatalReport) {
  box_.drive().WriteFile("LOGDATA/LOGONS.LOG/cannot-be-a-file", "");  // the log cannot be opened
  StartLogin();
  TypeName("John", "Smith");
  ASSERT_TRUE(Eventually([&] {
    return tmux_.Capture().find("Hit any key to return to system") != std::string::npos;
  })) << tmux_.Capture();
  // The report takes the first key typed once it waits.
  EXPECT_TRUE(Eventually([&] {
    tmux_.SendKeys("Enter");
    return LoginEnded();
  }));
  EXPECT_EQ(EndedClosed(), "1\n");
}

TEST_F(ProfileGate, NoShellAfterAHangUp) {
  StartLogin();
  const pid_t program = RecorderPid();
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGHUP), 0);
  EXPECT_EQ(EndedClosed(), "129\n");
}

}  // namespace
}  // namespace quillbex::e2e
