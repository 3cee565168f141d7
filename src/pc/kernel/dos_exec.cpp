// Load and execute (4B00h) and the built-in command processor.
//
// Programs are host executables reached through DOS paths (so never outside the drives).
// They run directly, without a host shell: argv is the host path and the words of the
// command, the environment is the DOS environment, the working directory is the host
// directory of the DOS current directory, input is empty, and whatever the program writes to
// its output or error stream appears on the emulated screen at the cursor.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/host_program_group.h"

namespace quillbex::pc {
namespace {

constexpr std::string_view kCommandProcessor = "COMMAND.COM";
constexpr const char* kExtensions[] = {".COM", ".EXE", ".BAT"};

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The tail up to its CR.
std::string_view TailText(std::string_view tail) { return tail.substr(0, tail.find('\r')); }

// The last component of a DOS path in 8.3 form, when it is a valid name.
std::optional<std::string> LastName(std::string_view path) {
  const auto parsed = ParseDosPath(path);
  if (!parsed || parsed->components.empty()) return std::nullopt;
  return NormalizeComponent(parsed->components.back());
}

// A program that was asked to end (this process is ending) and goes on is killed after this.
constexpr std::chrono::milliseconds kGraceToEnd{2000};
// How often the program is looked at where the system cannot signal its end (no pidfd).
constexpr int kLookIntervalMilliseconds = 20;
// The longest sleep while a program runs and writes nothing, pidfd or not.
constexpr int kLongestSleepMilliseconds = 500;

// The started program, which leads a process group of its own. It counts as ended when it has
// itself ended, whatever it left running (a daemon, a `sleep &` of a script, holding the output
// pipe open): what is in the pipe then is shown and the run goes on. When this process is to
// end while the program runs (EndRunningProgramGroup), the program and its group are ended;
// so are they when the run is left by an exception, so that nothing is left orphaned.
class Child {
 public:
  Child(pid_t pid, int output)
      : pid_(pid),
        output_(output),
        exit_signal_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    SetRunningProgramGroup(pid_);
  }
  ~Child() {
    if (pid_ > 0) {
      EndGroup();
      Reap();
    }
    close(output_);
    if (exit_signal_ >= 0) close(exit_signal_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Hands what the program writes to `show` as it comes, until the program has ended; then
  // what is left in the pipe. Gives the exit status, or 128 + the signal that ended it.
  template <typename Show>
  int Run(const Show& show) {
    bool output_open = true;
    while (!HasEnded()) {
      if (RunningProgramToEnd()) {
        EndGroup();
        break;
      }
      // Outside the terminal's foreground group, a program that reads the terminal (or sets
      // its modes) is stopped, and would hold the logon up for ever: it is ended.
      if (StoppedForTheTerminal()) kill(-pid_, SIGKILL);
      pollfd fds[2] = {{exit_signal_, POLLIN, 0}, {output_open ? output_ : -1, POLLIN, 0}};
      // Not for ever even with a pidfd: a request to end may come between the look above and
      // the poll, for a program that outlives its TERM.
      const int ready =
          poll(fds, 2, exit_signal_ >= 0 ? kLongestSleepMilliseconds : kLookIntervalMilliseconds);
      if (ready <= 0) continue;  // a signal (looked at above) or the interval
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        // At the end of the pipe every writer has closed it; the program may still run.
        output_open = ReadAvailable(show) != Pipe::kClosed;
      }
    }
    // What was written before the end, but no more than the pipe holds: whatever the program
    // left running may go on writing.
    size_t budget = kMostDrained;
    while (budget > 0 && ReadAvailable(show, &budget) == Pipe::kRead) {
    }
    if (RunningProgramToEnd()) kill(-pid_, SIGKILL);
    return Reap();
  }

 private:
  enum class Pipe { kRead, kEmpty, kClosed };
  static constexpr size_t kMostDrained = 64 * 1024;

  // Whether the program has ended (left a zombie, so that its id, the group's, stays taken).
  bool HasEnded() const {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return errno != EINTR;
    }
    return info.si_pid != 0;
  }

  bool StoppedForTheTerminal() const {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) {
      return false;
    }
    return info.si_pid != 0 && info.si_code == CLD_STOPPED &&
           (info.si_status == SIGTTIN || info.si_status == SIGTTOU);
  }

  // TERM to the group, KILL when the program has not ended within the grace, and KILL to what
  // is left of the group once it has.
  void EndGroup() const {
    kill(-pid_, SIGTERM);
    kill(-pid_, SIGCONT);  // a stopped member takes its TERM only when it goes on
    const auto since = std::chrono::steady_clock::now();
    while (!HasEnded() && std::chrono::steady_clock::now() - since < kGraceToEnd) {
      pollfd fd = {exit_signal_, POLLIN, 0};
      poll(&fd, 1, kLookIntervalMilliseconds);
    }
    kill(-pid_, SIGKILL);
  }

