/*
 * Checks how the console edits the keyboard flags and the control port, and how its keyboard hook
 * sorts scan codes. A trapped key or a pause request only leaves a mark during the interrupt. The
 * handler runs, or the pause begins, when the program next calls ServePending or prints a text, so
 * many tests look at the state both before and after such a call. Raw-byte tests compare the marks
 * with the bytes that reached the BIOS handler, and script tests follow the same path through
 * whole prompts.
 */
#include "console/keyboard_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_rig.h"

namespace quillbex::console {
namespace {

using Bytes = std::vector<uint8_t>;

// The machine class matters only to the keyboard gate tests, where an XT and an AT behave
// differently.
pc::MachineConfig Keyboard(pc::KeyboardKind kind,
                           pc::MachineClass machine_class = pc::MachineClass::kXt) {
  pc::MachineConfig config;
  config.keyboard = kind;
  config.machine_class = machine_class;
  return config;
}

// --- Lock keys, keyboard gate, keyboard kind -------------------------------------------------

struct LockCase {
  const char* name;
  void (*operation)(pc::Machine&, int16_t);
  int16_t mode;
  uint8_t before;
  uint8_t after;
};
// GoogleTest picks this up by overload and prints the case's name, where it would otherwise dump
// the struct's raw bytes.
void PrintTo(const LockCase& value, std::ostream* out) { *out << value.name; }

class LockKeys : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockKeys, EditTheFlagByteInPlace) {
  const LockCase& c = GetParam();
  RawKeyboardRig rig;
  rig.SetFlags(c.before);
  c.operation(rig.machine(), c.mode);
  EXPECT_EQ(rig.Flags(), c.after) << c.name;
}

// On sets one bit, 20h for Num Lock and 40h for Caps Lock. Off applies a mask: DFh clears Num Lock
// alone, but ABh clears bits 6, 4 and 2, so Scroll Lock and Ctrl go along with Caps Lock. Modes
// other than 1 and 2 leave the byte as it was.
INSTANTIATE_TEST_SUITE_P(Masks, LockKeys,
                         ::testing::Values(LockCase{"NumLockOffFF", SetNumLock, 2, 0xFF, 0xDF},
                                           LockCase{"CapsLockOffFF", SetCapsLock, 2, 0xFF, 0xAB},
                                           LockCase{"NumLockOn00", SetNumLock, 1, 0x00, 0x20},
                                           LockCase{"CapsLockOn00", SetCapsLock, 1, 0x00, 0x40},
                                           LockCase{"NumLockMode0", SetNumLock, 0, 0x5A, 0x5A},
                                           LockCase{"CapsLockMode3", SetCapsLock, 3, 0x5A, 0x5A},
                                           LockCase{"NumLockModeMinus1", SetNumLock, -1, 0xFF,
                                                    0xFF}),
                         [](const ::testing::TestParamInfo<LockCase>& param_info) {
                           // The string becomes part of the test's name, so it must be unique in
                           // the suite and free of spaces and dashes.
                           return std::string(param_info.param.name);
                         });

// Modes 2 and 1 give bytes that differ only in bit 7, CCh and 4Ch. Modes 7 and 0 each follow one
// of them and must leave the byte as it stands.
TEST(KeyboardEnable, WritesTheWholeControlByte) {
  RawKeyboardRig rig;
  SetKeyboardEnable(rig.machine(), 2);
  EXPECT_EQ(rig.machine().In(0x61), 0xCC);
  SetKeyboardEnable(rig.machine(), 7);
  EXPECT_EQ(rig.machine().In(0x61), 0xCC);
  SetKeyboardEnable(rig.machine(), 1);
  EXPECT_EQ(rig.machine().In(0x61), 0x4C);
  SetKeyboardEnable(rig.machine(), 0);
  EXPECT_EQ(rig.machine().In(0x61), 0x4C);
}

TEST(KeyboardEnable, AnXtHeldOffLosesKeysAndTypesAgainOnceLetThrough) {
  RawKeyboardRig rig(Keyboard(pc::KeyboardKind::k101, pc::MachineClass::kXt));
  SetKeyboardEnable(rig.machine(), 2);
  // A release is the key's scan code plus 80h, so 1Eh and 9Eh are one full keystroke. It is lost
  // and not merely delayed: only b is there once the gate opens.
  rig.Feed({0x1E, 0x9E});  // a
  EXPECT_TRUE(rig.TypeAhead().empty());
  SetKeyboardEnable(rig.machine(), 1);
  rig.Feed({0x30, 0xB0});  // b
  EXPECT_EQ(rig.TypeAhead(), (std::vector<uint16_t>{0x3062}));
}

// The same control byte does not stop an AT's keyboard, so the a arrives as scan code 1Eh with
// character 61h.
TEST(KeyboardEnable, AnAtKeepsTypingWhenHeldOff) {
  RawKeyboardRig rig(Keyboard(pc::KeyboardKind::k101, pc::MachineClass::kAt));
  SetKeyboardEnable(rig.machine(), 2);
  rig.Feed({0x1E, 0x9E});
  EXPECT_EQ(rig.TypeAhead(), (std::vector<uint16_t>{0x1E61}));
}

TEST(EnhancedKeyboardTest, FollowsTheKeyboardStatusBit) {
  RawKeyboardRig enhanced(Keyboard(pc::KeyboardKind::k101));
  RawKeyboardRig plain(Keyboard(pc::KeyboardKind::k84));
  EXPECT_EQ(EnhancedKeyboard(enhanced.machine()), 1);
  EXPECT_EQ(EnhancedKeyboard(plain.machine()), 0);
  // EFh sets every bit but bit 4, so the answer stays 0 only if that bit alone decides.
  plain.machine().memory().Write(pc::bda::kSegment, pc::bda::kKeyboardStatus, 0xEF);
  EXPECT_EQ(EnhancedKeyboard(plain.machine()), 0);
}

// --- The trap table --------------------------------------------------------------------------

TEST(TrapBreakKeysTest, DefinesTheElevenSlots) {
  // The pairs are shift state and scan code for slots 15 to 25 in order: 46h is Break or Scroll
  // Lock, 2Eh is C. In the state, 04h is Ctrl, 03h both Shift bits, 20h Num Lock and 40h Caps
  // Lock, so 67h is Ctrl+Shift with both locks on.
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {0x04, 0x46}, {0x07, 0x46}, {0x44, 0x46}, {0x47, 0x46}, {0x64, 0x46}, {0x24, 0x46},
      {0x27, 0x46}, {0x67, 0x46}, {0x04, 0x2E}, {0x07, 0x2E}, {0x44, 0x2E}};
  for (const pc::KeyboardKind kind : {pc::KeyboardKind::k84, pc::KeyboardKind::k101}) {
    RawKeyboardRig rig(Keyboard(kind));
    int served = 0;
    TrapBreakKeys(rig.console(), [&served] { ++served; });
    // A 101-key keyboard sends Break behind an E0h prefix, which the slot marks with 80h: slot 15
    // is 84h there and 04h on an 84-key one. C has no prefix, so its three slots are the same on
    // both.
    const uint8_t extended = kind == pc::KeyboardKind::k101 ? 0x80 : 0x00;
    for (int number = 15; number <= 25; ++number) {
      const KeyTrap& slot = rig.console().filter().Slot(number);
      const auto& [shift, code] = expected[static_cast<size_t>(number - 15)];
      const uint8_t with_e = code == 0x46 ? static_cast<uint8_t>(shift | extended) : shift;
      EXPECT_EQ(slot.shift_state, with_e) << "slot " << number;
      EXPECT_EQ(slot.scan_code, code) << "slot " << number;
      EXPECT_TRUE(slot.on);
      EXPECT_FALSE(slot.pending);
      // Calling an empty handler would throw, so the test stops here if one is missing.
      ASSERT_TRUE(slot.handler);
      slot.handler();
    }
    EXPECT_EQ(served, 11);
  }
}

