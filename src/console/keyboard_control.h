#pragma once

// Keyboard control: the break-key traps, the lock keys and the keyboard gate.
//
// The keystroke filter sits in the keyboard interrupt ahead of the BIOS handler for the whole
// run (the console installs it). Its eleven trap slots (15 to 25) are defined by TrapBreakKeys;
// a matching keystroke is swallowed and its slot left pending, and the main flow runs the
// slot's handler outside the interrupt (Console::ServePending).

#include <array>
#include <cstdint>
#include <functional>

#include "pc/peripherals.h"

namespace quillbex::pc {
class Machine;
}

namespace quillbex::console {

class Console;

struct KeyTrap {
  uint8_t shift_state = 0;
  uint8_t scan_code = 0;
  bool on = false;
  bool pending = false;
  std::function<void()> handler;
};

class KeystrokeFilter {
 public:
  static constexpr int kFirstSlot = 15;
  static constexpr int kLastSlot = 25;

  explicit KeystrokeFilter(pc::Machine& machine);

  // The keyboard interrupt body: looks at the byte at port 60h and either swallows it or
  // chains to `bios`.
  void OnKeyboardInterrupt(const std::function<void()>& bios);

  KeyTrap& Slot(int number);  // 15 to 25
  bool paused() const { return paused_; }
  // The main flow's look: runs pending handlers, switches the pause, and while paused keeps
  // looking (halting) until the pause ends.
  void Serve();
  bool AnyPending() const;

  // How the main flow waits while paused: for the key that ends the pause (so a headless run
  // whose keys are used up ends instead of waiting for ever).
  static constexpr pc::WaitKind kPausedWait = pc::WaitKind::kKey;

 private:
  // Acknowledges the keyboard and ends the interrupt without the BIOS handler.
  void Swallow();

  pc::Machine& machine_;
  std::array<KeyTrap, kLastSlot - kFirstSlot + 1> slots_{};
  bool prefix_ = false;
  bool paused_ = false;
  bool pause_request_ = false;
};

// The mode of the operations below: on / enable, or off / hold off; any other value does
// nothing.
inline constexpr int16_t kModeOn = 1;
inline constexpr int16_t kModeOff = 2;

void SetNumLock(pc::Machine& machine, int16_t mode);
void SetCapsLock(pc::Machine& machine, int16_t mode);        // kModeOff masks with ABh
void SetKeyboardEnable(pc::Machine& machine, int16_t mode);  // writes CCh or 4Ch to port 61h
int16_t EnhancedKeyboard(pc::Machine& machine);              // 1 when 0040:0096 bit 4 is set
// Switches Caps Lock and Num Lock off and defines and switches on slots 15 to 25 with
// `handler` attached to each.
void TrapBreakKeys(Console& console, std::function<void()> handler);

}  // namespace quillbex::console
