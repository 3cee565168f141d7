/*
 * Checks which 16-bit key words the BIOS keyboard services return for keystrokes. Scan bytes go
 * into a machine, its keyboard handler turns them into words in the type-ahead buffer, and the
 * tests then peek at or read those words in the enhanced or the standard form. The high byte is
 * mostly the scan code and the low byte the character. The standard form changes some words and
 * drops keys it has no word for. The last test takes its keys from a script instead of raw bytes.
 */
#include <gtest/gtest.h>

#include "pc/bios/keystroke.h"
#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::Keystroke;
namespace scan = pc::scan;

// Make code, then break code: the key is up again and its lock stays on for the key under test.
const std::vector<uint8_t> kCapsLock = {scan::kCapsLock, scan::kCapsLock | scan::kBreakBit};
const std::vector<uint8_t> kNumLock = {scan::kNumLock, scan::kNumLock | scan::kBreakBit};

// One keystroke with the word expected from each kind of read. For grey Left these are 0x4BE0 and
// 0x4B00: the standard read clears the E0h mark.
struct KeyCase {
  const char* name;
  std::vector<uint8_t> before;  // lock keys pressed first
  Keystroke key;
  uint16_t enhanced;                 // INT 16h 10h
  std::optional<uint16_t> standard;  // INT 16h 00h; none: the standard read skips the key
};

// The flags after the code are, in order, extended, shift, ctrl and alt; the helpers below set
// them by position.
Keystroke Plain(uint8_t code) { return Keystroke{code, false, false, false, false}; }
Keystroke Shifted(uint8_t code) { return Keystroke{code, false, true, false, false}; }
// With extended set, the grey key of the same code is meant: Ctrl+Left is 0x7300 on the keypad and
// 0x73E0 on the grey key.
Keystroke Ctrl(uint8_t code, bool extended = false) {
  return Keystroke{code, extended, false, true, false};
}
Keystroke Alt(uint8_t code) { return Keystroke{code, false, false, false, true}; }
Keystroke Grey(uint8_t code) { return Keystroke{code, true, false, false, false}; }

constexpr uint8_t kA = 0x1E, kX = 0x2D, kOne = 0x02, kTwo = 0x03, kSemicolon = 0x27;
// The keypad 4 shares its key with Left. Num Lock makes it type 4 (0x4B34), and Shift on top of
// Num Lock turns it back into Left (0x4B00).
constexpr uint8_t kPadFour = 0x4B, kSlash = 0x35;

