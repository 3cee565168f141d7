// The fatal error report, the critical-error hook and the hooks' lifecycle.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/keyboard_control.h"
#include "console_rig.h"
#include "pc/board/type_ahead.h"

namespace quillbex::console {
namespace {

RuntimeError ErrorAt(int number, std::string_view module, uint16_t segment, uint16_t offset) {
  return RuntimeError(number, CodeLocation{module, segment, offset});
}

// The script's single key answers the request, so a used-up script shows that the report really
// waited for it.
TEST(FatalErrorReportTest, ShowsTheErrorLineThenAsksForAKey) {
  ConsoleRig rig("x");
  rig.console().PrintText("step", false);
  const int status = rig.console().FatalErrorReport(ErrorAt(5, "QUILLBEX", 0x1A2B, 0x00C4));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rig.Row(1), "step");
  EXPECT_EQ(rig.Row(2), "Error 05 occurred in module QUILLBEX at address 1A2B:00C4");
  EXPECT_EQ(rig.Row(3), "");
  EXPECT_EQ(rig.Row(4), "Hit any key to return to system");
  // The video cursor counts rows from 0, so 4 is the fifth row, just below the request on row 4.
  EXPECT_EQ(rig.machine().video().CursorPosition().row, 4);  // after the last line break
  EXPECT_TRUE(rig.test_machine().terminal().script_used_up());
}

struct LineCase {
  int number;
  std::string_view module;
  std::string line;
};

// Numbers are padded to two digits (2 prints as 02), and 1, 8 and 77 give the unprintable form
// without a number. The module name always fills eight places: AB gets six blanks and LONGERNAME
// is cut to LONGERNA.
TEST(FatalErrorReportTest, NumbersModulesAndAddresses) {
  for (const LineCase& c :
       {LineCase{76, "QUILLBEX", "Error 76 occurred in module QUILLBEX at address 0000:0000"},
        LineCase{2, "MAKEWIND", "Error 02 occurred in module MAKEWIND at address FFFF:0001"},
        LineCase{1, "QUILLBEX", "Unprintable error in module QUILLBEX at address 0000:0000"},
        LineCase{8, "QUILLBEX", "Unprintable error in module QUILLBEX at address 0000:0000"},
        LineCase{77, "AB", "Unprintable error in module AB       at address 0000:0000"},
        LineCase{53, "LONGERNAME", "Error 53 occurred in module LONGERNA at address 0000:0000"}}) {
    ConsoleRig rig("x");
    // One case has an address other than zero, which shows that both halves print as four
    // upper-case hex digits with leading zeros.
    const uint16_t segment = c.module == "MAKEWIND" ? 0xFFFF : 0;
    const uint16_t offset = c.module == "MAKEWIND" ? 1 : 0;
    rig.console().FatalErrorReport(ErrorAt(c.number, c.module, segment, offset));
    // Nothing is printed beforehand, yet the error stands on row 2: the report begins with a line
    // break even on an empty screen.
    EXPECT_EQ(rig.Row(2), c.line);
  }
}

TEST(FatalErrorReportTest, ClosesFilesIgnoringTheirErrorsAndGivesTheMachineBack) {
  ConsoleRig rig("x");
  pc::Machine& machine = rig.machine();
  int closed = 0;
  // Mode 2 sets bit 7 of port 61h, which holds an XT's keyboard off. The report has to clear it
  // before it waits, or the answering key would be lost.
  SetKeyboardEnable(machine, 2);  // as the access check leaves it
  rig.console().FatalErrorReport(ErrorAt(61, "QUILLBEX", 0, 0), [&closed] {
    // Counting comes before raising, so a count of 1 shows that the callback ran once and that its
    // error did not stop the report.
    ++closed;
    Raise(err::kBadFileNumber);
  });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(machine.In(0x61), 0x4C);  // the keyboard is let through
  EXPECT_FALSE(machine.GetCriticalErrorVector());
  EXPECT_TRUE(rig.test_machine().terminal().script_used_up());  // the key did arrive
}

TEST(FatalErrorReportTest, ThrowsAwayKeysTypedBeforeTheRequest) {
  ConsoleRig rig("x");
  // This is the key word for a: scan code 1Eh in the high byte, character 61h in the low one. If
  // the report took it as the answer, the script's x would be left over and the next check would
  // fail.
  pc::TypeAhead(rig.machine().memory()).Push(0x1E61);
  rig.console().FatalErrorReport(ErrorAt(5, "QUILLBEX", 0, 0));
  EXPECT_TRUE(rig.test_machine().terminal().script_used_up());
  EXPECT_TRUE(pc::TypeAhead(rig.machine().memory()).Empty());
}

// A person who presses a key the moment the request shows: the key is typed as soon as a
// frame with the request reaches the terminal.
class PromptAnsweringTerminal : public ByteTerminal {
 public:
  using ByteTerminal::ByteTerminal;
  void Show(const pc::Frame& frame) override {
    ByteTerminal::Show(frame);
    // The flag limits this to one key, since later frames may still show the request.
    if (!typed_ && Shows(frame, "Hit any key to return to system")) {
      Type({0x2D, 0xAD});  // X pressed and let go
      typed_ = true;
    }
  }
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override {
    // The flag has to be set before the base class is called, because that throws when the queue
    // is empty. The report ends normally even then, so its result alone would not show that the
    // key was lost.
    if (typed_ && empty() && kind == pc::WaitKind::kKey) key_wait_after_typing_ = true;
    ByteTerminal::WaitUntil(deadline, kind);
  }
  bool typed() const { return typed_; }
  // Whether the program waited for a key after the key had been typed and taken.
  bool key_wait_after_typing() const { return key_wait_after_typing_; }

