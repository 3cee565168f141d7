// A drive shared with other machines through a file server: smbd serves the drive on loopback
// with DOS attributes kept in user.DOSATTRIB, smbclient sets and shows them, and the program
// and its kernel must agree with the server both ways.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "e2e/e2e_support.h"
#include "pc/kernel/dos_kernel.h"

extern char** environ;

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;

// A loopback TCP port nobody listens on now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// smbd with a configuration of its own: one share over `directory`, a high port on loopback,
// guest access as the account running the test, DOS attributes stored as extended attributes
// and none of them mapped onto permission bits. Stopped when the object goes.
class FileServer {
 public:
  explicit FileServer(const std::filesystem::path& directory) : port_(FreePort()) {
    const std::string state = state_.path().string();
    config_ = (state_.path() / "smb.conf").string();
    std::ofstream(config_) << "[global]\n"
                           << "  smb ports = " << port_ << "\n"
                           << "  interfaces = lo\n  bind interfaces only = yes\n"
                           << "  private dir = " << state << "\n  lock directory = " << state
                           << "\n  state directory = " << state << "\n  cache directory = " << state
                           << "\n  pid directory = " << state << "\n  ncalrpc dir = " << state
                           << "/ncalrpc\n  log file = " << state << "/log\n"
                           << "  server role = standalone server\n  map to guest = Bad User\n"
                           << "  guest account = root\n  load printers = no\n"
                           << "  printcap name = /dev/null\n  disable spoolss = yes\n"
                           << "[drive]\n  path = " << directory.string() << "\n"
                           << "  read only = no\n  guest ok = yes\n  force user = root\n"
                           << "  store dos attributes = yes\n  map archive = no\n"
                           << "  map hidden = no\n  map system = no\n  map readonly = no\n";
    const std::string smbd = RunShell("command -v smbd").out;
    // The server makes a session of its own (it signals its whole group when it stops), and
    // ends with the test however the test ends.
    pid_ = StartTiedToTest({smbd.substr(0, smbd.find('\n')), "--foreground", "-s", config_},
                           state + "/smbd.out");
  }
  ~FileServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits (a few seconds at most) until the share answers.
  bool Ready() const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pid_ > 0 && std::chrono::steady_clock::now() < give_up) {
      if (Client("ls").exit_status == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // What the server said about itself, for a failed start.
  std::string Output() const { return state_.ReadFile("smbd.out"); }

  // smbclient on the share with `commands` (separated by ';').
  CommandResult Client(const std::string& commands) const {
    return RunShell("smbclient -s " + Quote(config_) + " -p " + std::to_string(port_) +
                    " -N //127.0.0.1/drive -c " + Quote(commands));
  }

  // The attribute word the server shows for a file, from smbclient's "attributes: RHS (7)".
  int ShownAttributes(const std::string& dos_path) const {
    const std::string out = Client("allinfo \"" + dos_path + "\"").out;
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(R"(attributes: \S* \(([0-9a-f]+)\))"))) return -1;
    return std::stoi(match[1].str(), nullptr, 16);
  }

 private:
  testing::TempDir state_;
  int port_;
  std::string config_;
  pid_t pid_ = -1;
};

// Why the test cannot run here, or empty when it can.
std::string MissingServer() {
  if (RunShell("{ command -v smbd && command -v smbclient; }").exit_status != 0) {
    return "smbd and smbclient are not installed (Debian packages samba and smbclient)";
  }
  if (geteuid() != 0) return "smbd serves the test share as root only";
  return {};
}

#define SKIP_WITHOUT_FILE_SERVER()                                       \
  do {                                                                   \
    const std::string missing = MissingServer();                         \
    if (!missing.empty()) GTEST_SKIP() << "no file server: " << missing; \
  } while (false)

constexpr const char* kClock = "--clock '2026-12-22 09:05:33'";
constexpr const char* kOneRecord =
    "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM\r\n";

class SharedDrive : public ::testing::Test {
 protected:
  // A headless logon of John Smith on the sandbox's drive; a self-setting clock card keeps the
  // date step quiet.
  CommandResult Logon() {
    const std::string keys = box_.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
    return RunShell(box_.Environment() + " LOGCARD=SC " + Quote(QUILLBEX_BINARY) + " --drive " +
                    Quote("C=" + box_.drive().path().string()) + " " + kClock + " --keys " +
                    Quote(keys) + " --screen " + Quote(ScreenPath()) + " /q");
  }
  std::string ScreenPath() const { return (box_.home().path() / "screen.txt").string(); }

