// The run as a whole: switches, colours, the screen height at the end, trapped keys.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

// The attribute of the first cell on the screen the logon left.
int FirstCellAttribute(TestMachine& machine) {
  const std::optional<pc::Frame> screen = machine.ScreenBeforeClosingTitle();
  return screen ? screen->At(0, 0).attribute : -1;
}

TEST(ProgramTest, ColoursComeFromTheSwitches) {
  struct Case {
    const char* tail;
    int attribute;  // of the name prompts: the normal colours
  };
  for (const Case& c : {Case{"", 0x6B}, Case{"/m", 0x07}, Case{"-q /n", 0x6B}, Case{"XM", 0x6B},
                        Case{"q m", 0x07}}) {
    TestMachineOptions options = Options("john<Enter>smith<Enter>");
    options.command_tail = c.tail;
    TestMachine machine(options);
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0) << c.tail;
    EXPECT_EQ(FirstCellAttribute(machine), c.attribute) << '"' << c.tail << '"';
  }
}

TEST(ProgramTest, TheAdapterDecidesTheColoursAndWhetherTheScreenCopyWaits) {
  struct Case {
    const char* name;
    pc::AdapterKind adapter;
    std::optional<uint8_t> mode;
    uint8_t ega_switches;
    int attribute;      // of the name prompts: the normal colours
    bool waiting_copy;  // the saved screen is copied during the retrace (class -1)
  };
  const Case cases[] = {
      {"vga", pc::AdapterKind::kVga, std::nullopt, 0x09, 0x6B, false},
      {"vga in mode 7", pc::AdapterKind::kVga, 7, 0x09, 0x07, false},
      {"mcga", pc::AdapterKind::kMcga, std::nullopt, 0x09, 0x6B, false},
      {"ega, enhanced display", pc::AdapterKind::kEga, std::nullopt, 0x09, 0x6B, false},
      {"ega, monochrome display", pc::AdapterKind::kEga, std::nullopt, 0x04, 0x6B, true},
      {"cga", pc::AdapterKind::kCga, std::nullopt, 0x09, 0x6B, true},
      {"mda", pc::AdapterKind::kMda, std::nullopt, 0x09, 0x07, false},
      {"hercules", pc::AdapterKind::kHercules, std::nullopt, 0x09, 0x6B, false},
      {"incolor", pc::AdapterKind::kHerculesInColor, std::nullopt, 0x09, 0x6B, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The CRT status reads of a run that saves and restores the screen, less those of the same
    // run with /N: what the two copies of the 2,000 cells read.
    uint64_t reads[2] = {};
    for (const bool saved : {true, false}) {
      TestMachineOptions options = Options("john<Enter>smith<Enter>");
      options.machine.adapter = c.adapter;
      options.machine.initial_mode = c.mode;
      options.machine.ega_switches = c.ega_switches;
      options.machine.bios_rows_byte = 24;  // a 25-row screen, saved also where no BIOS counts
      options.command_tail = saved ? "" : "/n";
      TestMachine machine(options);
      PrepareDrive(machine);
      EXPECT_EQ(RunLogon(machine).status, 0);
      EXPECT_EQ(FirstCellAttribute(machine), c.attribute);
      reads[saved ? 0 : 1] = machine.machine().crt_status_reads();
    }
    if (c.waiting_copy) {
      // At least two reads for each cell's new retrace, in the save and in the restore.
      EXPECT_GE(reads[0] - reads[1], 2u * 2u * 2000u);
    } else {
      EXPECT_EQ(reads[0], reads[1]);
    }
  }
}

TEST(ProgramTest, TheEndGivesBackTheUsersScreenHeight) {
  for (const auto& [bios_byte, rows] : {std::pair{24, 25}, std::pair{42, 43}, std::pair{49, 50}}) {
    TestMachineOptions options = Options("john<Enter>smith<Enter>");
    options.machine.bios_rows_byte = static_cast<uint8_t>(bios_byte);
    TestMachine machine(options);
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0);
    EXPECT_EQ(machine.machine().ScreenRows(), rows) << "byte " << bios_byte;
  }
}

TEST(ProgramTest, AHeightTheDisplayCannotShowIsReportedOverTheClosingTitle) {
  // An EGA started with a 50-row count: the 25-row screen with the closing title is kept, and
  // the report stands over it.
  TestMachineOptions options = Options("john<Enter>smith<Enter><Enter>");
  options.machine.adapter = pc::AdapterKind::kEga;
  options.machine.bios_rows_byte = 49;
  TestMachine machine(options);
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 1);
  EXPECT_EQ(machine.machine().ScreenRows(), 25);
  const std::string screen = machine.Screen();
  EXPECT_NE(screen.find("The Quillbex Version 6.1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Error 05 occurred"), std::string::npos) << screen;
}

TEST(ProgramTest, TheNormalEndAndTheErrorReportGiveTheHooksBack) {
  for (const bool fail : {false, true}) {
    TestMachine machine(Options("john<Enter>smith<Enter><Enter>"));
    PrepareDrive(machine);
    if (fail) machine.drive_c().WriteFile("LOGDIR.DAT", "");
    machine.machine().kernel().SetBreakCheck(true);
    EXPECT_EQ(RunLogon(machine).status, fail ? 1 : 0);
    EXPECT_TRUE(machine.machine().kernel().BreakCheck()) << fail;
  }
}

TEST(ProgramTest, TrappedBreakKeysAtAPromptChangeNothing) {
  TestMachine machine(Options("jo<Ctrl-Break>hn<Ctrl-Shift-C><Enter>smith<Enter>"));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 12), "JOHN SMITH\r\n");
}

TEST(ProgramTest, TheLockOutHoldsTheKeyboardOffAndIdles) {
  TestMachineOptions options = Options("John<Enter>Smith<Enter>typed later<Enter>");
  options.machine.machine_class = pc::MachineClass::kXt;
  TestMachine machine(options);
  PrepareDrive(machine);
  machine.drive_c().WriteFile("LOGDATA/ACC.ESS", ProtectedFile({"Mary Jones"}));
  machine.machine().kernel().SetBreakCheck(true);
  const RunOutcome outcome = RunLogon(machine);
  EXPECT_TRUE(outcome.script_used_up);
  // A run cut short still gives the console's hooks back.
  EXPECT_TRUE(machine.machine().kernel().BreakCheck());
  EXPECT_EQ(machine.machine().In(0x61) & 0x80, 0x80);
  EXPECT_EQ(machine.Screen().find("typed later"), std::string::npos);
}

}  // namespace
}  // namespace quillbex::logon::testing
