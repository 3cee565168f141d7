#include "host/main_program.h"

#include <unistd.h>

#include <clocale>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "host/clock_store.h"
#include "host/default_drive.h"
#include "host/host_signals.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/output_file.h"
#include "host/real_clock.h"
#include "host/real_terminal.h"
#include "host/resource_limits.h"
#include "host/run_setup.h"
#include "host/screen_text.h"
#include "host/scripted_terminal.h"
#include "host/system_log.h"
#include "host/virtual_clock.h"
#include "logon/program.h"
#include "pc/start_screen.h"

namespace quillbex::host {
namespace {

// The output files of a run, opened before it starts so that a bad path is a usage error.
struct OutputFiles {
  OutputFile screen;
  OutputFile transcript;
  std::ostream* transcript_stream = nullptr;
  ScreenFormat format = ScreenFormat::kText;
  const Options& options;

  explicit OutputFiles(const Options& run_options)
      : format(run_options.screen_format), options(run_options) {
    if (options.screen && !screen.Open(*options.screen)) {
      throw UsageError("cannot write the screen file " + options.screen->string());
    }
    if (options.transcript) {
      if (!transcript.Open(*options.transcript)) {
        throw UsageError("cannot write the transcript file " + options.transcript->string());
      }
      transcript_stream = &transcript.stream();
    }
  }

  void WriteScreen(const pc::Frame& frame) {
    if (screen.is_open()) screen.stream() << ScreenText(frame, format) << std::flush;
  }