TEST(TrapBreakKeysTest, SwitchesTheLocksOffWithTheirMasks) {
  RawKeyboardRig rig;
  rig.SetFlags(0xFF);
  TrapBreakKeys(rig.console(), [] {});
  // The two masks together leave 8Bh.
  EXPECT_EQ(rig.Flags(), 0xFF & 0xAB & 0xDF);  // Scroll Lock and the Ctrl bit go too
}

// --- The filter, driven by raw scan codes ----------------------------------------------------

struct FilterCase {
  const char* name;
  pc::KeyboardKind keyboard;
  bool traps;     // TrapBreakKeys first
  uint8_t flags;  // 0040:0017 while the bytes come
  Bytes bytes;
  std::optional<int> slot;  // the slot left pending
  Bytes to_bios;            // the bytes that reach the BIOS handler
};
void PrintTo(const FilterCase& value, std::ostream* out) { *out << value.name; }

class Filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filter, SwallowsOrPassesOn) {
  const FilterCase& c = GetParam();
  RawKeyboardRig rig(Keyboard(c.keyboard));
  if (c.traps) TrapBreakKeys(rig.console(), [] {});
  // The flags are set after the traps, because setting the traps switches the locks off and would
  // clear the Ctrl bit too.
  rig.SetFlags(c.flags);
  rig.Feed(c.bytes);
  for (int number = 15; number <= 25; ++number) {
    // An empty optional equals no number, so a case without a slot requires all eleven to stay
    // clear.
    EXPECT_EQ(rig.console().filter().Slot(number).pending, c.slot == number)
        << c.name << ": slot " << number;
  }
  EXPECT_EQ(rig.bios_bytes(), c.to_bios) << c.name;
  EXPECT_FALSE(rig.BreakFlagSet()) << c.name;
  EXPECT_FALSE(rig.console().filter().paused());
}

