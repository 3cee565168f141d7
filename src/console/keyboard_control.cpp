#include "console/keyboard_control.h"

#include <stdexcept>

#include "console/console.h"
#include "pc/bios/keystroke.h"
#include "pc/board/ports.h"
#include "pc/machine.h"

namespace quillbex::console {
namespace {

using pc::port::kEndOfInterrupt;
using pc::port::kInterruptController;
using pc::port::kKeyboardData;
using pc::port::kSystemControl;

constexpr uint8_t kShiftBits = 0x03;
constexpr uint8_t kCtrlBit = 0x04;
constexpr uint8_t kAltBit = 0x08;
constexpr uint8_t kExtendedBit = 0x80;
// Shift, Ctrl, Alt, Num Lock and Caps Lock take part; Scroll Lock and Insert do not.
constexpr uint8_t kShiftStateMask = 0x6F;

// Num Lock with Ctrl is Pause, Scroll Lock with Ctrl is Break.
namespace scan = pc::scan;

uint8_t ReadFlagByte(pc::Machine& machine) {
  return machine.memory().Read(pc::bda::kSegment, pc::bda::kKeyboardFlags);
}

void WriteFlagByte(pc::Machine& machine, uint8_t value) {
  machine.memory().Write(pc::bda::kSegment, pc::bda::kKeyboardFlags, value);
}

struct TrapDefinition {
  uint8_t shift_state;
  uint8_t scan_code;
  bool break_key;  // carries the extended bit on a 101/102-key keyboard
};

// Slots 15 to 25 in order: the Break variants, then the C variants.
constexpr TrapDefinition kTrapTable[] = {
    {4, scan::kScrollLock, true},  {7, scan::kScrollLock, true},   {68, scan::kScrollLock, true},
    {71, scan::kScrollLock, true}, {100, scan::kScrollLock, true}, {36, scan::kScrollLock, true},
    {39, scan::kScrollLock, true}, {103, scan::kScrollLock, true}, {4, scan::kC, false},
    {7, scan::kC, false},          {68, scan::kC, false},
};
static_assert(std::size(kTrapTable) ==
              KeystrokeFilter::kLastSlot - KeystrokeFilter::kFirstSlot + 1);

}  // namespace

KeystrokeFilter::KeystrokeFilter(pc::Machine& machine) : machine_(machine) {}

KeyTrap& KeystrokeFilter::Slot(int number) {
  if (number < kFirstSlot || number > kLastSlot) throw std::out_of_range("no such key trap slot");
  return slots_[static_cast<size_t>(number - kFirstSlot)];
}

bool KeystrokeFilter::AnyPending() const {
  for (const KeyTrap& slot : slots_) {
    if (slot.pending) return true;
  }
  return false;
}

void KeystrokeFilter::Swallow() {
  // The prefix that came before went on to the BIOS, which remembers it for the next code (in
  // 0040:0096). Its key is swallowed, so the prefix is too: the BIOS never gets half a key,
  // which would pair with whatever comes next (a Ctrl release taken for the right Ctrl's).
  pc::Memory& memory = machine_.memory();
  const uint8_t status = memory.Read(pc::bda::kSegment, pc::bda::kKeyboardStatus);
  memory.Write(pc::bda::kSegment, pc::bda::kKeyboardStatus,
               static_cast<uint8_t>(status & ~pc::bda::kLastCodePrefixBits));
  // Acknowledge the byte the way the BIOS handler would (pulse bit 7 of port 61h), then end
  // the interrupt; the BIOS handler never sees the keystroke.
  const uint8_t control = machine_.In(kSystemControl);
  machine_.Out(kSystemControl, static_cast<uint8_t>(control | pc::port::kKeyboardClear));
  machine_.Out(kSystemControl, control);
  machine_.Out(kInterruptController, kEndOfInterrupt);
}

void KeystrokeFilter::OnKeyboardInterrupt(const std::function<void()>& bios) {
  const uint8_t byte = machine_.In(kKeyboardData);
  if (byte == scan::kExtendedPrefix || byte == scan::kPausePrefix) {
    prefix_ = true;
    if (bios) bios();
    return;
  }

  uint8_t shift_state = static_cast<uint8_t>(ReadFlagByte(machine_) & kShiftStateMask);
  if (prefix_) shift_state |= kExtendedBit;
  prefix_ = false;
  if ((shift_state & kShiftBits) != 0) shift_state |= kShiftBits;
  // While paused a release counts like a press.
  const uint8_t code = paused_ ? static_cast<uint8_t>(byte & ~scan::kBreakBit) : byte;

  for (KeyTrap& slot : slots_) {
    if (slot.on && slot.shift_state == shift_state && slot.scan_code == code) {
      slot.pending = true;
      Swallow();
      return;
    }
  }

  if ((shift_state & kCtrlBit) != 0 && (code == scan::kScrollLock || code == scan::kNumLock)) {
    Swallow();
    if ((shift_state & kAltBit) != 0) return;
    if (code == scan::kScrollLock) {
      if (paused_) pause_request_ = true;
    } else if (!paused_) {
      pause_request_ = true;
    }
    return;
  }

  if (paused_) {
    switch (code) {
      case scan::kInsert:
      case scan::kCapsLock:
      case scan::kNumLock:
      case scan::kScrollLock:
      case scan::kAlt:
        Swallow();
        return;
      case scan::kCtrl:
      case scan::kLeftShift:
      case scan::kRightShift:
        if (bios) bios();
        return;
      default:
        pause_request_ = true;
        Swallow();
        return;
    }
  }

  if (bios) bios();
}

void KeystrokeFilter::Serve() {
  for (;;) {
    for (KeyTrap& slot : slots_) {
      if (!slot.pending) continue;
      slot.pending = false;
      if (slot.handler) slot.handler();
    }
    if (pause_request_) {
      pause_request_ = false;
      paused_ = !paused_;
    }
    if (!paused_) return;
    // Paused, the flow waits for the key that ends the pause.
    // The person presses a key to go on, whatever the type-ahead holds.
    machine_.ServiceInterrupts(pc::Machine::KeyDemand::kKeyPress);
    if (pause_request_ || AnyPending()) continue;
    machine_.Halt(kPausedWait, pc::Machine::kUntilKey);
  }
}

void SetNumLock(pc::Machine& machine, int16_t mode) {
  const uint8_t flags = ReadFlagByte(machine);
  if (mode == kModeOn) WriteFlagByte(machine, static_cast<uint8_t>(flags | 0x20));
  if (mode == kModeOff) WriteFlagByte(machine, static_cast<uint8_t>(flags & 0xDF));
}

void SetCapsLock(pc::Machine& machine, int16_t mode) {
  const uint8_t flags = ReadFlagByte(machine);
  if (mode == kModeOn) WriteFlagByte(machine, static_cast<uint8_t>(flags | 0x40));
  // ABh also clears Scroll Lock and the Ctrl-held bit, as the system always has.
  if (mode == kModeOff) WriteFlagByte(machine, static_cast<uint8_t>(flags & 0xAB));
}

void SetKeyboardEnable(pc::Machine& machine, int16_t mode) {
  if (mode == kModeOff) machine.Out(kSystemControl, 0xCC);
  if (mode == kModeOn) machine.Out(kSystemControl, 0x4C);
}

int16_t EnhancedKeyboard(pc::Machine& machine) {
  return (machine.memory().Read(pc::bda::kSegment, pc::bda::kKeyboardStatus) & 0x10) != 0 ? 1 : 0;
}

void TrapBreakKeys(Console& console, std::function<void()> handler) {
  pc::Machine& machine = console.machine();
  SetCapsLock(machine, kModeOff);
  SetNumLock(machine, kModeOff);
  const uint8_t extended = EnhancedKeyboard(machine) != 0 ? kExtendedBit : 0;

  KeystrokeFilter& filter = console.filter();
  int number = KeystrokeFilter::kFirstSlot;
  for (const TrapDefinition& definition : kTrapTable) {
    KeyTrap& slot = filter.Slot(number++);
    slot.shift_state = definition.break_key
                           ? static_cast<uint8_t>(definition.shift_state + extended)
                           : definition.shift_state;
    slot.scan_code = definition.scan_code;
  }
  for (number = KeystrokeFilter::kFirstSlot; number <= KeystrokeFilter::kLastSlot; ++number) {
    KeyTrap& slot = filter.Slot(number);
    slot.on = true;
    slot.handler = handler;
  }
}

}  // namespace quillbex::console
