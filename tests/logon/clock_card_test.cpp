// The clock card: where the setting comes from, the card program that it names, and the two
// lines for a program that is not there.

#include "logon/clock_card.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kNames = "john<Enter>smith<Enter>";
constexpr const char* kDatePrompt = "What is the date (in the form 08-14-1990)?";

// A card program that leaves a mark on drive C: each time it runs and prints one line.
void WriteCardProgram(const TestMachine& machine, const std::string& relative = "CARD.BAT") {
  // Appending makes the mark a counter: one run leaves one `ran` line, a second run would leave
  // two. The execute bit set below is needed as well, for without it the script cannot be started.
  machine.drive_c().WriteFile(relative, "#!/bin/sh\necho ran >> MARK.TXT\necho Card clock read\n");
  std::filesystem::permissions(machine.drive_c().path() / relative,
                               std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
}

// The tests compare this with an empty string when the program must not have run, so a missing
// MARK.TXT has to read as empty.
std::string Runs(const TestMachine& machine) { return machine.drive_c().ReadFile("MARK.TXT"); }

// Looks for the text inside each row of the logon screen, so it may stand in any column but must
// not run over a row's end.
bool Shows(TestMachine& machine, const std::string& text) {
  for (const std::string& row : LogonScreen(machine)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ClockCardTest, TheSettingComesFromLogcardThenClockcalCrd) {
  // One source of the setting with its expected result. Without a `card_file` no CLOCKCAL.CRD is
  // written. `setting` is what the state holds afterwards, which falls back to SC when the named
  // program is missing.
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::optional<std::string> card_file;  // \LOGDATA\CLOCKCAL.CRD
    std::string setting;
    std::vector<std::string> lines;  // on the screen afterwards
    bool runs;
  };
  const std::vector<std::string> kNone;
  const std::string kMissing = "Assuming a self-setting card.";
  // LOGCARD wins over the file, and of the file only the first line counts. SC and NC are matched
  // exactly: `sc`, `SC ` with a blank and an empty line are all taken for the name of a program.
  // So is `C:\CARD.BAT /X` as a whole, which is why it is reported missing although CARD.BAT
  // exists.
  const Case cases[] = {
      {"nothing set", {}, std::nullopt, "SC", kNone, false},
      {"LOGCARD SC", {"LOGCARD=SC"}, "C:\\CARD.BAT\r\n", "SC", kNone, false},
      {"LOGCARD NC", {"LOGCARD=NC"}, std::nullopt, "NC", kNone, false},
      {"file NC", {}, "NC\r\nC:\\CARD.BAT\r\n", "NC", kNone, false},
      {"file names the program",
       {},
       "C:\\CARD.BAT\r\nNC\r\n",
       "C:\\CARD.BAT",
       {"Card clock read"},
       true},
      {"LOGCARD names the program",
       {"LOGCARD=C:\\CARD.BAT"},
       "NC",
       "C:\\CARD.BAT",
       {"Card clock read"},
       true},
      {"LOGCARD sc", {"LOGCARD=sc"}, std::nullopt, "SC", {"sc does not exist.", kMissing}, false},
      {"file sc with a blank", {}, "SC \r\n", "SC", {"SC  does not exist.", kMissing}, false},
      {"empty first line", {}, "\r\nC:\\CARD.BAT\r\n", "SC", {" does not exist.", kMissing}, false},
      {"program with an argument",
       {},
       "C:\\CARD.BAT /X",
       "SC",
       {"C:\\CARD.BAT /X does not exist.", kMissing},
       false},
      {"missing program",
       {"LOGCARD=C:\\NONE.BAT"},
       std::nullopt,
       "SC",
       {"C:\\NONE.BAT does not exist.", kMissing},
       false},
  };
  for (const Case& c : cases) {
    TestMachineOptions options;
    options.environment = c.environment;
    TestMachine machine(options);
    // The program is on the drive in every case, so an absent mark means that the setting did not
    // call for it.
    WriteCardProgram(machine);
    if (c.card_file) machine.drive_c().WriteFile("LOGDATA/CLOCKCAL.CRD", *c.card_file);
    StepRig rig(machine);
    // Has to be set before the step runs, because the step looks for CLOCKCAL.CRD in this
    // directory.
    rig.state.DataDir = "\\LOGDATA\\";
    SetUpClockCard(rig.context);
    EXPECT_EQ(rig.state.CardSetting.Bytes(), c.setting) << c.what;
    EXPECT_EQ(ScreenLines(machine), c.lines) << c.what;
    // The mark is checked apart from the screen, so it also shows that the program did not run
    // twice.
    EXPECT_EQ(Runs(machine), c.runs ? "ran\n" : "") << c.what;
  }
}

TEST(ClockCardTest, TheProgramWritesAtTheCursorAndTheConsoleWorksAfterwards) {
  TestMachine machine(Options("typed<Enter>"));
  WriteCardProgram(machine);
  machine.drive_c().WriteFile("CLOCKCAL.CRD", "CARD.BAT\r\n");
  StepRig rig(machine);  // DataDir empty: the current directory
  // The line printed at row 10 leaves the cursor on row 11. The program's line must land there and
  // the console must then know that the cursor is on row 12, or its next prompt would overwrite
  // the program's text.
  rig.console.MoveCursor(10, 1);
  rig.console.PrintText("Before:", true);
  SetUpClockCard(rig.context);
  EXPECT_EQ(LogonRow(machine, 11), "Card clock read");
  EXPECT_EQ(rig.console.CursorRow(), 12);
  // Reading a line shows that the keyboard, too, is back with the console after the program has
  // ended.
  EXPECT_EQ(rig.console.ReadLine("Next ").Bytes(), "typed");
  EXPECT_EQ(LogonRow(machine, 12), "Next typed");
}

TEST(ClockCardTest, ACardProgramRunsOnceBeforeTheNamesAndTheQuestionsFollow) {
  // A break key after the program has run is trapped again.
  TestMachine machine(
      Options("jo<Ctrl-Break>hn<Enter>smith<Enter>12-22-2026<Enter>14:09:00<Enter>"));
  PrepareDrive(machine);
  WriteCardProgram(machine);
  machine.drive_c().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
  EXPECT_EQ(RunLogon(machine).status, 0);
  // A single `ran` line: the program is not started again when the questions come.
  EXPECT_EQ(Runs(machine), "ran\n");
  EXPECT_TRUE(Shows(machine, std::string(kDatePrompt) + "12-22-2026")) << machine.Screen();
  // The break key in the middle of the first name leaves no trace, so `jo` and `hn` are still
  // joined. The time 14:09 is written as 2:09 PM, padded to two places.
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
            "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  2:09 PM\r\n");
}

