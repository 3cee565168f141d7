#pragma once

// Keys as a PC keyboard sends them: scan code set 1 make codes, break codes with bit 7 set,
// E0h before the enhanced keys, and Shift, Ctrl and Alt made before and broken after a key.

#include <cstdint>
#include <vector>

namespace quillbex::pc {

namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kCtrl = 0x1D;
inline constexpr uint8_t kLeftShift = 0x2A;
inline constexpr uint8_t kRightShift = 0x36;
inline constexpr uint8_t kAlt = 0x38;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kCapsLock = 0x3A;
inline constexpr uint8_t kF1 = 0x3B;  // F1-F10 are 3Bh-44h
inline constexpr uint8_t kNumLock = 0x45;
inline constexpr uint8_t kScrollLock = 0x46;  // Break with Ctrl on an 84-key keyboard
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kF11 = 0x57;
inline constexpr uint8_t kF12 = 0x58;
inline constexpr uint8_t kC = 0x2E;
inline constexpr uint8_t kExtendedPrefix = 0xE0;
inline constexpr uint8_t kPausePrefix = 0xE1;
inline constexpr uint8_t kBreakBit = 0x80;
}  // namespace scan

// One key typed, with the modifiers held around it.
struct Keystroke {
  uint8_t scan_code = 0;  // make code
  bool extended = false;  // sent behind E0h (the grey keys of a 101/102-key keyboard)
  bool shift = false;     // left Shift
  bool ctrl = false;
  bool alt = false;
  bool operator==(const Keystroke&) const = default;
};

// The bytes the keyboard sends for the keystroke: modifier makes, the key's make and break
// (each behind E0h when extended), modifier breaks in reverse order.
std::vector<uint8_t> ScanBytes(const Keystroke& key);

// The keystroke that types the character on a US keyboard (letters, digits, punctuation, blank,
// and the control characters Enter, Tab, Backspace, Esc); none for others.
bool KeystrokeForCharacter(uint8_t character, Keystroke& key);

}  // namespace quillbex::pc