  // Reports each file that could not be written whole; false when there was one.
  bool ReportFailures() {
    bool written = true;
    const auto check = [&](OutputFile& file, const char* what,
                           const std::optional<std::filesystem::path>& path) {
      if (!file.is_open()) return;
      if (const std::optional<std::string> failure = file.Failure()) {
        std::cerr << "quillbex: cannot write the " << what << " file " << path->string() << ": "
                  << *failure << "\n";
        written = false;
      }
    };
    check(screen, "screen", options.screen);
    check(transcript, "transcript", options.transcript);
    return written;
  }
};

// The run's status once its output files are written: a file left incomplete is the
// usage error's status when nothing else went wrong.
int StatusAfterWriting(OutputFiles& files, int status) {
  return files.ReportFailures() || status != 0 ? status : kUsageExitStatus;
}

std::vector<ScriptItem> ReadKeyScript(const std::filesystem::path& file,
                                      pc::KeyboardKind keyboard) {
  std::error_code status_error;
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, status_error)) {
    throw UsageError("cannot read the key script " + file.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseKeyScript(text.str(), keyboard);
  } catch (const KeyScriptError& error) {
    throw UsageError(file.string() + ": " + error.what());
  }
}

// The file of the stored clock offset; nothing without a home directory (the clock then runs
// without an offset).
std::optional<std::filesystem::path> StoredClockOffsetFile() {
  try {
    return ClockOffsetPath();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// Said before the screen is taken, so that it stays readable, as for an offset out of range.
void WarnOfUnreadableOffset(const FileClockStore& store) {
  if (!store.unreadable()) return;
  std::cerr << "quillbex: warning: the stored DOS clock offset in " << store.file().string()
            << " is not a whole number of milliseconds; the clock runs on the host's time\n";
}

std::chrono::milliseconds StoredClockOffset() {
  const std::optional<std::filesystem::path> file = StoredClockOffsetFile();
  if (!file) return {};
  FileClockStore store(*file);
  const std::chrono::milliseconds offset = store.Load();
  WarnOfUnreadableOffset(store);
  return offset;
}

// The machine, or a set-up error (a drive whose filesystem refuses what DOS needs) as a
// UsageError. Warns on standard error when the stored clock offset is ignored.
std::unique_ptr<pc::Machine> MakeMachine(const Options& options, pc::Terminal& terminal,
                                         pc::Clock& clock, pc::ClockStore& store,
                                         const pc::DosConfig& dos) {
  std::unique_ptr<pc::Machine> machine;
  try {
    machine = std::make_unique<pc::Machine>(options.machine, terminal, clock, store, dos);
  } catch (const std::runtime_error& error) {
    throw UsageError(error.what());
  }
  CheckCurrentDirectory(*machine, dos);
  // Said here, before the screen is taken, so that it stays readable.
  if (const auto ignored = machine->kernel().IgnoredClockOffset()) {
    std::cerr << "quillbex: warning: the stored DOS clock offset (" << ignored->count()
              << " ms) puts the date outside 1980-2099; the clock runs on the host's time\n";
  }
  // The program was started from the DOS prompt: its command line is on the screen.
  pc::WriteStartScreen(
      *machine, pc::StartCommandLine(dos.current_drive, dos.current_directory, dos.command_tail));
  return machine;
}

void ReportInternalError(const std::exception& error) {
  std::cerr << "quillbex: stopped by an internal error: " << error.what() << "\n";
}

// What the machine found wrong with host files during the run; shown once the terminal is the
// person's again, so that no warning is drawn over the screen.
void ReportWarnings(pc::Machine& machine) {
  for (const std::string& warning : machine.kernel().TakeWarnings()) {
    std::cerr << "quillbex: warning: " << warning << "\n";
  }
}

// A DOS date or time set during the run that the host could not keep for the next run.
void ReportUnstoredClock(const FileClockStore& store) {
  if (const auto& failure = store.save_failure()) {
    std::cerr << "quillbex: warning: the DOS date and time set in this run were not stored ("
              << *failure << "); the next run does not keep them\n";
  }
}

// The system log the run reports to: the socket of --syslog, or none.
class RunSystemLog {
 public:
  explicit RunSystemLog(const Options& options) {
    if (options.system_log) {
      socket_log_.emplace(*options.system_log);
      socket_log_->SetOrigin(SessionOrigin(options));
    }
  }
  pc::SystemLog& log() {
    if (socket_log_) return *socket_log_;
    return no_log_;
  }
  // Says, once the terminal is the user's again, how many messages the log did not take.
  void ReportLost() const {
    if (!socket_log_ || socket_log_->lost() == 0) return;
    std::cerr << "quillbex: " << socket_log_->lost()
              << " message(s) could not be sent to the system log at "
              << socket_log_->socket_path().string() << "\n";
  }

 private:
  std::optional<SocketSystemLog> socket_log_;
  pc::NoSystemLog no_log_;
};

int RunHeadless(const Options& options, const pc::DosConfig& dos) {
  std::vector<ScriptItem> script = ReadKeyScript(*options.keys, options.machine.keyboard);
  OutputFiles files(options);
  VirtualClock clock(options.clock ? *options.clock : HostLocalTime());
  // The run never writes the stored offset, but a program it runs may (a clock-card program).
  MemoryClockStore store(options.clock ? std::chrono::milliseconds{} : StoredClockOffset(),
                         StoredClockOffsetFile());
  ScriptedTerminal terminal(std::move(script), clock, files.transcript_stream, files.format);
  InstallHeadlessTerminationHandlers();
  std::unique_ptr<pc::Machine> machine = MakeMachine(options, terminal, clock, store, dos);
  RunSystemLog system_log(options);

  int status = 0;
  try {
    status = logon::RunProgram(*machine, system_log.log());
  } catch (const pc::ScriptExhausted&) {
    status = kScriptUsedUpExitStatus;
  } catch (const std::exception& error) {
    ReportInternalError(error);
    status = kInternalErrorExitStatus;
  }
  const pc::Frame last = machine->Snapshot();
  terminal.Finish(last);
  files.WriteScreen(last);
  ReportWarnings(*machine);
  system_log.ReportLost();
  return StatusAfterWriting(files, status);
}

int RunInTerminal(const Options& options, const pc::DosConfig& dos) {
  // The character set is all the program takes from the locale, for the terminal's glyphs and
  // keys: a headless run needs none of it, and the other categories would only cost loading.
  std::setlocale(LC_CTYPE, "");
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw UsageError(
        "standard input and output must be a terminal (give --keys FILE for a headless run)");
  }
  try {
    CheckTerminalCanShowScreen();
  } catch (const std::runtime_error& error) {
    throw UsageError(error.what());
  }
  OutputFiles files(options);
  RealClock clock;
  std::filesystem::path offset_file;
  try {
    offset_file = ClockOffsetPath();
  } catch (const std::runtime_error& error) {
    throw UsageError(error.what());
  }
  FileClockStore store(offset_file);
  RealTerminal terminal(clock, options.machine.keyboard, DisplayFor(options.machine.adapter),
                        files.transcript_stream, files.format);
  std::unique_ptr<pc::Machine> machine = MakeMachine(options, terminal, clock, store, dos);
  WarnOfUnreadableOffset(store);
  RunSystemLog system_log(options);
  const bool normal_screen = KeepsNoUserScreen(*machine, dos.command_tail);

  InstallTerminationHandlers();
  try {
    terminal.Open(normal_screen ? RealTerminal::Screen::kNormal : RealTerminal::Screen::kAlternate);
  } catch (const std::runtime_error& error) {
    throw UsageError(error.what());
  }
  int status = 0;
  try {
    status = logon::RunProgram(*machine, system_log.log());
  } catch (const pc::HostSignal& signal) {
    status = 128 + signal.signal_number();
  } catch (const std::exception& error) {
    terminal.Close();
    ReportInternalError(error);
    status = kInternalErrorExitStatus;
  }
  const pc::Frame last = machine->Snapshot();
  terminal.Finish(last);
  terminal.Close();
  files.WriteScreen(last);
  ReportWarnings(*machine);
  ReportUnstoredClock(store);
  system_log.ReportLost();
  return StatusAfterWriting(files, status);
}

}  // namespace

int Main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine command_line = ParseCommandLine(arguments);
  if (!command_line.options) {
    std::cout << command_line.output;
    std::cerr << command_line.error;
    return command_line.exit_status;
  }
  const Options& options = *command_line.options;
  try {
    TakeResourceLimits();
    const pc::DosConfig dos = MakeDosConfig(options, ProcessEnvironment());
    return options.keys ? RunHeadless(options, dos) : RunInTerminal(options, dos);
  } catch (const UsageError& error) {
    std::cerr << "quillbex: " << error.what() << "\n";
    return kUsageExitStatus;
  } catch (const std::exception& error) {
    // A failure of the run's own set-up (the signal pipe, say) ends it with the internal
    // failure's status rather than an abort, so that a gate reads it as a failed run.
    ReportInternalError(error);
    return kInternalErrorExitStatus;
  }
}

}  // namespace quillbex::host
