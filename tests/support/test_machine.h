#pragma once

// A scripted machine for tests: a temporary directory as drive C:, a key script, a virtual
// clock starting at a fixed date and time, and the clock offset kept in memory.

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock_store.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "pc/machine.h"

namespace quillbex::testing {

// A fresh directory under the build tree's temporary area (extended attributes work there),
// removed again when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a host file below the directory (parents made), bytes as given.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

struct TestMachineOptions {
  pc::MachineConfig machine;
  std::string keys;  // key script notation
  pc::DosDateTime clock{2026, 12, 22, 9, 5, 33, 0};
  std::vector<std::string> environment;
  std::string command_tail;
  std::string cwd = "\\";
  host::ScreenFormat transcript_format = host::ScreenFormat::kText;
};

class TestMachine {
 public:
  explicit TestMachine(TestMachineOptions options = {});
  ~TestMachine();

  pc::Machine& machine() { return *machine_; }
  host::ScriptedTerminal& terminal();
  host::VirtualClock& clock() { return clock_; }
  const TempDir& drive_c() const { return drive_c_; }
  // The screen now, one line per row (trailing blanks removed).
  std::string Screen();
  // One row of the screen (from 1), trailing blanks removed.
  std::string Row(int row);
  std::string transcript() const { return transcript_.str(); }
  // The screen as the run left it just before the closing title window cleared it; nothing
  // when the run ended otherwise (a lock-out, an error report).
  std::optional<pc::Frame> ScreenBeforeClosingTitle() const;

 private:
  class ObservingTerminal;
  TempDir drive_c_;
  host::VirtualClock clock_;
  host::MemoryClockStore clock_store_;
  std::ostringstream transcript_;
  std::unique_ptr<ObservingTerminal> terminal_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace quillbex::testing