 private:
  static bool Shows(const pc::Frame& frame, std::string_view text) {
    std::string all;
    // The cells are joined without row breaks, so the text is found wherever it stands on the
    // screen.
    for (const pc::Cell& cell : frame.cells) all += static_cast<char>(cell.character);
    return all.find(text) != std::string::npos;
  }
  bool typed_ = false;
  bool key_wait_after_typing_ = false;
};

// A console installed on a machine with a terminal of the test's own.
template <typename TerminalType>
struct OwnTerminalRig {
  OwnTerminalRig() { console.Install(); }
  static pc::DosConfig Drives(const quillbex::testing::TempDir& drive_c) {
    pc::DosConfig dos;
    dos.drives['C'] = drive_c.path();
    return dos;
  }

  // The members are built in this order and each needs some of those above it. The console comes
  // last so that it is destroyed first, while the machine whose hooks it gives back still exists.
  quillbex::testing::TempDir drive_c;
  host::VirtualClock clock{pc::DosDateTime{2026, 12, 22, 9, 0, 0, 0}};
  host::MemoryClockStore clock_store;
  TerminalType terminal{clock};
  pc::Machine machine{{}, terminal, clock, clock_store, Drives(drive_c)};
  Console console{machine};
};

// The report must throw old keys away before it shows the request. If it did so afterwards, a key
// pressed at once would be lost and the person would have to press another.
TEST(FatalErrorReportTest, TakesAKeyTypedAsSoonAsTheRequestShows) {
  OwnTerminalRig<PromptAnsweringTerminal> rig;
  EXPECT_EQ(rig.console.FatalErrorReport(ErrorAt(5, "QUILLBEX", 0, 0)), 1);
  EXPECT_TRUE(rig.terminal.typed());
  EXPECT_FALSE(rig.terminal.key_wait_after_typing());  // the key was not thrown away
  EXPECT_TRUE(pc::TypeAhead(rig.machine.memory()).Empty());
}

// A terminal that hands over one key at a time, while the type-ahead has room, and keeps the
// rest, as a paste waits in a real terminal.
class HoldingTerminal : public ByteTerminal {
 public:
  using ByteTerminal::ByteTerminal;
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake intake) override {
    if (intake == pc::KeyIntake::kFull || held_.empty()) return {};
    std::vector<uint8_t> key = held_.front();
    held_.pop_front();
    return key;
  }
  // Emptying the BIOS type-ahead alone would not be enough: the keys held here would move up into
  // the free room and answer the request.
  void DiscardTypedKeys() override { held_.clear(); }
  // Held keys are kept apart from the base class's queue, so a wait for a key ends the run even
  // while some are still held.
  void Hold(const std::vector<uint8_t>& key) { held_.push_back(key); }
  size_t held() const { return held_.size(); }

 private:
  std::deque<std::vector<uint8_t>> held_;
};

TEST(FatalErrorReportTest, ThrowsAwayKeysStillWaitingInTheTerminal) {
  OwnTerminalRig<HoldingTerminal> rig;
  // The BIOS type-ahead has room for 15 keys, so at least 25 of the 40 are still in the terminal
  // when the report starts.
  for (int i = 0; i < 40; ++i) rig.terminal.Hold({0x1E, 0x9E});  // a paste of 40 A's
  rig.machine.ServiceInterrupts();
  // The report waits for a key of its own: with none coming, the rig ends the wait.
  EXPECT_EQ(rig.console.FatalErrorReport(ErrorAt(5, "QUILLBEX", 0, 0)), 1);
  EXPECT_EQ(rig.terminal.held(), 0u);
  EXPECT_TRUE(pc::TypeAhead(rig.machine.memory()).Empty());
}