  Sandbox box_;
};

TEST_F(SharedDrive, ALogMadeReadOnlyThroughTheShareEndsTheLogonInTheErrorReport) {
  SKIP_WITHOUT_FILE_SERVER();
  FileServer server(box_.drive().path());
  ASSERT_TRUE(server.Ready()) << "smbd did not answer:\n" << server.Output();
  ASSERT_EQ(Logon().exit_status, 0);
  ASSERT_EQ(server.Client("setmode LOGDATA\\LOGONS.LOG +r").exit_status, 0);
  ASSERT_EQ(server.ShownAttributes("LOGDATA\\LOGONS.LOG"), 0x01);

  const CommandResult second = Logon();
  EXPECT_EQ(second.exit_status, 1) << second.err;
  EXPECT_THAT(box_.home().ReadFile("screen.txt"), HasSubstr("Hit any key to return to system"));
  EXPECT_EQ(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"), kOneRecord);
  EXPECT_EQ(second.err, "");  // the server's value was read, not guessed
}

TEST_F(SharedDrive, AttributesTheProgramSetsAreTheOnesTheServerShows) {
  SKIP_WITHOUT_FILE_SERVER();
  FileServer server(box_.drive().path());
  ASSERT_TRUE(server.Ready()) << "smbd did not answer:\n" << server.Output();
  ASSERT_EQ(Logon().exit_status, 0);
  EXPECT_EQ(server.ShownAttributes("LOGDATA\\LOG.ON"), 0x07);  // read-only, hidden, system
  // No attribute at all: the server shows its "normal" word.
  EXPECT_EQ(server.ShownAttributes("LOGDATA\\LOGONS.LOG"), 0x80);
}

// Every combination of read-only, hidden, system and archive set through the share, as the
// kernel's attribute call and its searches see it, and every combination the kernel sets as
// the server shows it.
TEST(SharedAttributes, EveryCombinationAgreesBothWays) {
  SKIP_WITHOUT_FILE_SERVER();
  testing::TestMachine tm;
  pc::DosKernel& dos = tm.machine().kernel();
  FileServer server(tm.drive_c().path());
  ASSERT_TRUE(server.Ready()) << "smbd did not answer:\n" << server.Output();

  constexpr uint8_t kBits[] = {pc::attr::kReadOnly, pc::attr::kHidden, pc::attr::kSystem,
                               pc::attr::kArchive};
  constexpr char kLetters[] = {'r', 'h', 's', 'a'};
  std::string commands;
  for (uint8_t combination = 0; combination < 16; ++combination) {
    const std::string name = "SET" + std::to_string(combination) + ".TXT";
    tm.drive_c().WriteFile(name, "x");
    std::string letters;
    for (int bit = 0; bit < 4; ++bit) {
      if (combination & (1 << bit)) letters += kLetters[bit];
    }
    commands += "setmode " + name + " -rhsa;";
    if (!letters.empty()) commands += "setmode " + name + " +" + letters + ";";
  }
  ASSERT_EQ(server.Client(commands).exit_status, 0);

  for (uint8_t combination = 0; combination < 16; ++combination) {
    uint8_t expected = 0;
    for (int bit = 0; bit < 4; ++bit) {
      if (combination & (1 << bit)) expected |= kBits[bit];
    }
    const std::string name = "SET" + std::to_string(combination) + ".TXT";
    const auto attributes = dos.GetAttributes(name);
    ASSERT_TRUE(attributes.ok()) << name;
    EXPECT_EQ(*attributes, expected) << name;
    const bool hidden_from_plain_search = (expected & (pc::attr::kHidden | pc::attr::kSystem)) != 0;
    EXPECT_EQ(dos.FindFirst(name, 0).ok(), !hidden_from_plain_search) << name;
    EXPECT_TRUE(dos.FindFirst(name, pc::attr::kHidden | pc::attr::kSystem).ok()) << name;
  }
  EXPECT_TRUE(dos.TakeWarnings().empty());

  tm.drive_c().WriteFile("OURS.TXT", "x");
  constexpr uint8_t kOurs[] = {0x01, 0x02, 0x04, 0x03, 0x05, 0x06, 0x07, 0x20, 0x27};
  for (const uint8_t attributes : kOurs) {
    ASSERT_TRUE(dos.SetAttributes("OURS.TXT", attributes).ok());
    EXPECT_EQ(server.ShownAttributes("OURS.TXT"), attributes) << int{attributes};
  }
}

}  // namespace
}  // namespace quillbex::e2e
