// The built program with --syslog: it reports to a log socket of the test's own, as it would
// to the host's /dev/log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/log_listener.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class SystemLogRun : public ::testing::Test {
 protected:
  // The program has ended by the time this returns, so what it sent is already queued and the
  // tests can call Received() without polling.
  CommandResult Run(const std::string& keys, const std::string& more = "") {
    const std::string script = box_.WriteHomeFile("keys.txt", keys);
    return RunShell(box_.Command("--clock '2026-12-22 09:05:33' --keys " + Quote(script) +
                                 " --syslog-socket " + Quote(listener_.path()) + " " + more +
                                 " /q"));
  }
  void WriteDataFile(const std::string& name, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) data += protect::ProtectLine(line) + "\r\n";
    box_.drive().WriteFile("LOGDATA/" + name, data);
  }

  // GoogleTest builds a new fixture for each test, so no files or messages carry over from one
  // test to the next.
  Sandbox box_;
  LogListener listener_;
};

// "<PRI>Mmm dd hh:mm:ss quillbex[PID]: " as syslog(3) sends it: authpriv is facility 10.
std::string Header(int severity) {
  // The priority is facility times 8 plus severity: 80 + 6 gives <86> for a recorded logon. The
  // time is matched by its shape only, with a space allowed for the first digit of the day.
  return "<" + std::to_string(10 * 8 + severity) +
         ">[A-Z][a-z][a-z] [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] quillbex\\[[0-9]+\\]: ";
}

TEST_F(SystemLogRun, RecordedLogonWithTheRecordedNameDateAndTime) {
  const CommandResult result = Run("John<Enter>Smith<Enter>");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // ElementsAre with one matcher also fails on a second message, and MatchesRegex must match the
  // message from end to end.
  EXPECT_THAT(
      listener_.Received(),
      ElementsAre(MatchesRegex(Header(6) + "logon recorded: JOHN SMITH on Tue, Dec 22, 2026 at "
                                           "9:05 AM")));
}

TEST_F(SystemLogRun, LockOutWithTheNameRefused) {
  // The list has to be in place before the run; it holds only another name, so John Smith is
  // refused.
  WriteDataFile("ACC.ESS", {"Mary Jones"});
  const CommandResult result = Run("John<Enter>Smith<Enter>");
  EXPECT_EQ(result.exit_status, 3) << result.err;  // the key script ends in the lock-out
  EXPECT_THAT(
      listener_.Received(),
      ElementsAre(MatchesRegex(Header(4) + "lock-out: John Smith is not in the access list")));
}

TEST_F(SystemLogRun, PassNamesWithoutTheNames) {
  WriteDataFile("PASS.WRD", {"Topsecret", "Hunterx"});
  const CommandResult result = Run("Topsecret<Enter>Hunterx<Enter>");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Kept in a variable because reading empties the queue and the messages are checked twice.
  const std::vector<std::string> messages = listener_.Received();
  EXPECT_THAT(messages,
              ElementsAre(MatchesRegex(Header(5) + "pass-names entered: logon not recorded")));
  for (const std::string& message : messages) {
    EXPECT_THAT(message, Not(HasSubstr("Topsecret")));
    EXPECT_THAT(message, Not(HasSubstr("Hunterx")));
  }
}

// Each message names the account and terminal that the gate gave, after the name.
TEST_F(SystemLogRun, MessagesNameTheSessionsAccountAndTerminal) {
  const std::string origin = " --account alice --tty pts/3";
  EXPECT_EQ(Run("John<Enter>Smith<Enter>", origin).exit_status, 0);
  WriteDataFile("PASS.WRD", {"Topsecret", "Hunterx"});
  EXPECT_EQ(Run("Topsecret<Enter>Hunterx<Enter>", origin).exit_status, 0);
  WriteDataFile("ACC.ESS", {"Mary Jones"});
  EXPECT_EQ(Run("John<Enter>Smith<Enter>", origin).exit_status, 3);
  EXPECT_EQ(Run("John<Enter>Hunterx<Enter>", origin).exit_status, 3);
  EXPECT_THAT(
      listener_.Received(),
      ElementsAre(MatchesRegex(Header(6) + "logon recorded: JOHN SMITH for account alice on "
                                           "pts/3 on Tue, Dec 22, 2026 at 9:05 AM"),
                  MatchesRegex(Header(5) + "pass-names entered: logon not recorded for account "
                                           "alice on pts/3"),
                  MatchesRegex(Header(4) + "lock-out: John Smith for account alice on pts/3 is "
                                           "not in the access list"),
                  MatchesRegex(Header(4) + "lock-out: a name not in the access list for account "
                                           "alice on pts/3")));
}