constexpr auto k84 = pc::KeyboardKind::k84;
constexpr auto k101 = pc::KeyboardKind::k101;

// Either Shift key counts as both: 65h with a prefix becomes 67h plus 80h and matches slot 22.
// Insert and Scroll Lock are left out, so 94h counts as 04h. With Ctrl held, 46h is swallowed even
// where no slot matches, while an unmatched C goes on to the BIOS. The E0h prefix reaches the BIOS
// in any case, since it comes before the key that decides.
INSTANTIATE_TEST_SUITE_P(
    Rules, Filter,
    ::testing::Values(
        FilterCase{"CtrlBreak84", k84, true, 0x04, {0x46}, 15, {}},
        FilterCase{"CtrlRightShiftBreak84", k84, true, 0x05, {0x46}, 16, {}},
        FilterCase{"CtrlLeftShiftBreak84", k84, true, 0x06, {0x46}, 16, {}},
        FilterCase{"CtrlBreakCaps84", k84, true, 0x44, {0x46}, 17, {}},
        FilterCase{"CtrlShiftBreakCaps84", k84, true, 0x46, {0x46}, 18, {}},
        FilterCase{"CtrlBreakCapsNum84", k84, true, 0x64, {0x46}, 19, {}},
        FilterCase{"CtrlBreakNum84", k84, true, 0x24, {0x46}, 20, {}},
        FilterCase{"CtrlShiftBreakNum84", k84, true, 0x25, {0x46}, 21, {}},
        FilterCase{"CtrlShiftBreakCapsNum84", k84, true, 0x66, {0x46}, 22, {}},
        FilterCase{"ScrollLockAndInsertTakeNoPart", k84, true, 0x94, {0x46}, 15, {}},
        FilterCase{"CtrlPause101", k101, true, 0x04, {0xE0, 0x46}, 15, {0xE0}},
        FilterCase{"CtrlShiftPauseCapsNum101", k101, true, 0x65, {0xE0, 0x46}, 22, {0xE0}},
        FilterCase{"CtrlScrollLock101MatchesNoSlot", k101, true, 0x04, {0x46}, std::nullopt, {}},
        FilterCase{"CtrlC", k101, true, 0x04, {0x2E}, 23, {}},
        FilterCase{"CtrlShiftC", k101, true, 0x06, {0x2E}, 24, {}},
        FilterCase{"CtrlCCaps", k84, true, 0x44, {0x2E}, 25, {}},
        FilterCase{"CtrlCBehindPrefixIsNoSlot",
                   k101,
                   true,
                   0x04,
                   {0xE0, 0x2E},
                   std::nullopt,
                   {0xE0, 0x2E}},
        FilterCase{"CtrlCNumLockReachesBios", k101, true, 0x24, {0x2E}, std::nullopt, {0x2E}},
        FilterCase{"CtrlAltCReachesBios", k101, true, 0x0C, {0x2E}, std::nullopt, {0x2E}},
        FilterCase{"CtrlAltScrollLockSwallowed", k84, true, 0x0C, {0x46}, std::nullopt, {}},
        FilterCase{"CtrlAltNumLockSwallowed", k84, true, 0x0C, {0x45}, std::nullopt, {}},
        FilterCase{"ReleaseNeverMatches", k84, true, 0x04, {0xC6}, std::nullopt, {0xC6}},
        FilterCase{"CtrlBreakWithoutTrapsSwallowed", k84, false, 0x04, {0x46}, std::nullopt, {}},
        FilterCase{"OtherKeysPassUnchanged",
                   k101,
                   true,
                   0x00,
                   {0x1E, 0x9E, 0xE0, 0x4B},
                   std::nullopt,
                   {0x1E, 0x9E, 0xE0, 0x4B}},
        FilterCase{
            "ScrollLockAlonePasses", k84, true, 0x00, {0x46, 0xC6}, std::nullopt, {0x46, 0xC6}}),
    [](const ::testing::TestParamInfo<FilterCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(FilterSwallow, AcknowledgesAndEndsTheInterruptItself) {
  RawKeyboardRig rig(Keyboard(k84));
  TrapBreakKeys(rig.console(), [] {});
  rig.SetFlags(0x04);
  // A swallowed byte never reaches the BIOS handler, which would otherwise acknowledge the
  // keyboard and signal the end of the interrupt. The filter must do both itself, or no further
  // key could come in.
  const uint64_t eois = rig.machine().end_of_interrupts();
  const uint8_t control = rig.machine().In(0x61);
  rig.Feed({0x46});
  EXPECT_EQ(rig.machine().end_of_interrupts(), eois + 1);
  EXPECT_EQ(rig.machine().In(0x61), control);  // the acknowledge puts the old value back
  EXPECT_TRUE(rig.TypeAhead().empty());
}

TEST(FilterServe, RunsPendingHandlersOutsideTheInterruptOnce) {
  RawKeyboardRig rig(Keyboard(k84));
  int served = 0;
  TrapBreakKeys(rig.console(), [&served, &rig] {
    EXPECT_FALSE(rig.machine().in_interrupt());
    ++served;
  });
  rig.SetFlags(0x04);
  // Two different slots are marked, 15 for Break and 23 for C, so one call to serve them runs the
  // handler twice.
  rig.Feed({0x46, 0x2E});
  EXPECT_EQ(served, 0);
  EXPECT_TRUE(rig.console().filter().AnyPending());
  rig.console().ServePending();
  EXPECT_EQ(served, 2);
  EXPECT_FALSE(rig.console().filter().AnyPending());
  // Serving clears the marks, so a second call finds nothing to run.
  rig.console().ServePending();
  EXPECT_EQ(served, 2);
}

// --- The pause (Ctrl+Num Lock) ---------------------------------------------------------------

TEST(FilterPause, CtrlNumLockPausesUntilAnOrdinaryKeyWhichIsSwallowed) {
  RawKeyboardRig rig(Keyboard(k101));
  TrapBreakKeys(rig.console(), [] {});
  rig.SetFlags(0x04);
  rig.Feed({0x45});
  EXPECT_TRUE(rig.bios_bytes().empty());
  EXPECT_FALSE(rig.console().filter().paused());  // the flow has not looked yet
  // Ctrl has to be up for the bytes that follow, or 46h among them would count as Ctrl+Break
  // instead of plain Scroll Lock.
  rig.SetFlags(0x00);
  // Caps Lock, Alt, Insert, Num Lock and Scroll Lock do not end it and are swallowed; the
  // Shift keys go on to the BIOS; the A key ends the pause and is swallowed.
  rig.terminal().Type(
      {0x3A, 0xBA, 0x38, 0xB8, 0x52, 0xD2, 0x45, 0xC5, 0x46, 0xC6, 0x2A, 0xAA, 0x1E, 0x9E});
  // The pause begins inside this call and takes the queued bytes itself. They were therefore only
  // typed and not fed, which would have delivered them before the pause.
  rig.console().ServePending();
  EXPECT_FALSE(rig.console().filter().paused());
  EXPECT_EQ(rig.bios_bytes(), (Bytes{0x2A, 0xAA}));
  EXPECT_EQ(rig.Flags(), 0x00);  // no lock toggled, no Insert
  EXPECT_TRUE(rig.TypeAhead().empty());
  // Keys after the pause go on as usual.
  rig.Feed({0x30, 0xB0});
  EXPECT_EQ(rig.TypeAhead(), (std::vector<uint16_t>{0x3062}));
}

TEST(FilterPause, CtrlBreakThatNoSlotMatchesEndsThePause) {
  RawKeyboardRig rig(Keyboard(k84));
  // No traps are set here, so Ctrl+Break has no slot to match and ends the pause like an ordinary
  // key. With a matching slot the pause would go on.
  rig.SetFlags(0x04);
  rig.Feed({0x45});
  rig.terminal().Type({0x46});
  rig.console().ServePending();
  EXPECT_FALSE(rig.console().filter().paused());
  EXPECT_TRUE(rig.bios_bytes().empty());
}

TEST(FilterPause, WhilePausedAReleaseOfATrappedKeyMatchesItsSlot) {
  RawKeyboardRig rig(Keyboard(k84));
  int served = 0;
  TrapBreakKeys(rig.console(), [&served] { ++served; });
  rig.SetFlags(0x04);
  rig.Feed({0x45});
  // The Break release (C6h) counts as Ctrl+Break while paused: slot 15, the pause goes on;
  // the A key (Ctrl still held) ends it.
  rig.terminal().Type({0xC6, 0x1E});
  rig.console().ServePending();
  // The handler has run by the time the call returns, though its key came in during the pause.
  EXPECT_EQ(served, 1);
  EXPECT_FALSE(rig.console().filter().paused());
  EXPECT_TRUE(rig.bios_bytes().empty());
}

TEST(FilterPause, APrefixWhoseKeyIsSwallowedLeavesTheBiosNoHalfKey) {
  // Ctrl+Break on a 101-key keyboard during the pause: Ctrl, E0h 46h, E0h C6h, Ctrl released.
  // Both prefixed codes are swallowed (slot 15); the prefixes must not pair with the Ctrl
  // release, which would then count as the right Ctrl's and leave Ctrl held.
  RawKeyboardRig rig(Keyboard(k101));
  TrapBreakKeys(rig.console(), [] {});
  rig.SetFlags(0x04);
  rig.Feed({0x45});
  // Ctrl starts up because the 1Dh in the bytes goes on to the BIOS and sets the flag itself, and
  // 9Dh must clear it again.
  rig.SetFlags(0x00);
  rig.terminal().Type({0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D, 0x1E, 0x9E});
  rig.console().ServePending();
  EXPECT_FALSE(rig.console().filter().paused());
  EXPECT_EQ(rig.Flags() & 0x04, 0);  // Ctrl released
  // Bits 0 and 1 note an E1h or E0h prefix whose key is still to come. One left set would change
  // the meaning of the next byte.
  EXPECT_EQ(rig.machine().memory().Read(pc::bda::kSegment, pc::bda::kKeyboardStatus) & 0x03, 0);
  // The Pause key's own sequence while paused leaves nothing half done either.
  rig.SetFlags(0x04);
  rig.Feed({0x45});
  rig.SetFlags(0x00);
  rig.terminal().Type({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E, 0x9E});
  rig.console().ServePending();
  EXPECT_EQ(rig.machine().memory().Read(pc::bda::kSegment, pc::bda::kKeyboardStatus) & 0x03, 0);
  rig.Feed({0x32, 0xB2});
  EXPECT_EQ(rig.TypeAhead(), (std::vector<uint16_t>{0x326D}));  // m, not Enter or Ctrl+M
}

TEST(PauseKey, CtrlBreakDuringThePauseLeavesTheNextLettersAsTyped) {
  ConsoleRig rig("ab<Ctrl-NumLock>c<Enter><Ctrl-Break>xSMITH<Enter>");
  TrapBreakKeys(rig.console(), [] {});
  // Ctrl+Num Lock is typed in the middle of the line, but the pause waits for the next step, so c
  // and Enter still belong to this line.
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "abc");
  rig.console().PrintText("", true);  // the pause: Ctrl+Break goes by, x ends it
  EXPECT_FALSE(rig.console().filter().paused());
  // A Ctrl flag left set by the Break sequence would turn these letters into control characters.
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "SMITH");
}

