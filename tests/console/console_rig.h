#pragma once

// Consoles installed on test machines: a scripted machine with a key script, and a machine
// whose keyboard sends exactly the raw bytes a test gives it.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/clock_store.h"
#include "host/virtual_clock.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace quillbex::console {

// A console installed on a scripted machine (key script notation).
class ConsoleRig {
 public:
  explicit ConsoleRig(const std::string& keys = "", pc::MachineConfig config = {});
  ~ConsoleRig();

  Console& console() { return *console_; }
  pc::Machine& machine() { return test_machine_.machine(); }
  quillbex::testing::TestMachine& test_machine() { return test_machine_; }
  std::string Row(int row) { return test_machine_.Row(row); }
  int beeps() { return test_machine_.terminal().beeps(); }
  // The character and attribute stored in video memory at a row and column (from 1).
  pc::Cell CellAt(int row, int column);

 private:
  quillbex::testing::TestMachine test_machine_;
  std::unique_ptr<Console> console_;
};

// A terminal that types the bytes it is given, all at the next look at the keyboard.
class ByteTerminal : public pc::Terminal {
 public:
  explicit ByteTerminal(host::VirtualClock& clock) : clock_(clock) {}
  void Type(const std::vector<uint8_t>& bytes) {
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
  }
  bool empty() const { return queue_.empty(); }

  void Show(const pc::Frame& frame) override { cursor_large_shown_.push_back(frame.cursor_large); }
  void BeginWait(const pc::Frame&, pc::WaitKind) override {}
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake) override;
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override;
  void Beep() override { ++beeps_; }
  void Finish(const pc::Frame&) override {}
  int beeps() const { return beeps_; }
  // Whether the cursor was large in each frame shown, in order.
  const std::vector<bool>& cursor_large_shown() const { return cursor_large_shown_; }

 private:
  host::VirtualClock& clock_;
  std::deque<uint8_t> queue_;
  int beeps_ = 0;
  std::vector<bool> cursor_large_shown_;
  int idle_waits_ = 0;  // waits in a row with nothing left to type
};

// A console installed on a machine that a test types raw scan code bytes into.
class RawKeyboardRig {
 public:
  explicit RawKeyboardRig(pc::MachineConfig config = {});
  ~RawKeyboardRig();

  Console& console() { return *console_; }
  pc::Machine& machine() { return *machine_; }
  // Sets the BIOS keyboard flag byte 0040:0017.
  void SetFlags(uint8_t flags);
  uint8_t Flags();
  // Types the bytes and lets the machine deliver them, one keyboard interrupt each.
  void Feed(const std::vector<uint8_t>& bytes);
  // The key words in the BIOS type-ahead, oldest first; the type-ahead is left as it was.
  std::vector<uint16_t> TypeAhead();
  bool BreakFlagSet();
  // The bytes that went on to the BIOS handler.
  const std::vector<uint8_t>& bios_bytes() const { return bios_bytes_; }
  ByteTerminal& terminal() { return terminal_; }

 private:
  quillbex::testing::TempDir drive_c_;
  host::VirtualClock clock_{pc::DosDateTime{2026, 12, 22, 9, 0, 0, 0}};
  host::MemoryClockStore clock_store_;
  ByteTerminal terminal_{clock_};
  std::unique_ptr<pc::Machine> machine_;
  std::vector<uint8_t> bios_bytes_;
  std::unique_ptr<Console> console_;
};

}  // namespace quillbex::console