TEST(KeyWordsTest, KeystrokesGiveTheBiosKeyWords) {
  // Caps Lock and Shift cancel out for letters, so both together give 0x1E61 again, and Caps Lock
  // leaves digits alone. Ctrl+F10 is written as kF1 + 9 because F1 to F10 have consecutive codes.
  const KeyCase cases[] = {
      {"a", {}, Plain(kA), 0x1E61, 0x1E61},
      {"Shift+a", {}, Shifted(kA), 0x1E41, 0x1E41},
      {"Caps Lock, a", kCapsLock, Plain(kA), 0x1E41, 0x1E41},
      {"Caps Lock, Shift+a", kCapsLock, Shifted(kA), 0x1E61, 0x1E61},
      {"Caps Lock, 1", kCapsLock, Plain(kOne), 0x0231, 0x0231},
      {"Shift+1", {}, Shifted(kOne), 0x0221, 0x0221},
      {"Shift+;", {}, Shifted(kSemicolon), 0x273A, 0x273A},
      {"Ctrl+a", {}, Ctrl(kA), 0x1E01, 0x1E01},
      {"Ctrl+C", {}, Ctrl(scan::kC), 0x2E03, 0x2E03},
      {"Ctrl+2", {}, Ctrl(kTwo), 0x0300, 0x0300},
      {"Alt+x", {}, Alt(kX), 0x2D00, 0x2D00},
      {"Alt+1", {}, Alt(kOne), 0x7800, 0x7800},
      {"Enter", {}, Plain(scan::kEnter), 0x1C0D, 0x1C0D},
      {"Ctrl+Enter", {}, Ctrl(scan::kEnter), 0x1C0A, 0x1C0A},
      {"Backspace", {}, Plain(scan::kBackspace), 0x0E08, 0x0E08},
      {"Tab", {}, Plain(scan::kTab), 0x0F09, 0x0F09},
      {"Shift+Tab", {}, Shifted(scan::kTab), 0x0F00, 0x0F00},
      {"Esc", {}, Plain(scan::kEsc), 0x011B, 0x011B},
      {"Space", {}, Plain(scan::kSpace), 0x3920, 0x3920},
      {"F1", {}, Plain(scan::kF1), 0x3B00, 0x3B00},
      {"Shift+F1", {}, Shifted(scan::kF1), 0x5400, 0x5400},
      {"Ctrl+F10", {}, Ctrl(scan::kF1 + 9), 0x6700, 0x6700},
      {"Alt+F1", {}, Alt(scan::kF1), 0x6800, 0x6800},
      {"F11", {}, Plain(scan::kF11), 0x8500, std::nullopt},
      {"F12", {}, Plain(scan::kF12), 0x8600, std::nullopt},
      {"keypad Left", {}, Plain(scan::kLeft), 0x4B00, 0x4B00},
      {"Num Lock, keypad 4", kNumLock, Plain(kPadFour), 0x4B34, 0x4B34},
      {"Num Lock, Shift+keypad 4", kNumLock, Shifted(kPadFour), 0x4B00, 0x4B00},
      {"keypad Ctrl+Left", {}, Ctrl(scan::kLeft), 0x7300, 0x7300},
      {"keypad Ctrl+Up", {}, Ctrl(scan::kUp), 0x8D00, std::nullopt},
      {"grey Left", {}, Grey(scan::kLeft), 0x4BE0, 0x4B00},
      {"grey Left with Num Lock", kNumLock, Grey(scan::kLeft), 0x4BE0, 0x4B00},
      {"grey Del", {}, Grey(scan::kDelete), 0x53E0, 0x5300},
      {"grey Home", {}, Grey(scan::kHome), 0x47E0, 0x4700},
      {"grey Ctrl+Left", {}, Ctrl(scan::kLeft, true), 0x73E0, 0x7300},
      {"grey Ctrl+Right", {}, Ctrl(scan::kRight, true), 0x74E0, 0x7400},
      {"grey Ctrl+End", {}, Ctrl(scan::kEnd, true), 0x75E0, 0x7500},
      {"grey Ctrl+Up", {}, Ctrl(scan::kUp, true), 0x8DE0, std::nullopt},
      {"keypad Enter", {}, Grey(scan::kEnter), 0xE00D, 0x1C0D},
      {"keypad Ctrl+Enter", {}, Ctrl(scan::kEnter, true), 0xE00A, 0x1C0A},
      {"keypad /", {}, Grey(kSlash), 0xE02F, 0x352F},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each row, so that no lock state or buffered key carries over.
    RawMachine m;
    m.Type(c.before);
    m.Press(c.key);
    pc::KeyboardBios& keyboard = m.machine().keyboard();
    // The enhanced check comes first because it leaves the key in the buffer. The standard check
    // removes a key it cannot give: for F11 nothing is read below, yet the buffer ends up empty.
    EXPECT_EQ(keyboard.CheckKey(true), std::optional<uint16_t>(c.enhanced));
    EXPECT_EQ(keyboard.CheckKey(false), c.standard);
    // Without a standard word there is nothing left to read, and ReadKey would have to wait for a
    // key.
    if (c.standard) {
      EXPECT_EQ(keyboard.ReadKey(false), *c.standard);
    }
    EXPECT_TRUE(m.BufferedKeys().empty());
  }
}

TEST(KeyWordsTest, AltWithKeypadDigitsTypesTheCharacterOnAltRelease) {
  RawMachine m;
  // Alt down, keypad 6, keypad 5, Alt up: character 65.
  m.Type({scan::kAlt, 0x4D, 0xCD, 0x4C, 0xCC});
  EXPECT_TRUE(m.BufferedKeys().empty());
  m.Type({scan::kAlt | scan::kBreakBit});
  // The digits build up a decimal number, 6 * 10 + 5 = 65 = 0x41. The word has a scan code of 0,
  // since no single key stands for the character.
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x0041});
}

TEST(KeyWordsTest, StandardReadSkipsKeysItCannotGiveAndReadsTheNext) {
  RawMachine m;
  m.Press(Plain(scan::kF11));
  m.Press(Ctrl(scan::kUp, true));
  m.Press(Plain(kA));
  // F11 and grey Ctrl+Up come first in the buffer and have no standard word. One read drops both
  // and returns the a behind them.
  EXPECT_EQ(m.machine().keyboard().ReadKey(false), 0x1E61);
  EXPECT_TRUE(m.BufferedKeys().empty());
}

TEST(KeyWordsTest, ScriptedKeysReachTheReader) {
  TestMachineOptions options;
  options.keys = "Ab<Ctrl-Left><Del><Enter><Ctrl-Left>";
  TestMachine t(options);
  pc::KeyboardBios& keyboard = t.machine().keyboard();
  EXPECT_EQ(keyboard.ReadKey(true), 0x1E41);
  EXPECT_EQ(keyboard.ReadKey(true), 0x3062);
  // The script holds Ctrl-Left twice: the enhanced read here gives 0x73E0, the standard read
  // further down 0x7300.
  EXPECT_EQ(keyboard.ReadKey(true), 0x73E0);
  EXPECT_EQ(keyboard.ReadKey(false), 0x5300);
  EXPECT_EQ(keyboard.ReadKey(false), 0x1C0D);
  EXPECT_EQ(keyboard.ReadKey(false), 0x7300);
  EXPECT_TRUE(t.terminal().script_used_up());
  // With the script used up no key can arrive, so the read throws where it would otherwise wait
  // without end.
  EXPECT_THROW(keyboard.ReadKey(), pc::ScriptExhausted);
}

}  // namespace
}  // namespace quillbex::testing