  // One read of what the pipe holds now, without waiting (at most `*budget` bytes, counted
  // down, when given).
  template <typename Show>
  Pipe ReadAvailable(const Show& show, size_t* budget = nullptr) {
    char buffer[4096];
    const size_t most = budget != nullptr ? std::min(sizeof buffer, *budget) : sizeof buffer;
    for (;;) {
      const ssize_t n = read(output_, buffer, most);
      if (n > 0) {
        if (budget != nullptr) *budget -= static_cast<size_t>(n);
        show(std::string_view(buffer, static_cast<size_t>(n)));
        return Pipe::kRead;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Pipe::kEmpty : Pipe::kClosed;
    }
  }

  int Reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    SetRunningProgramGroup(0);
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  pid_t pid_;
  int output_;
  int exit_signal_;  // a pidfd, readable once the program has ended; -1 without one
};

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

DosError SpawnError(int error) {
  switch (error) {
    case ENOEXEC:
      return DosError::kInvalidFormat;
    case ENOENT:
      return DosError::kFileNotFound;
    case ENOMEM:
    case E2BIG:
      return DosError::kInsufficientMemory;
    default:
      return DosError::kAccessDenied;
  }
}

// What the command processor says about a command it found but could not run.
std::string_view CannotRunMessage(DosError error) {
  switch (error) {
    case DosError::kInsufficientMemory:
      return "Program too big to fit in memory\r\n";
    case DosError::kInvalidFormat:
      return "Error in EXE file\r\n";
    case DosError::kFileNotFound:
    case DosError::kPathNotFound:
      return "Bad command or file name\r\n";
    default:
      return "Access denied\r\n";
  }
}

}  // namespace

DosStatus DosKernel::Exec(std::string_view program, std::string_view tail) {
  Impl& k = *impl_;
  k.Enter();
  if (program.empty()) return DosError::kFileNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(program, LastComponent::kExact, false);
    if (found.ok() && found.value().entry) {
      const HostEntry& entry = *found.value().entry;
      if (!S_ISREG(entry.info.st_mode)) return DosError::kAccessDenied;
      return k.RunHostProgram(entry.path, SplitWords(TailText(tail)));
    }
    if (LastName(program) != kCommandProcessor) {
      return found.ok() ? DosError::kFileNotFound : found.error();
    }

    // The built-in command processor: "/C program arguments".
    std::string_view command = TailText(tail);
    while (!command.empty() && (command.front() == ' ' || command.front() == '\t')) {
      command.remove_prefix(1);
    }
    if (command.size() < 2 || command[0] != '/' || (command[1] != 'C' && command[1] != 'c')) {
      return DosError::kInvalidFunction;  // no interactive processor
    }
    const std::vector<std::string> words = SplitWords(command.substr(2));
    if (words.empty()) return DosStatus::Ok();
    const std::string& name = words.front();
    const std::vector<std::string> arguments(words.begin() + 1, words.end());

    std::vector<std::string> tries;
    const auto last = LastName(name);
    if (last && last->find('.') != std::string::npos) {
      tries.push_back(name);
    } else {
      for (const char* extension : kExtensions) tries.push_back(name + extension);
    }
    DosError failure = DosError::kFileNotFound;
    for (const std::string& attempt : tries) {
      auto candidate = k.Locate(attempt, LastComponent::kExact, false);
      if (!candidate.ok() || !candidate.value().entry) continue;
      const HostEntry& entry = *candidate.value().entry;
      if (!S_ISREG(entry.info.st_mode)) continue;
      const DosStatus run = k.RunHostProgram(entry.path, arguments);
      if (run.ok()) return run;
      failure = run.error();
      break;
    }
    // The processor itself started, so the command's failure is not the caller's: like any
    // command processor it reports a command it cannot find or run on the screen and returns
    // normally.
    for (const char c : CannotRunMessage(failure)) {
      k.machine.video().TeletypeOutput(static_cast<uint8_t>(c));
    }
    k.last_exit_status = 1;
    k.machine.Refresh();
    return DosStatus::Ok();
  });
}

DosStatus DosKernel::Impl::RunHostProgram(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments) {
  Impl& k = *this;
  if (access(program.c_str(), X_OK) != 0) return DosError::kAccessDenied;
  std::optional<std::filesystem::path> directory = k.CurrentHostDirectory();
  if (!directory) return DosError::kPathNotFound;

  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_text = k.environment;
  std::vector<char*> envp;
  for (std::string& text : environment_text) envp.push_back(text.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return DosError::kTooManyOpenFiles;
  SpawnSettings settings;
  posix_spawn_file_actions_addopen(settings.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(settings.actions(), pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(settings.actions(), pipe_ends[1], STDERR_FILENO);
  // Only those three: whatever else this process holds open (its output files, a library's
  // descriptors) is none of the program's business.
  posix_spawn_file_actions_addclosefrom_np(settings.actions(), STDERR_FILENO + 1);
  posix_spawn_file_actions_addchdir_np(settings.actions(), directory->c_str());
  // The program starts with every signal at its default and none blocked, whatever the
  // terminal code of this process has set up for itself.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(settings.attributes(), &none);
  posix_spawnattr_setsigdefault(settings.attributes(), &all);
  // A group of its own, so that it and what it starts can be ended together.
  posix_spawnattr_setpgroup(settings.attributes(), 0);
  posix_spawnattr_setflags(settings.attributes(),
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), settings.actions(), settings.attributes(),
                                argv.data(), envp.data());
  close(pipe_ends[1]);
  if (error != 0) {
    close(pipe_ends[0]);
    return SpawnError(error);
  }
  Child child(pid, pipe_ends[0]);

  VideoBios& video = k.machine.video();
  k.last_exit_status = child.Run([&](std::string_view bytes) {
    for (const char c : bytes) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == '\n') {
        video.TeletypeOutput('\r');
        video.TeletypeOutput('\n');
      } else if (byte == '\t') {
        do {
          video.TeletypeOutput(' ');
        } while (video.CursorPosition().column % 8 != 0);
      } else {
        video.TeletypeOutput(byte);
      }
    }
    // The program may go on for a while (a card program setting the clock): what it has
    // written shows now, not when it ends.
    k.machine.Present();
  });
  k.TakeOffsetStoredByProgram();
  k.machine.Refresh();
  return DosStatus::Ok();
}

}  // namespace quillbex::pc