// A name that comes near the pass-names (a word of it is one, in any case or order) is kept
// out of the lock-out's report: the log is forwarded off the machine.
TEST_F(SystemLogRun, LockOutNearThePassNamesLeavesTheNameOut) {
  WriteDataFile("ACC.ESS", {"Mary Jones"});
  WriteDataFile("PASS.WRD", {"Alpha", "Omega"});
  for (const char* keys : {"alpha<Enter>omega<Enter>", "Omega<Enter>Alpha<Enter>",
                           "ALPHA<Enter>Smith<Enter>", "John<Enter>oMeGa<Enter>"}) {
    SCOPED_TRACE(keys);
    const CommandResult result = Run(keys);
    EXPECT_EQ(result.exit_status, 3) << result.err;
    const std::vector<std::string> messages = listener_.Received();
    EXPECT_THAT(messages,
                ElementsAre(MatchesRegex(Header(4) + "lock-out: a name not in the access list")));
    for (const std::string& message : messages) {
      EXPECT_THAT(message, Not(MatchesRegex(".*[Aa][Ll][Pp][Hh][Aa].*")));
      EXPECT_THAT(message, Not(MatchesRegex(".*[Oo][Mm][Ee][Gg][Aa].*")));
    }
  }
}

// Sockets of a log that takes nothing more: a datagram reader that has stopped reading, its
// queue full, and a stream listener that accepts no one, its backlog full. The logon is not
// held up (a hung run would be ended by `timeout` with its status 124) and the messages are
// counted as lost.
class StalledLog {
 public:
  explicit StalledLog(int type) {
    std::string directory = "/tmp/quillbex-stalled-XXXXXX";
    EXPECT_NE(::mkdtemp(directory.data()), nullptr);
    directory_ = directory;
    path_ = directory_ + "/log";
    listener_ = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    const auto* where = reinterpret_cast<const sockaddr*>(&address);
    EXPECT_EQ(::bind(listener_, where, sizeof address), 0);
    if (type == SOCK_STREAM) {
      EXPECT_EQ(::listen(listener_, 0), 0);
    }
    // Fill the queue (or the backlog) until it takes no more.
    for (int i = 0; i < 100000; ++i) {
      const int client = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      clients_.push_back(client);
      if (::connect(client, where, sizeof address) != 0) break;
      if (type == SOCK_DGRAM) {
        while (::send(client, "x", 1, MSG_DONTWAIT) == 1) {
        }
        break;
      }
    }
  }
  ~StalledLog() {
    for (const int client : clients_) ::close(client);
    ::close(listener_);
    ::unlink(path_.c_str());
    ::rmdir(directory_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
  int listener_ = -1;
  std::vector<int> clients_;
};

TEST(StalledSystemLog, NeitherAFullQueueNorAFullBacklogHoldsTheLogonUp) {
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    SCOPED_TRACE(type == SOCK_DGRAM ? "datagram" : "stream");
    Sandbox box;
    StalledLog log(type);
    const std::string script = box.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
    const CommandResult result = RunShell(
        "timeout 20 " + box.Command("--clock '2026-12-22 09:05:33' --keys " + Quote(script) +
                                    " --syslog-socket " + Quote(log.path()) + " /q"));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("1 message(s) could not be sent to the system log"));
    EXPECT_TRUE(box.drive().Exists("LOGDATA/LOGONS.LOG"));
  }
}

TEST_F(SystemLogRun, UnreachableLogIsSaidAtTheEndAndTheLogonStillRecorded) {
  // Run() would pass the listener's own path, so the command is built here with a socket path that
  // does not exist.
  const std::string script = box_.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
  const CommandResult result =
      RunShell(box_.Command("--clock '2026-12-22 09:05:33' --keys " + Quote(script) +
                            " --syslog-socket /nonexistent/log /q"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_THAT(result.err, HasSubstr("1 message(s) could not be sent to the system log"));
  EXPECT_TRUE(box_.drive().Exists("LOGDATA/LOGONS.LOG"));
}

}  // namespace
}  // namespace quillbex::e2e