// --- Break keys typed at a prompt (key scripts) ---------------------------------------------

struct PromptCase {
  const char* name;
  pc::KeyboardKind keyboard;
  std::string keys;
  int trapped;  // handler runs once the flow looks again
};
void PrintTo(const PromptCase& value, std::ostream* out) { *out << value.name; }

class BreakKeysAtAPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(BreakKeysAtAPrompt, LeaveTheLineUnchangedAndThePromptWaiting) {
  const PromptCase& c = GetParam();
  ConsoleRig rig(c.keys, Keyboard(c.keyboard));
  int served = 0;
  TrapBreakKeys(rig.console(), [&served] { ++served; });
  EXPECT_EQ(rig.console().ReadLine("? ").Bytes(), "abc") << c.name;
  EXPECT_EQ(served, 0) << c.name;  // the line input finishes first
  // The empty text prints nothing of interest. It only gives the console the step at which it
  // serves what is pending.
  rig.console().PrintText("", true);
  EXPECT_EQ(served, c.trapped) << c.name;
  EXPECT_EQ(rig.beeps(), 0) << c.name;
  EXPECT_EQ(rig.machine().memory().Read(pc::bda::kSegment, pc::bda::kBreakFlag) & 0x80, 0);
}

// The same Ctrl+Scroll Lock is trapped on the 84-key keyboard, where it shares Break's code, but
// not on the 101-key one, where the prefix is missing. Scripts that switch a lock on switch it off
// again, so the rest of the line comes out as plain abc.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BreakKeysAtAPrompt,
    ::testing::Values(
        PromptCase{"CtrlBreak101", k101, "ab<Ctrl-Break>c<Enter>", 1},
        PromptCase{"CtrlBreak84", k84, "ab<Ctrl-Break>c<Enter>", 1},
        PromptCase{"CtrlShiftBreak", k101, "a<Ctrl-Shift-Break>bc<Enter>", 1},
        PromptCase{"CtrlBreakCapsLock", k84, "<CapsLock><Ctrl-Break><CapsLock>abc<Enter>", 1},
        PromptCase{"CtrlScrollLock101NoSlot", k101, "ab<Ctrl-ScrollLock>c<Enter>", 0},
        PromptCase{"CtrlScrollLock84", k84, "ab<Ctrl-ScrollLock>c<Enter>", 1},
        PromptCase{"CtrlC", k101, "ab<Ctrl-C>c<Enter>", 1},
        PromptCase{"CtrlShiftC", k101, "ab<Ctrl-Shift-C>c<Enter>", 1},
        PromptCase{"CtrlCNumLockIgnoredByTheLine", k101, "ab<NumLock><Ctrl-C><NumLock>c<Enter>", 0},
        PromptCase{"CtrlAltScrollLock", k101, "ab<Ctrl-Alt-ScrollLock>c<Enter>", 0},
        PromptCase{"CtrlAltNumLock", k84, "ab<Ctrl-Alt-NumLock>c<Enter>", 0},
        PromptCase{"LockKeysAndScrollLock", k84, "a<ScrollLock>b<ScrollLock><Ctrl-Break>c<Enter>",
                   1}),
    [](const ::testing::TestParamInfo<PromptCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(PauseKey, CtrlNumLockPausesAtTheNextStepUntilAnOrdinaryKey) {
  ConsoleRig rig("ab<Ctrl-NumLock>c<Enter><CapsLock><Insert><Shift>xyz<Enter>");
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "abc");
  EXPECT_FALSE(rig.console().filter().paused());
  // The next step pauses; Caps Lock, Insert and Shift do not end it, x does and is swallowed.
  rig.console().PrintText("go on", true);
  EXPECT_FALSE(rig.console().filter().paused());
  EXPECT_EQ(rig.Row(2), "go on");
  // C0h covers the Insert and Caps Lock bits: both keys were swallowed during the pause, so
  // neither state was toggled.
  EXPECT_EQ(rig.machine().memory().Read(pc::bda::kSegment, pc::bda::kKeyboardFlags) & 0xC0, 0);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "yz");
}

