#pragma once

// The command line: `quillbex [options] [--] [command tail]`. Options come first; the DOS
// command tail is everything after `--`, or from the first word that is not an option (or an
// option's value) on, joined with single blanks. So `quillbex /q /m` and `quillbex -- -q` both
// hand the program its switches, while `quillbex -q` is an unknown option.

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/screen_text.h"
#include "pc/machine.h"
#include "pc/peripherals.h"

namespace quillbex::host {

// Bad usage: the message says what is wrong; the program ends with exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kUsageExitStatus = 2;

struct Options {
  std::map<char, std::filesystem::path> drives;  // from --drive, letters upper case
  char cwd_drive = 'C';
  std::string cwd_directory = "\\";  // "\\" or "\\DIR\\SUB", without a trailing backslash
  pc::MachineConfig machine;
  std::optional<pc::DosDateTime> clock;
  std::optional<std::filesystem::path> keys;
  std::optional<std::filesystem::path> screen;
  std::optional<std::filesystem::path> transcript;
  ScreenFormat screen_format = ScreenFormat::kText;  // of --screen and --transcript
  std::string command_tail;                          // as typed on the host (UTF-8)
  std::optional<std::filesystem::path> system_log;   // --syslog: the system log's socket
  // --account and --tty: what the gate that started the run says of the session, for the
  // system log's messages only.
  std::string account, tty;
};

// What the command line asks for: a run, or only some text and an exit status (--help,
// --version, a usage error).
struct CommandLine {
  std::optional<Options> options;  // set for a run
  int exit_status = 0;             // otherwise
  std::string output;              // text for standard output (help, version)
  std::string error;               // text for standard error (a usage error)
};

// "for account alice on pts/3", "for account alice", "on pts/3" or "": the session's origin
// in the system log's messages.
std::string SessionOrigin(const Options& options);

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "YYYY-MM-DD HH:MM:SS" (seconds may be left out), a real date from 1980 to 2099; throws
// UsageError.
pc::DosDateTime ParseClock(const std::string& text);

// "D:", "D:\PATH" or "D:/PATH" into the drive letter and the directory "\\PATH" (upper case,
// backslashes, no trailing backslash, "." and empty parts dropped); throws UsageError. Whether
// the directory exists is checked once the drives are mapped.
void ParseDosDirectory(const std::string& text, char& drive, std::string& directory);

}  // namespace quillbex::host
