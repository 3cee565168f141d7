// The login-shell gate behind a real OpenSSH server: an sshd of the test's own on a free
// loopback port, with its own configuration, host key and authorized key, and a throwaway
// account whose login shell is the gate in front of the built recorder. Every way in that the
// server offers must pass the recorder, or be refused and run nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/e2e_support.h"
#include "e2e/log_listener.h"
#include "e2e/tmux_support.h"
#include "host/default_drive.h"
#include "protect/protected_line.h"
#include "support/test_machine.h"

namespace quillbex::e2e {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// The account's .profile sets PS1 to this text, so its appearance on a screen means that /bin/sh
// itself has started as the login shell behind the gate.
constexpr const char* kPrompt = "gate-open$";
constexpr const char* kFirstPrompt = "First Name ( 15  char. max.)";

// Each line is protected by itself and the CR LF is added after it in the clear, so two names give
// two hidden lines, each ended by CR LF. An empty list gives an empty file.
std::string Protected(std::initializer_list<std::string> lines) {
  std::string data;
  for (const std::string& line : lines) data += protect::ProtectLine(line) + "\r\n";
  return data;
}

// A loopback port that nothing listens on just now.
int FreePort() {
  // Binding with the port left at 0 makes the kernel choose a free one, and getsockname reads the
  // choice back. The socket is closed before returning so that sshd can bind the port. If either
  // call fails the result is 0, which StartServer asserts against.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Makes a real TCP connection and drops it at once. A refused connection only means "not yet" to
// StartServer, which polls this until sshd is up.
bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The pids of the processes that run as `uid`.
std::vector<pid_t> ProcessesOf(uid_t uid) {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only the all-digit names in /proc are processes; others, such as "self" or "meminfo", would
    // make stoi throw or count something twice.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat status {};
    // A process may end between the listing and this call. stat then fails and the entry is passed
    // over.
    if (::stat(entry.path().c_str(), &status) == 0 && status.st_uid == uid) {
      pids.push_back(std::stoi(name));
    }
  }
  return pids;
}

// An account-changing command, tried again while another one holds the account files' lock.
CommandResult AccountCommand(const std::string& command) {
  // Tries up to 50 times with 100 ms between, so it gives up after about five seconds of waiting.
  // The last result is returned even if it is still a failure, and callers must check its exit
  // status. A failure that has nothing to do with the lock is returned at once.
  CommandResult result;
  for (int attempt = 0; attempt < 50; ++attempt) {
    result = RunShell(command);
    if (result.exit_status != 10 && result.err.find("lock") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return result;
}

// Each test gets its own directory, account and sshd. SetUp builds them in order of need: gate and
// drive files, keys, account, ownership, log socket, server. A test then starts a client in a tmux
// pane with StartAtTheRecorder, answers the prompts with TypeName, and judges by the screen, the
// logs on the drive and the messages at the socket. TearDown also runs after a skip or a
// half-finished SetUp, so it checks what was really made.
class SshGate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway account";
    if (!std::filesystem::exists("/usr/sbin/sshd") ||
        RunShell("(command -v ssh && command -v sftp && command -v scp)").exit_status != 0) {
      GTEST_SKIP() << "openssh-server is not installed (scripts/setup.sh installs it)";
    }
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // The throwaway account, not only root, has to pass through this directory to reach its shell,
    // home and drive.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    static int accounts = 0;
    // The pid keeps test programs running at the same time apart, and the counter keeps the tests
    // of one program apart: the second account made by process 4321 is "qbxssh4321x2".
    account_ = "qbxssh" + std::to_string(::getpid()) + "x" + std::to_string(++accounts);

    std::filesystem::copy_file(QUILLBEX_GATE_BINARY, Path("quillbex-shell"));
    dir_.WriteFile("gate.conf", "shell = /bin/sh\nrecorder = " + std::string(QUILLBEX_BINARY) +
                                    " --drive C=" + Path("drive") + " --syslog-socket " +
                                    Path("log") + "\n");
    ::chmod(Path("gate.conf").c_str(), 0644);
    const std::vector<uint8_t> image = host::ProgramFileImage();
    dir_.WriteFile("drive/QUILLBEX.EXE", std::string(image.begin(), image.end()));
    dir_.WriteFile("drive/LOGDIR.DAT", "C:\\LOGDATA\r\n");
    dir_.WriteFile("drive/LOGDATA/PASS.WRD", Protected({"Topsecret", "Hunterx"}));
    dir_.WriteFile("home/.profile", std::string("PS1='") + kPrompt + " '\n");
    // The empty passphrases matter: sshd and a client in batch mode have nobody to ask for one.
    ASSERT_EQ(RunShell("ssh-keygen -q -t ed25519 -N '' -f " + Quote(Path("host_key")) +
                       " && ssh-keygen -q -t ed25519 -N '' -f " + Quote(Path("client_key")))
                  .exit_status,
              0);
    dir_.WriteFile("home/.ssh/authorized_keys", dir_.ReadFile("client_key.pub"));

    // The home directory already exists with its .profile and key file, so useradd is told not to
    // create one.
    const CommandResult added =
        AccountCommand("useradd --no-create-home --home-dir " + Quote(Path("home")) + " --shell " +
                       Quote(Path("quillbex-shell")) + " " + account_);
    ASSERT_EQ(added.exit_status, 0) << added.err;
    // Set before the next assertion, so that TearDown removes the account even when a later step
    // of SetUp fails.
    account_made_ = true;
    // "*": no password, but not a locked account, which sshd would refuse a key login.
    ASSERT_EQ(AccountCommand("usermod -p '*' " + account_).exit_status, 0);
    // The files so far were written by root. The recorder runs as the account and has to create
    // and change logs on the drive, so this must come after the last file is written and after the
    // account exists.
    ASSERT_EQ(
        RunShell("chown -R " + account_ + " " + Quote(Path("home")) + " " + Quote(Path("drive")))
            .exit_status,
        0);
    log_.emplace(Path("log"));
    ::chmod(Path("log").c_str(), 0666);  // the recorder sends as the account

    StartServer();
  }

  void TearDown() override {
    RunShell(tmux_.Tmux("kill-server"));  // ends the clients and so their sessions
    // The guard also keeps kill from getting 0 or, after a failed fork, -1, which would signal the
    // test's own process group or nearly every process on the machine.
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    if (!account_made_) return;
    const uid_t uid = static_cast<uid_t>(std::stoul(RunShell("id -u " + account_).out));
    // Sessions first get time to end by themselves, and whatever remains is killed and waited for.
    // Only then is the account removed, so that no process runs on under a uid that a later
    // account could be given.
    Eventually([&] { return ProcessesOf(uid).empty(); });
    for (const pid_t pid : ProcessesOf(uid)) ::kill(pid, SIGKILL);  // the sessions' leftovers
    Eventually([&] { return ProcessesOf(uid).empty(); });
    const CommandResult removed = AccountCommand("userdel -f " + account_);
    EXPECT_EQ(removed.exit_status, 0) << removed.err;
  }

  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  void StartServer() {
    std::filesystem::create_directories("/run/sshd");  // sshd's privilege separation
    port_ = FreePort();
    ASSERT_GT(port_, 0);
    // StrictModes is off so that sshd does not judge the owner and mode of the temporary home and
    // key file. The sftp subsystem is offered on purpose: sshd starts it through the account's
    // login shell, so a refused sftp is the gate's doing and not a missing service.
    dir_.WriteFile("sshd_config", "Port " + std::to_string(port_) +
                                      "\nListenAddress 127.0.0.1\n"
                                      "HostKey " +
                                      Path("host_key") + "\nPidFile " + Path("sshd.pid") +
                                      "\nAuthorizedKeysFile .ssh/authorized_keys\n"
                                      "PubkeyAuthentication yes\nPasswordAuthentication no\n"
                                      "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                      "PermitRootLogin no\nAllowUsers " +
                                      account_ +
                                      "\nSubsystem sftp /usr/lib/openssh/sftp-server\n"
                                      "PrintMotd no\nPrintLastLog no\nLogLevel ERROR\n");
    const std::string config = Path("sshd_config");
    const std::string log = Path("sshd.log");
    // The paths are built before the fork, so the child has only to exec. -D keeps sshd in the
    // foreground, so this pid stays the server's and TearDown can signal and reap it. If the exec
    // fails, the child leaves with 127 and the wait below runs out.
    server_ = ::fork();
    if (server_ == 0) {
      ::execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", config.c_str(), "-E", log.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(Eventually([&] { return Listening(port_); })) << dir_.ReadFile("sshd.log");
  }

  // The ssh client's command line for the account at the test's server.
  std::string Ssh(const std::string& arguments, const std::string& client = "ssh") const {
    // ssh takes the port as -p, while scp and sftp use -P. -F /dev/null and the known_hosts file
    // in the test's directory keep the settings of whoever runs the test out of it, and BatchMode
    // makes a client fail rather than wait for an answer.
    const std::string port_option = client == "ssh" ? " -p " : " -P ";
    return client + " -F /dev/null -i " + Quote(Path("client_key")) +
           " -o IdentitiesOnly=yes -o BatchMode=yes -o StrictHostKeyChecking=no"
           " -o UserKnownHostsFile=" +
           Quote(Path("known_hosts")) + " -o LogLevel=ERROR" + port_option + std::to_string(port_) +
           " " + arguments;
  }
  std::string Host() const { return account_ + "@127.0.0.1"; }

  // Runs `command` in a tmux pane and waits for the recorder's first name prompt; the command's
  // exit status lands in the file "status".
  void StartAtTheRecorder(const std::string& command) {
    // "status" appears only once the command has ended, so tests also use its existence to tell
    // whether the connection is still open. The sleep keeps the pane alive afterwards so that its
    // last screen can still be captured.
    const std::string line = command + "; echo $? > " + Quote(Path("status")) + "; exec sleep 60";
    ASSERT_EQ(RunShell(tmux_.Tmux("new-session -d -x 80 -y 25 -s main " + Quote(line))).exit_status,
              0);
    ASSERT_TRUE(Eventually([&] { return Screen().find("The Quillbex") != std::string::npos; }))
        << Screen() << dir_.ReadFile("sshd.log");
    tmux_.SendKeys("Enter");  // past the title window
    ASSERT_TRUE(Eventually([&] { return Screen().find(kFirstPrompt) != std::string::npos; }))
        << Screen();
  }

  void TypeName(const std::string& first, const std::string& last) {
    tmux_.SendKeys(first + " Enter");
    // Waits for the second prompt so that the last name is not typed into the first field.
    ASSERT_TRUE(Eventually([&] { return Screen().find("Last Name") != std::string::npos; }));
    tmux_.SendKeys(last + " Enter");
  }

  std::string Screen() const { return tmux_.Capture(); }

  // Whether the shell answers a command typed at its prompt.
  bool ShellAnswers() {
    if (!Eventually([&] { return Screen().find(kPrompt) != std::string::npos; })) return false;
    // The typed text shows "$((6*7))" on the screen, and only a shell that evaluates it prints
    // "reached-42". The echo of the keys alone therefore cannot satisfy the wait.
    tmux_.SendKeys("'echo reached-$((6*7))' Enter");
    return Eventually([&] { return Screen().find("reached-42") != std::string::npos; });
  }

  std::string Marker() const { return Path("marker"); }

  // Declared first and so destroyed last: the listener's socket and the clients' files lie in this
  // directory.
  testing::TempDir dir_;
  TmuxServer tmux_;
  std::string account_;
  bool account_made_ = false;
  // Made in SetUp rather than with the fixture, so a skipped test opens no socket.
  std::optional<LogListener> log_;
  pid_t server_ = 0;
  int port_ = 0;
};

TEST_F(SshGate, AKeyLoginWithATerminalReachesTheShellAfterARecordedLogon) {
  StartAtTheRecorder(Ssh("-t " + Host()));
  TypeName("John", "Smith");
  EXPECT_TRUE(ShellAnswers()) << Screen();
  EXPECT_THAT(dir_.ReadFile("drive/LOGDATA/LOGONS.LOG"), HasSubstr("JOHN SMITH\r\n"));
  // No clock is given to the recorder here, so the pattern leaves the date and time open. The
  // terminal number is whatever sshd was allotted.
  EXPECT_THAT(log_->Received(), Contains(MatchesRegex(".*logon recorded: JOHN SMITH for account " +
                                                      account_ + " on pts/[0-9]+ on .*")));
}

TEST_F(SshGate, ThePassNamesReachTheShellWithoutARecord) {
  StartAtTheRecorder(Ssh("-t " + Host()));
  TypeName("Topsecret", "Hunterx");
  EXPECT_TRUE(ShellAnswers()) << Screen();
  // SetUp creates no LOGONS.LOG, so the file's mere existence would mean that a logon had been
  // recorded.
  EXPECT_FALSE(dir_.Exists("drive/LOGDATA/LOGONS.LOG"));
}

TEST_F(SshGate, ALockOutKeepsTheConnectionShutUntilItIsEnded) {
  // With only Mary Jones in the list, John Smith is locked out. The file is written after SetUp's
  // chown and would otherwise belong to root.
  dir_.WriteFile("drive/LOGDATA/ACC.ESS", Protected({"Mary Jones"}));
  // The account's own, as the recorder hides it again after reading it.
  ASSERT_EQ(RunShell("chown " + account_ + " " + Quote(Path("drive/LOGDATA/ACC.ESS"))).exit_status,
            0);
  StartAtTheRecorder(Ssh("-t " + Host()));
  TypeName("John", "Smith");
  ASSERT_TRUE(Eventually([&] { return Screen().find("Too bad") != std::string::npos; }))
      << Screen();
  // Tries interrupt, suspend, quit and end of input, then a command, in case one of them gets past
  // the lock-out to a shell.
  tmux_.SendKeys("C-c C-z 'C-\\' C-d 'echo reached-$((6*7))' Enter");
  // That nothing happens cannot be polled for, so the keys get a fixed second to take effect
  // before the check.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(dir_.Exists("status")) << "the connection ended by itself";
  // The person ends the connection (the client's escape: Enter ~ .).
  tmux_.SendKeys("Enter '~.'");
  EXPECT_TRUE(Eventually([&] { return dir_.Exists("status"); })) << Screen();
  EXPECT_THAT(Screen(), Not(HasSubstr("reached-42")));
  EXPECT_THAT(Screen(), Not(HasSubstr(kPrompt)));
}

TEST_F(SshGate, WithATerminalACommandRunsAfterTheRecorder) {
  // The single quotes keep the local shell from doing the sum, so "reached-42" can come only from
  // the far side.
  StartAtTheRecorder(Ssh("-t " + Host() + " 'echo reached-$((6*7))'"));
  EXPECT_THAT(Screen(), Not(HasSubstr("reached-42")));
  TypeName("John", "Smith");
  EXPECT_TRUE(Eventually([&] { return Screen().find("reached-42") != std::string::npos; }))
      << Screen();
  // The command's own exit status must come back through the gate and ssh. The content is polled
  // because the shell creates the file just before it writes to it.
  EXPECT_TRUE(Eventually([&] { return dir_.ReadFile("status") == "0\n"; }));
}

TEST_F(SshGate, WithoutATerminalNothingRunsAndNothingIsCopied) {
  // Given a command and no -t, ssh asks for no terminal, so harmless commands must be refused as
  // well as one that writes.
  for (const std::string& command :
       {std::string("id"), std::string("true"), "touch " + Quote(Marker())}) {
    const CommandResult result = RunShell(Ssh(Host() + " " + Quote(command)));
    EXPECT_EQ(result.exit_status, 1) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_THAT(result.err,
                HasSubstr("quillbex-shell: account " + account_ + ": refused without a terminal"))
        << command;
  }
  EXPECT_EQ(RunShell(Ssh("-T " + Host())).exit_status, 1);  // an interactive shell, no terminal
  EXPECT_FALSE(std::filesystem::exists(Marker()));

  dir_.WriteFile("sent", "data\n");
  // The target is in the account's own home, where file permissions would allow the copy.
  const std::string target = Host() + ":" + Path("home/copied");
  EXPECT_NE(RunShell(Ssh(Quote(Path("sent")) + " " + target, "scp")).exit_status, 0);
  // -O makes scp use its older protocol, which runs a remote scp command, while current clients
  // otherwise go through sftp. Both ways are tried.
  EXPECT_NE(RunShell(Ssh("-O " + Quote(Path("sent")) + " " + target, "scp")).exit_status, 0);
  dir_.WriteFile("batch", "put " + Path("sent") + " " + Path("home/copied") + "\n");
  EXPECT_NE(RunShell(Ssh("-b " + Quote(Path("batch")) + " " + Host(), "sftp")).exit_status, 0);
  EXPECT_FALSE(dir_.Exists("home/copied"));
  EXPECT_FALSE(dir_.Exists("drive/LOGDATA/LOGONS.LOG"));
}

TEST_F(SshGate, SuToTheAccountPassesTheRecorderAndAScriptedSuIsRefused) {
  const CommandResult scripted =
      RunShell("su - " + account_ + " -c " + Quote("touch " + Quote(Marker())));
  EXPECT_EQ(scripted.exit_status, 1);
  EXPECT_THAT(scripted.err, HasSubstr("refused without a terminal"));
  EXPECT_FALSE(std::filesystem::exists(Marker()));

  // The same su inside a tmux pane has a terminal, so it gets as far as the recorder's prompts.
  StartAtTheRecorder("su - " + account_);
  TypeName("John", "Smith");
  EXPECT_TRUE(ShellAnswers()) << Screen();
  EXPECT_THAT(dir_.ReadFile("drive/LOGDATA/LOGONS.LOG"), HasSubstr("JOHN SMITH\r\n"));
}

TEST_F(SshGate, SudoLoginShellPassesTheRecorder) {
  // sudo -i starts the login shell from the account's entry, which is the gate.
  StartAtTheRecorder("sudo -i -u " + account_);
  TypeName("John", "Smith");
  EXPECT_TRUE(ShellAnswers()) << Screen();
}

TEST_F(SshGate, AnUnsafeConfigurationRunsNothing) {
  ::chmod(Path("gate.conf").c_str(), 0646);
  // -tt forces a terminal although the client itself has none, so the refusal can only be about
  // the file's mode and not about a missing terminal.
  const CommandResult result = RunShell(Ssh("-tt " + Host() + " " + Quote("touch " + Marker())));
  EXPECT_EQ(result.exit_status, 1);
  // With a remote terminal, the far side's error text arrives mixed into standard output, so both
  // streams are searched.
  EXPECT_THAT(result.out + result.err, HasSubstr("gate.conf: writable by group or others"));
  EXPECT_THAT(result.out, Not(HasSubstr("Quillbex")));
  EXPECT_FALSE(std::filesystem::exists(Marker()));
}

}  // namespace
}  // namespace quillbex::e2e