// A card program that is there but cannot run (no execute bit, or no program at all) is the
// command processor's to report: the logon goes on, with both questions, to its record.
TEST(ClockCardTest, ACardProgramThatCannotRunLeavesTheLogonToGoOn) {
  // The first pass leaves the file without its execute bit. The second sets the bit, but the text
  // has no interpreter line.
  for (const bool executable : {false, true}) {
    TestMachine machine(Options(std::string(kNames) + "12-22-2026<Enter>14:09:00<Enter>"));
    PrepareDrive(machine);
    machine.drive_c().WriteFile("CARD.BAT", "echo no interpreter line\n");
    if (executable) {
      std::filesystem::permissions(machine.drive_c().path() / "CARD.BAT",
                                   std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
    machine.drive_c().WriteFile("LOGDATA/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
    EXPECT_EQ(RunLogon(machine).status, 0) << executable << machine.Screen();
    EXPECT_TRUE(Shows(machine, std::string(kDatePrompt) + "12-22-2026")) << executable;
    // The record carries the typed date and time, so both questions were asked and answered after
    // the failed start.
    EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
              "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  2:09 PM\r\n");
  }
}

TEST(ClockCardTest, AClockcalCrdWithoutALineEndsWithTheErrorReport) {
  // An empty file, an end mark alone, and an end mark before a line. The last shows that nothing
  // behind the mark is read, not even a valid SC.
  for (const char* content : {"", "\x1A",
                              "\x1A"
                              "SC\r\n"}) {
    // The last Enter is for the error report, which waits for a key before the program ends with
    // status 1.
    TestMachine machine(Options(std::string(kNames) + "<Enter>"));
    PrepareDrive(machine);
    machine.drive_c().WriteFile("LOGDATA/CLOCKCAL.CRD", content);
    EXPECT_EQ(RunLogon(machine).status, 1);
    // 62 is the BASIC error for input past the end of a file.
    EXPECT_TRUE(Shows(machine, "Error 62 occurred in module QUILLBEX at address 1000:05C0"))
        << machine.Screen();
    EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOGONS.LOG"));
  }
}

// A data directory typed at its prompt is the typist's: its CLOCKCAL.CRD is never read, though
// the same directory configured by LOGDIR is.
TEST(ClockCardTest, AClockcalCrdInADirectoryTypedAtThePromptIsNotRead) {
  // `runs` tells whether the card program named in the file is started, `asks` whether the date
  // question appears. Both together show which setting was in force.
  struct Case {
    std::string logdir;
    std::string keys;
    std::vector<std::string> more_environment;
    bool runs;
    bool asks;
  };
  const std::string kAnswers = "12-22-2026<Enter>14:09:00<Enter>";
  // In the first two cases C:\NOPE does not exist and \OTHER is typed instead. The file there is
  // passed over, so the setting is the default SC, without questions, or the NC from LOGCARD, with
  // them. In the third case LOGDIR names the directory itself and the program runs.
  const Case cases[] = {
      {"C:\\NOPE", "\\OTHER<Enter>" + std::string(kNames), {}, false, false},
      {"C:\\NOPE", "\\OTHER<Enter>" + std::string(kNames) + kAnswers, {"LOGCARD=NC"}, false, true},
      {"C:\\OTHER", kNames + kAnswers, {}, true, true},
  };
  for (const Case& c : cases) {
    TestMachineOptions options = Options(c.keys);
    options.environment = {"LOGDIR=" + c.logdir};
    options.environment.insert(options.environment.end(), c.more_environment.begin(),
                               c.more_environment.end());
    TestMachine machine(options);
    PrepareDrive(machine);
    WriteCardProgram(machine);
    machine.drive_c().WriteFile("OTHER/CLOCKCAL.CRD", "C:\\CARD.BAT\r\n");
    EXPECT_EQ(RunLogon(machine).status, 0) << c.logdir;
    EXPECT_EQ(Runs(machine), c.runs ? "ran\n" : "") << c.logdir;
    EXPECT_EQ(Shows(machine, kDatePrompt), c.asks) << c.logdir << machine.Screen();
    // The log lands in OTHER each time: the typed directory is accepted for the data, only its
    // card file is ignored.
    EXPECT_TRUE(machine.drive_c().Exists("OTHER/LOGONS.LOG")) << c.logdir;
  }
}

}  // namespace
}  // namespace quillbex::logon::testing
