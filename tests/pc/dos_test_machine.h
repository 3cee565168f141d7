#pragma once

// A scripted machine with two temporary drives, C: and D:, for DOS kernel tests that need a
// second drive, a drive on a directory of their choosing, or control over the clock store.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock_store.h"
#include "host/key_script.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace quillbex::testing {

struct DosMachineOptions {
  std::map<char, std::filesystem::path> extra_drives;  // besides C: and D:
  char current_drive = 'C';
  std::vector<std::string> environment;
  std::string command_tail;
  pc::DosDateTime clock{2026, 12, 22, 9, 5, 33, 0};
  std::optional<pc::DosDateTime> start_time = pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0};
  std::chrono::milliseconds stored_offset{0};
  // The file where programs the machine runs may store a new offset.
  std::optional<std::filesystem::path> stored_offset_file;
};

// Options with one more drive.
inline DosMachineOptions WithDrive(char letter, std::filesystem::path directory) {
  DosMachineOptions options;
  options.extra_drives[letter] = std::move(directory);
  return options;
}

class DosMachine {
 public:
  explicit DosMachine(DosMachineOptions options = {})
      : clock_(options.clock), store_(options.stored_offset, options.stored_offset_file) {
    terminal_ = std::make_unique<host::ScriptedTerminal>(
        host::ParseKeyScript("", pc::KeyboardKind::k101), clock_);
    pc::DosConfig config;
    config.drives = options.extra_drives;
    config.drives['C'] = c_.path();
    config.drives['D'] = d_.path();
    config.current_drive = options.current_drive;
    config.environment = options.environment;
    config.command_tail = options.command_tail;
    config.start_time = options.start_time;
    machine_ = std::make_unique<pc::Machine>(pc::MachineConfig{}, *terminal_, clock_, store_,
                                             std::move(config));
  }

  pc::Machine& machine() { return *machine_; }
  pc::DosKernel& kernel() { return machine_->kernel(); }
  const TempDir& c() const { return c_; }
  const TempDir& d() const { return d_; }
  host::VirtualClock& clock() { return clock_; }
  host::MemoryClockStore& store() { return store_; }

 private:
  TempDir c_;
  TempDir d_;
  host::VirtualClock clock_;
  host::MemoryClockStore store_;
  std::unique_ptr<host::ScriptedTerminal> terminal_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace quillbex::testing
