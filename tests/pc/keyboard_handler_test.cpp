#include <gtest/gtest.h>

#include "pc/bios/keystroke.h"
#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::Keystroke;
namespace scan = pc::scan;
namespace bda = pc::bda;

constexpr uint8_t Up(uint8_t code) { return static_cast<uint8_t>(code | scan::kBreakBit); }

TEST(KeyboardHandlerTest, ShiftCtrlAndAltFlagsFollowMakeAndBreak) {
  RawMachine m;
  m.Type({scan::kLeftShift});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x02);
  m.Type({scan::kRightShift, scan::kAlt});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x0B);
  m.Type({Up(scan::kLeftShift), Up(scan::kRightShift), Up(scan::kAlt)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);

  // Left Ctrl and right Ctrl (behind E0h) are held apart; Ctrl stays down while either is.
  m.Type({scan::kCtrl, scan::kExtendedPrefix, scan::kCtrl});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x04);
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags2) & 0x01, 0x01);
  EXPECT_EQ(m.Bda(bda::kKeyboardStatus) & 0x04, 0x04);
  m.Type({Up(scan::kCtrl)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x04);
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags2) & 0x01, 0x00);
  m.Type({scan::kExtendedPrefix, Up(scan::kCtrl)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);
  EXPECT_EQ(m.Bda(bda::kKeyboardStatus), 0x10);  // only the 101-key bit is left
}

TEST(KeyboardHandlerTest, LockKeysToggleOncePerPress) {
  RawMachine m;
  // Caps Lock held down repeats its make code: one toggle only.
  m.Type({scan::kCapsLock, scan::kCapsLock});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x40);
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags2), 0x40);
  m.Type({Up(scan::kCapsLock), scan::kNumLock, Up(scan::kNumLock), scan::kScrollLock,
          Up(scan::kScrollLock)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x70);
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags2), 0x00);
  EXPECT_EQ(m.Bda(bda::kLeds) & 0x07, 0x07);
  m.Type({scan::kCapsLock, Up(scan::kCapsLock)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x30);
  EXPECT_TRUE(m.BufferedKeys().empty());
}

TEST(KeyboardHandlerTest, InsertTogglesItsStateAndIsStored) {
  RawMachine m;
  m.Type({scan::kExtendedPrefix, scan::kInsert, scan::kExtendedPrefix, scan::kInsert});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x80);  // the repeat did not toggle it back
  m.Type({scan::kExtendedPrefix, Up(scan::kInsert), scan::kInsert, Up(scan::kInsert)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);
  EXPECT_EQ(m.BufferedKeys(), (std::vector<uint16_t>{0x52E0, 0x5200}));
  // With Num Lock on the keypad key types 0 and leaves the Insert state alone.
  m.Type({scan::kNumLock, Up(scan::kNumLock), scan::kInsert, Up(scan::kInsert)});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x20);
  EXPECT_EQ(m.BufferedKeys().back(), 0x5230);
}

TEST(KeyboardHandlerTest, TheKeyboardsOwnShiftsAroundGreyKeysAreIgnored) {
  RawMachine m;
  // Grey Home with Num Lock on, as a 101-key keyboard sends it: E0 2A E0 47 E0 C7 E0 AA.
  m.Type({scan::kNumLock, Up(scan::kNumLock)});
  m.Type({0xE0, 0x2A, 0xE0, 0x47});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x20);
  m.Type({0xE0, 0xC7, 0xE0, 0xAA});
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x47E0});
}