TEST(PauseKey, PausedWithNoKeysLeftAHeadlessRunEnds) {
  ConsoleRig rig("<Ctrl-NumLock>");
  // The poll types Ctrl+Num Lock, which leaves no key, and then finds the script used up.
  EXPECT_THROW(rig.console().PollKey(), pc::ScriptExhausted);
  EXPECT_THROW(rig.console().ServePending(), pc::ScriptExhausted);
  // The exception leaves the wait from inside, with no key having ended the pause, so the filter
  // still counts as paused.
  EXPECT_TRUE(rig.console().filter().paused());
}

TEST(PauseKey, AKeyWaitingInTheTypeAheadDoesNotKeepThePauseFromItsEndingKey) {
  // a is typed during a pause and waits in the type-ahead when Ctrl+Num Lock pauses the
  // program; the person's next key ends that pause all the same.
  ConsoleRig rig("<wait 1>a<wait 1><Ctrl-NumLock>xq<Enter>");
  rig.console().Pause(3);
  rig.console().Pause(3);
  // The pause has to ask for new keys although the type-ahead is not empty. If a waiting key held
  // them back, x could never arrive and the pause would not end.
  rig.console().ServePending();
  EXPECT_FALSE(rig.console().filter().paused());
  // The a stayed in the type-ahead throughout and x was swallowed, so the line is a followed by q.
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "aq");
}

}  // namespace
}  // namespace quillbex::console
