// Where the program file is found and what its settings block gives. The name prompts show
// the two name limits that were read.

#include "logon/program_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "dos/file_services.h"
#include "dos/files.h"
#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

// Follows the search for the program file through whole runs: the current directory, then the data
// directory, then typed paths, and limits of 10 and 10 when the user gives up. These tests do not
// call PrepareDrive, which would put a copy in the root and end the search at once. The last two
// tests call ReadProgramSettings directly on a hand-built context, since the prompts show the name
// limits but not the date values.
constexpr const char* kNames = "john<Enter>smith<Enter>";
constexpr const char* kNotFound =
    "QUILLBEX.EXE not found in either current directory or data-directory";

TEST(ProgramSettingsTest, TheCopyInTheCurrentDirectoryComesFirst) {
  TestMachine machine(Options(kNames));
  std::filesystem::create_directories(machine.drive_c().path() / "LOGDATA");
  // The copies differ in both limits, so the prompts tell which one was read. 255 also shows that
  // the byte is unsigned: as a signed byte it would be -1.
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(255, 15));
  machine.drive_c().WriteFile("LOGDATA/QUILLBEX.EXE", ProgramFile(12, 13));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(LogonRow(machine, 1), "First Name ( 255  char. max.) john");
  EXPECT_EQ(LogonRow(machine, 2), "Last Name ( 15  char. max.) smith");
  // The transcript is searched because LogonRow sees just one late screen, and the message could
  // have come and gone before it.
  EXPECT_EQ(machine.transcript().find("not found"), std::string::npos);
}

TEST(ProgramSettingsTest, ThenTheCopyInTheDataDirectory) {
  TestMachine machine(Options(kNames));
  machine.drive_c().WriteFile("LOGDATA/QUILLBEX.EXE", ProgramFile(12, 13));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(LogonRow(machine, 1), "First Name ( 12  char. max.) john");
  EXPECT_EQ(LogonRow(machine, 2), "Last Name ( 13  char. max.) smith");
  EXPECT_EQ(machine.transcript().find("not found"), std::string::npos);
}

TEST(ProgramSettingsTest, ThenADirectoryTheUserTypes) {
  // The trailing blank stays part of the path; a backslash is added only where none ends it.
  TestMachine machine(
      Options(std::string("<wait 4>C:\\BIN <Enter>\\<Enter><wait 1>C:\\BIN\\<Enter>") + kNames));
  // LOGDATA exists but holds no program file, so both earlier places fail and the question is
  // asked.
  std::filesystem::create_directories(machine.drive_c().path() / "LOGDATA");
  // The first answer looks in "C:\BIN " with its blank, the second in the root, where there is no
  // copy; only the third, C:\BIN\, reaches this file.
  machine.drive_c().WriteFile("BIN/QUILLBEX.EXE", ProgramFile(8, 9));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(ShownAt(machine, 23, 1, kNotFound)) << machine.transcript();
  EXPECT_TRUE(ShownAt(machine, 24, 1, "Input path (Enter=quit)"));
  // The screen at the third answer, scrolled up by the two refusals.
  EXPECT_TRUE(ShownAt(machine, 20, 1, "Input path (Enter=quit) C:\\BIN"));
  // Each refusal moves the text up two rows, one for the notice and one for the new question: the
  // first question goes from row 24 to 22, then to 20.
  EXPECT_TRUE(ShownAt(machine, 21, 1, "Not found there, either"));
  EXPECT_TRUE(ShownAt(machine, 22, 1, "Input path (Enter=quit) \\"));
  EXPECT_TRUE(ShownAt(machine, 23, 1, "Not found there, either"));
  EXPECT_EQ(LogonRow(machine, 1), "First Name ( 8  char. max.) john");
  EXPECT_EQ(LogonRow(machine, 2), "Last Name ( 9  char. max.) smith");
}

TEST(ProgramSettingsTest, EnterAloneGivesTheLimitsTenAndTen) {
  // Enter comes once the title window and the data directory's notice are over.
  TestMachine machine(Options(std::string("<wait 8><Enter>") + kNames));
  std::filesystem::create_directories(machine.drive_c().path() / "LOGDATA");
  // Enter quits only the question, not the program: the logon goes on to the names and ends with
  // status 0.
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_TRUE(ShownAt(machine, 23, 1, kNotFound));
  EXPECT_EQ(LogonRow(machine, 1), "First Name ( 10  char. max.) john");
  EXPECT_EQ(LogonRow(machine, 2), "Last Name ( 10  char. max.) smith");
}

// The five values straight from the settings block.
TEST(ProgramSettingsTest, ReadsBytesAsUnsignedAndTheYearAsASignedWord) {
  struct Case {
    uint8_t first, last, month, day;
    int16_t year;
  };
  // The years are an ordinary one and both ends of a signed 16-bit word. Month 255 and day 0 are
  // no real dates: the values must arrive as stored, without a range check.
  for (const Case& c :
       {Case{20, 15, 8, 14, 1990}, Case{255, 0, 12, 31, -32768}, Case{0, 255, 255, 0, 32767}}) {
    TestMachine machine;
    machine.drive_c().WriteFile("QUILLBEX.EXE",
                                ProgramFile(c.first, c.last, c.month, c.day, c.year));
    console::Console console(machine.machine());
    dos::Files files(machine.machine());
    dos::FileServices services(machine.machine());
    SharedState state;
    state.NormalColours = {11, 6};
    state.NoticeColours = {4, 0};
    pc::NoSystemLog no_system_log;
    ProgramContext context{machine.machine(), console, files, services, state, no_system_log};
    ReadProgramSettings(context);
    EXPECT_EQ(state.MaxFirstLen, c.first);
    EXPECT_EQ(state.MaxLastLen, c.last);
    EXPECT_EQ(state.MinMonth, c.month);
    EXPECT_EQ(state.MinDay, c.day);
    EXPECT_EQ(state.MinYear, c.year);
    // 0x6B is background 6 times 16 plus foreground 11; the notice colours left in force would
    // give 0x04.
    EXPECT_EQ(console.Attribute(), 0x6B);  // the normal colours again
  }
}

TEST(ProgramSettingsTest, TheBytesOfTheYearComeLowByteFirst) {
  std::string file = ProgramFile(10, 10);
  // The year is set by hand, so the test does not depend on the byte order ProgramFile uses. C6
  // then 07 gives 0x07C6, which is 1990; read the other way round, 0xC607 would be -14841.
  file[479] = '\xC6';
  file[480] = '\x07';
  TestMachine machine;
  machine.drive_c().WriteFile("QUILLBEX.EXE", file);
  console::Console console(machine.machine());
  dos::Files files(machine.machine());
  dos::FileServices services(machine.machine());
  SharedState state;
  pc::NoSystemLog no_system_log;
  ProgramContext context{machine.machine(), console, files, services, state, no_system_log};
  ReadProgramSettings(context);
  EXPECT_EQ(state.MinYear, 1990);
}

}  // namespace
}  // namespace quillbex::logon::testing
