#pragma once

// Helpers for the DOS services' tests: the error number an operation raises, and a machine
// with more drives than the test machine's C:.

#include <filesystem>
#include <functional>
#include <memory>

#include "console/runtime_error.h"
#include "host/clock_store.h"
#include "host/scripted_terminal.h"
#include "host/virtual_clock.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace quillbex::dos {

// The number of the RuntimeError that `operation` raises; 0 when it raises none.
inline int ErrorNumber(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const console::RuntimeError& error) {
    return error.number();
  }
  return 0;
}

// Drives C: and D: on the host directories C and D of one temporary directory, next to a
// directory OUTSIDE that belongs to no drive, and A:, whose directory is missing, so that it is
// never ready. C:\ is current at start.
class DrivesMachine {
 public:
  DrivesMachine() : clock_(pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}) {
    terminal_ = std::make_unique<host::ScriptedTerminal>(std::vector<host::ScriptItem>{}, clock_);
    for (const char* directory : {"A", "C", "D", "OUTSIDE"}) {
      std::filesystem::create_directory(host_.path() / directory);
    }
    pc::DosConfig dos;
    dos.drives['A'] = host_.path() / "A";
    dos.drives['C'] = host_.path() / "C";
    dos.drives['D'] = host_.path() / "D";
    dos.current_drive = 'C';
    dos.start_time = pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0};
    machine_ = std::make_unique<pc::Machine>(pc::MachineConfig{}, *terminal_, clock_, clock_store_,
                                             std::move(dos));
    std::filesystem::remove(host_.path() / "A");  // as a drive without a disk in it
  }

  pc::Machine& machine() { return *machine_; }
  // The host directory that holds C, D and OUTSIDE.
  const testing::TempDir& host() const { return host_; }

 private:
  testing::TempDir host_;
  host::VirtualClock clock_;
  host::MemoryClockStore clock_store_;
  std::unique_ptr<host::ScriptedTerminal> terminal_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace quillbex::dos
