#include "pc/bios/keyboard_handler.h"

#include "pc/bios/key_codes.h"
#include "pc/bios/keystroke.h"
#include "pc/board/ports.h"
#include "pc/board/type_ahead.h"
#include "pc/machine.h"

namespace quillbex::pc {
namespace {

// 0040:0017
constexpr uint8_t kRightShiftDown = 0x01;
constexpr uint8_t kLeftShiftDown = 0x02;
constexpr uint8_t kCtrlDown = 0x04;
constexpr uint8_t kAltDown = 0x08;
constexpr uint8_t kInsertOn = 0x80;
// 0040:0018 (the lock keys' "held" bits have the same values as their states in 0040:0017)
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
constexpr uint8_t kInsertHeld = 0x80;
// 0040:0096
constexpr uint8_t kLastWasE1 = 0x01;
constexpr uint8_t kLastWasE0 = 0x02;
constexpr uint8_t kRightCtrlHeld = 0x04;
constexpr uint8_t kRightAltHeld = 0x08;

constexpr uint16_t kAltNumber = 0x19;  // 0040:0019, the character built with Alt and the keypad

constexpr uint8_t LockBit(uint8_t code) {
  return code == scan::kCapsLock ? 0x40 : code == scan::kNumLock ? 0x20 : 0x10;
}

}  // namespace

uint8_t BiosKeyboardHandler::Bda(uint16_t offset) const {
  return machine_.memory().Read(bda::kSegment, offset);
}

void BiosKeyboardHandler::SetBda(uint16_t offset, uint8_t value) {
  machine_.memory().Write(bda::kSegment, offset, value);
}

void BiosKeyboardHandler::operator()() {
  const uint8_t byte = machine_.In(port::kKeyboardData);
  if (machine_.config().machine_class == MachineClass::kXt) {
    // Acknowledge: pulse port 61h bit 7 to clear the keyboard shift register.
    const uint8_t control = machine_.In(port::kSystemControl);
    machine_.Out(port::kSystemControl, static_cast<uint8_t>(control | port::kKeyboardClear));
    machine_.Out(port::kSystemControl, control);
  }
  Process(byte);
  const uint8_t locks = static_cast<uint8_t>((Bda(bda::kKeyboardFlags) >> 4) & 0x07);
  SetBda(bda::kLeds, static_cast<uint8_t>((Bda(bda::kLeds) & 0xF8) | locks));
  machine_.Out(port::kInterruptController, port::kEndOfInterrupt);
}

void BiosKeyboardHandler::Process(uint8_t byte) {
  uint8_t status = Bda(bda::kKeyboardStatus);
  if (byte == scan::kPausePrefix) {
    SetBda(bda::kKeyboardStatus, status | kLastWasE1);
    return;
  }
  if ((status & kLastWasE1) != 0) {
    // E1h 1Dh 45h E1h 9Dh C5h: the Pause key, which this BIOS ignores. The prefix is kept in
    // 0040:0096, as the prefix E0h is: the Ctrl code in its middle keeps it, the next code
    // ends it. (So a filter that swallows the code after a prefix can drop the prefix too.)
    if ((byte & 0x7F) != scan::kCtrl) SetBda(bda::kKeyboardStatus, status & ~kLastWasE1);
    return;
  }
  if (byte == scan::kExtendedPrefix) {
    SetBda(bda::kKeyboardStatus, status | kLastWasE0);
    return;
  }
  const bool extended = (status & kLastWasE0) != 0;
  SetBda(bda::kKeyboardStatus, status & ~(kLastWasE0 | kLastWasE1));
  const bool release = (byte & scan::kBreakBit) != 0;
  const uint8_t code = byte & 0x7F;
  switch (code) {
    case scan::kLeftShift:
    case scan::kRightShift:
    case scan::kCtrl:
    case scan::kAlt:
      Modifier(code, extended, release);
      return;
    case scan::kCapsLock:
    case scan::kNumLock:
    case scan::kScrollLock:
      LockKey(code, extended, release);
      return;
    default:
      break;
  }
  if (release) {
    if (code == scan::kInsert)
      SetBda(bda::kKeyboardFlags2, Bda(bda::kKeyboardFlags2) & ~kInsertHeld);
    return;
  }
  MakeKey(code, extended);
}

void BiosKeyboardHandler::Modifier(uint8_t code, bool extended, bool release) {
  uint8_t flags = Bda(bda::kKeyboardFlags);
  if (code == scan::kLeftShift || code == scan::kRightShift) {
    if (extended) return;  // the keyboard's own shifts around a grey key
    const uint8_t bit = code == scan::kLeftShift ? kLeftShiftDown : kRightShiftDown;
    SetBda(bda::kKeyboardFlags, release ? flags & ~bit : flags | bit);
    return;
  }
  // Left and right Ctrl and Alt are held apart: the left ones in 0040:0018, the right ones
  // (behind E0h) in 0040:0096; 0040:0017 has one bit for either.
  const bool ctrl = code == scan::kCtrl;
  const uint16_t where = extended ? bda::kKeyboardStatus : bda::kKeyboardFlags2;
  const uint8_t held_bit =
      extended ? (ctrl ? kRightCtrlHeld : kRightAltHeld) : (ctrl ? kLeftCtrlHeld : kLeftAltHeld);
  const uint8_t flag_bit = ctrl ? kCtrlDown : kAltDown;
  SetBda(where, release ? Bda(where) & ~held_bit : Bda(where) | held_bit);
  if (!release) {
    if (!ctrl && (flags & kAltDown) == 0) SetBda(kAltNumber, 0);
    SetBda(bda::kKeyboardFlags, flags | flag_bit);
    return;
  }
  const bool still_held = ctrl ? ((Bda(bda::kKeyboardFlags2) & kLeftCtrlHeld) |
                                  (Bda(bda::kKeyboardStatus) & kRightCtrlHeld)) != 0
                               : ((Bda(bda::kKeyboardFlags2) & kLeftAltHeld) |
                                  (Bda(bda::kKeyboardStatus) & kRightAltHeld)) != 0;
  if (still_held) return;
  SetBda(bda::kKeyboardFlags, flags & ~flag_bit);
  if (!ctrl) {
    const uint8_t number = Bda(kAltNumber);
    SetBda(kAltNumber, 0);
    if (number != 0) Store(number);
  }
}

void BiosKeyboardHandler::LockKey(uint8_t code, bool extended, bool release) {
  const uint8_t flags = Bda(bda::kKeyboardFlags);
  const bool ctrl = (flags & kCtrlDown) != 0;
  if (!release && code == scan::kScrollLock && ctrl) {
    Break();  // Ctrl+Scroll Lock, or Ctrl+Pause (E0h 46h)
    return;
  }
  if (extended) return;
  if (!release && code == scan::kNumLock && ctrl) return;  // Ctrl+Num Lock: Pause, ignored
  const uint8_t bit = LockBit(code);
  const uint8_t held = Bda(bda::kKeyboardFlags2);
  if (release) {
    SetBda(bda::kKeyboardFlags2, held & ~bit);
    return;
  }
  if ((held & bit) != 0) return;  // typematic repeat: one toggle per press
  SetBda(bda::kKeyboardFlags2, held | bit);
  SetBda(bda::kKeyboardFlags, flags ^ bit);
}

void BiosKeyboardHandler::MakeKey(uint8_t code, bool extended) {
  const uint8_t flags = Bda(bda::kKeyboardFlags);
  const bool alt = (flags & kAltDown) != 0;
  const bool ctrl = (flags & kCtrlDown) != 0;
  if (alt && !extended) {
    if (const std::optional<uint8_t> digit = KeypadDigit(code)) {
      SetBda(kAltNumber, static_cast<uint8_t>(Bda(kAltNumber) * 10 + *digit));
      return;
    }
  }
  const std::optional<uint16_t> key = KeyWord(code, extended, flags);
  if (!key) return;
  if (code == scan::kInsert && !alt && !ctrl && (*key & 0xFF) != '0') {
    const uint8_t held = Bda(bda::kKeyboardFlags2);
    if ((held & kInsertHeld) != 0) return;
    SetBda(bda::kKeyboardFlags2, held | kInsertHeld);
    SetBda(bda::kKeyboardFlags, flags ^ kInsertOn);
  }
  Store(*key);
}

void BiosKeyboardHandler::Break() {
  TypeAhead buffer(machine_.memory());
  buffer.Clear();
  SetBda(bda::kBreakFlag, Bda(bda::kBreakFlag) | 0x80);
  if (const InterruptHandler handler = machine_.GetVector(vec::kBreak)) handler();
  Store(0x0000);
}

void BiosKeyboardHandler::Store(uint16_t key) {
  if (!TypeAhead(machine_.memory()).Push(key)) machine_.Beep();
}

}  // namespace quillbex::pc