// With an empty script the wait for a key ends in an exception, which the report has to absorb so
// that it still returns its status.
TEST(FatalErrorReportTest, EndsEvenWhenTheKeysAreUsedUp) {
  ConsoleRig rig;
  EXPECT_EQ(rig.console().FatalErrorReport(ErrorAt(71, "QUILLBEX", 0, 0)), 1);
  EXPECT_EQ(rig.Row(4), "Hit any key to return to system");
}

TEST(CriticalErrorHook, MapsTheCodeToTheErrorNumberAndRaisesIt) {
  using Code = pc::CriticalErrorCode;
  ConsoleRig rig;
  // Sector not found and read fault have no number of their own here and share 57 with the general
  // failure.
  for (const auto& [code, number] :
       {std::pair{Code::kWriteProtected, 70}, std::pair{Code::kUnknownUnit, 68},
        std::pair{Code::kDriveNotReady, 71}, std::pair{Code::kUnknownMedia, 72},
        std::pair{Code::kWriteFault, 25}, std::pair{Code::kGeneralFailure, 57},
        std::pair{Code::kSectorNotFound, 57}, std::pair{Code::kReadFault, 57}}) {
    // The hook takes the error's place from the program unit in force, which is why offset 0x0456
    // comes back in the caught error.
    ProgramUnit unit({"QUILLBEX", 0x0123, 0x0456});
    try {
      rig.machine().RaiseCriticalError(pc::CriticalError{2, true, code});
      ADD_FAILURE() << "no error for code " << static_cast<int>(code);
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), number);
      EXPECT_EQ(error.where().offset, 0x0456);
    }
  }
}

TEST(CriticalErrorHook, AFailingDosCallEndsInTheErrorNumber) {
  ConsoleRig rig;
  // A drive whose host directory is missing is not ready.
  std::error_code ignored;
  // The folder behind drive C goes while the machine is running. The failed open then passes
  // through the critical-error hook and arrives here as an exception.
  std::filesystem::remove_all(rig.test_machine().drive_c().path(), ignored);
  try {
    rig.machine().kernel().Open("C:\\X.DAT", pc::OpenAccess::kRead);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), err::kDiskNotReady);
  }
}

TEST(Hooks, InstallAndUninstallSwitchBreakCheckingAndTheVectors) {
  quillbex::testing::TestMachine test_machine;
  pc::Machine& machine = test_machine.machine();
  // Break checking starts switched on, so that restoring the old setting can be told from merely
  // leaving it off.
  machine.kernel().SetBreakCheck(true);
  {
    Console console(machine);
    console.Install();
    EXPECT_FALSE(machine.kernel().BreakCheck());
    EXPECT_TRUE(machine.GetCriticalErrorVector());
    console.Uninstall();
    EXPECT_TRUE(machine.kernel().BreakCheck());
    EXPECT_FALSE(machine.GetCriticalErrorVector());
    // The hooks are installed once more so that the destructor has something to undo at the end of
    // the block.
    console.Install();
  }
  EXPECT_TRUE(machine.kernel().BreakCheck());  // the console going gives everything back
}

TEST(Hooks, SuspendedTheBreakKeysActAsUsualAndTheCursorIsReadAgain) {
  pc::MachineConfig config;
  // On the 84-key keyboard a bare 46h with Ctrl held is Ctrl+Break. The 101-key one sends E0h
  // before it.
  config.keyboard = pc::KeyboardKind::k84;
  RawKeyboardRig rig(config);
  TrapBreakKeys(rig.console(), [] {});
  rig.console().SuspendHooks();
  rig.SetFlags(0x04);
  rig.Feed({0x46});
  EXPECT_TRUE(rig.BreakFlagSet());  // the BIOS saw Ctrl+Break
  EXPECT_FALSE(rig.console().filter().AnyPending());
  // The cursor is moved behind the console's back. Video positions count from 0 and the console's
  // from 1, so (5, 10) must be read back as row 6, column 11.
  rig.machine().video().SetCursorPosition(5, 10);
  rig.console().ResumeHooks();
  EXPECT_EQ(rig.console().CursorRow(), 6);
  EXPECT_EQ(rig.console().CursorColumn(), 11);
  rig.Feed({0x46});
  EXPECT_TRUE(rig.console().filter().Slot(15).pending);
}

TEST(Hooks, ResumedPausesCountTicksAgain) {
  ConsoleRig rig;
  rig.console().SuspendHooks();
  rig.console().ResumeHooks();
  const pc::Memory& memory = rig.machine().memory();
  const uint32_t before = memory.ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  rig.console().Pause(1);
  // One second is 18 whole timer ticks at about 18.2 a second, so the count shows that ticks are
  // still delivered after the hooks return.
  EXPECT_EQ(memory.ReadDword(pc::bda::kSegment, pc::bda::kTickCount) - before, 18u);
}

}  // namespace
}  // namespace quillbex::console
