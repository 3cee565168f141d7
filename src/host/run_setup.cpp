/*
 * Turns the parsed options and the host's environment into the DOS configuration and answers the
 * questions that need a machine. MakeDosConfig works without one; CheckCurrentDirectory then takes
 * its result together with the machine, whose kernel maps the DOS path to a host path. Settings
 * that cannot be used end in a UsageError, whose text names the trouble.
 */
#include "host/run_setup.h"

#include <unistd.h>

#include <system_error>

#include "console/text.h"
#include "host/cp437.h"
#include "host/default_drive.h"
#include "logon/switches.h"
#include "pc/board/memory.h"

extern char** environ;

namespace quillbex::host {
namespace {

constexpr size_t kLongestCommandTail = 126;  // the tail's count byte and CR fill the rest

}  // namespace

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> out;
  // The array ends at a null entry, and environ itself is null after clearenv.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    out.emplace_back(*entry);
  return out;
}

pc::DosConfig MakeDosConfig(const Options& options, const std::vector<std::string>& environment) {
  pc::DosConfig dos;
  dos.drives = options.drives;
  if (!dos.drives.contains('C')) {
    std::filesystem::path drive_c;
    try {
      drive_c = DefaultDrivePath();
      LayOutDefaultDrive(drive_c);
    } catch (const std::runtime_error& error) {
      // Filesystem errors derive from runtime_error, so they come out as a UsageError as well.
      throw UsageError(error.what());
    }
    dos.drives['C'] = drive_c;
  }
  // Has to follow the mapping of C:, or a current drive of C would be refused when no option maps
  // it.
  if (!dos.drives.contains(options.cwd_drive)) {
    throw UsageError(std::string("--cwd names drive ") + options.cwd_drive +
                     ":, which no --drive maps");
  }
  dos.current_drive = options.cwd_drive;
  dos.current_directory = options.cwd_directory;
  const std::optional<std::string> tail = Utf8ToCp437(options.command_tail, 0);
  if (!tail) {
    throw UsageError("the command tail holds characters that DOS cannot take: " +
                     options.command_tail);
  }
  // Measured after the conversion, because DOS counts code page bytes: an e with an acute accent
  // is two bytes in UTF-8 and one here.
  if (tail->size() > kLongestCommandTail) {
    throw UsageError("the command tail is longer than DOS takes (" +
                     std::to_string(kLongestCommandTail) + " characters)");
  }
  dos.command_tail = *tail;
  for (const std::string& entry : environment) {
    if (entry.find('=') == std::string::npos) continue;
    dos.environment.push_back(*Utf8ToCp437(entry, '?'));
  }
  dos.start_time = options.clock;
  return dos;
}

void CheckCurrentDirectory(pc::Machine& machine, const pc::DosConfig& dos) {
  const std::string path = std::string(1, dos.current_drive) + ":" + dos.current_directory;
  const std::optional<std::filesystem::path> host = machine.kernel().HostPath(path);
  std::error_code error;
  // With the error code a directory that cannot be examined counts as missing instead of throwing
  // a filesystem error.
  if (!host || !std::filesystem::is_directory(*host, error)) {
    throw UsageError("--cwd names no existing directory: " + path);
  }
}

DisplayKind DisplayFor(pc::AdapterKind adapter) {
  switch (adapter) {
    case pc::AdapterKind::kMda:
    case pc::AdapterKind::kHercules:
    case pc::AdapterKind::kHerculesPlus:
      return DisplayKind::kMonochrome;
    default:
      return DisplayKind::kColour;
  }
}

bool KeepsNoUserScreen(pc::Machine& machine, const std::string& command_tail) {
  if (logon::ReadSwitchLetters(console::Text(command_tail)).no_save) return true;
  // Fewer than 25 rows reported (an adapter that keeps no count reports 1): nothing is saved.
  return machine.memory().Read(pc::bda::kSegment, pc::bda::kRowsMinusOne) < 24;
}

}  // namespace quillbex::host