TEST(KeyboardHandlerTest, CtrlBreakEmptiesTheBufferAndCallsTheBreakVector) {
  struct Case {
    const char* name;
    pc::KeyboardKind keyboard;
    bool extended;
  };
  for (const Case& c : {Case{"84-key Ctrl+Scroll Lock", pc::KeyboardKind::k84, false},
                        Case{"101-key Ctrl+Pause", pc::KeyboardKind::k101, true}}) {
    SCOPED_TRACE(c.name);
    pc::MachineConfig config;
    config.keyboard = c.keyboard;
    RawMachine m(config);
    int breaks = 0;
    m.machine().SetVector(pc::vec::kBreak, [&] {
      ++breaks;
      EXPECT_TRUE(m.machine().in_interrupt());
    });
    m.Press(CharacterKey('a'));
    m.Press(CharacterKey('b'));
    m.Type(pc::ScanBytes(Keystroke{scan::kScrollLock, c.extended, false, true, false}));
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(m.Bda(bda::kBreakFlag) & 0x80, 0x80);
    EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x0000});
    EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);  // Scroll Lock not toggled, Ctrl released
    EXPECT_EQ(m.machine().keyboard().ReadKey(), 0x0000);
  }
}

TEST(KeyboardHandlerTest, PauseSequenceIsIgnored) {
  RawMachine m;
  int breaks = 0;
  m.machine().SetVector(pc::vec::kBreak, [&] { ++breaks; });
  const uint64_t eois = m.machine().end_of_interrupts();
  m.Type({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags2), 0x00);
  EXPECT_EQ(m.Bda(bda::kKeyboardStatus), 0x10);
  EXPECT_TRUE(m.BufferedKeys().empty());
  EXPECT_EQ(breaks, 0);
  EXPECT_EQ(m.machine().end_of_interrupts() - eois, 6u);
  // Ctrl+Num Lock, the 84-key Pause, neither toggles Num Lock nor types anything.
  m.Type(pc::ScanBytes(Keystroke{scan::kNumLock, false, false, true, false}));
  EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0x00);
  EXPECT_TRUE(m.BufferedKeys().empty());
  // And the next key is an ordinary one.
  m.Press(CharacterKey('z'));
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x2C7A});
}

TEST(KeyboardHandlerTest, EveryByteIsAcknowledgedOnce) {
  RawMachine m;
  const uint64_t before = m.machine().end_of_interrupts();
  const std::vector<uint8_t> bytes = pc::ScanBytes(Keystroke{scan::kLeft, true, true, true, false});
  m.Type(bytes);
  EXPECT_EQ(m.machine().end_of_interrupts() - before, bytes.size());
}

TEST(KeyboardHandlerTest, TypeAheadHoldsFifteenKeysAndBeepsWhenFull) {
  RawMachine m;
  const std::string typed = "abcdefghijklmnopq";  // 17 keys
  for (const char c : typed) m.Press(CharacterKey(c));
  EXPECT_EQ(m.terminal().beeps, 2);
  ASSERT_EQ(m.BufferedKeys().size(), 15u);
  std::string read;
  for (int i = 0; i < 15; ++i) read += static_cast<char>(m.machine().keyboard().ReadKey() & 0xFF);
  EXPECT_EQ(read, "abcdefghijklmno");

  // The ring wraps: after the reads the whole buffer is free again.
  for (const char c : std::string("0123456789")) m.Press(CharacterKey(c));
  read.clear();
  for (int i = 0; i < 10; ++i) read += static_cast<char>(m.machine().keyboard().ReadKey() & 0xFF);
  EXPECT_EQ(read, "0123456789");
  EXPECT_EQ(m.terminal().beeps, 2);
}

TEST(KeyboardHandlerTest, ShiftFlagsReadTheFlagByte) {
  RawMachine m;
  m.Type({scan::kAlt, scan::kCapsLock});
  EXPECT_EQ(m.machine().keyboard().ShiftFlags(), 0x48);
  // The BIOS goes by the byte: a program that clears Ctrl there makes Ctrl count as up.
  m.Type({scan::kCtrl});
  m.SetBda(bda::kKeyboardFlags, m.Bda(bda::kKeyboardFlags) & 0xAB);
  m.Type({Up(scan::kAlt)});
  m.Type({scan::kC, Up(scan::kC)});
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x2E63});
}

}  // namespace
}  // namespace quillbex::testing
