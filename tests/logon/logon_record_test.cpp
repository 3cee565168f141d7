// The record of a logon in LOGONS.LOG and, protected and hidden, in LOG.ON.

#include <gtest/gtest.h>

#include <string>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

// Runs the whole logon on a scripted machine and compares what it leaves in the two logs, byte for
// byte, with text built by Record and HiddenRecord. Each test sets up the drive, with any older
// logs and their attributes, before RunLogon, because the run works on the files it finds. The
// clock cases vary the date and time and check the plain log alone; the last test blocks the plain
// log and looks at the error report.
constexpr const char* kPlainLog = "LOGDATA/LOGONS.LOG";
constexpr const char* kHiddenLog = "LOGDATA/LOG.ON";

// The second line ends with CR LF too, so records can be joined with + to give the text of a
// longer log.
std::string Record(const std::string& name_line, const std::string& accessed_line) {
  return name_line + "\r\n" + accessed_line + "\r\n";
}

std::string HiddenRecord(const std::string& name_line, const std::string& accessed_line) {
  return ProtectedFile({name_line, accessed_line});
}

TEST(LogonRecordTest, TheFirstRecordedLogonCreatesBothLogs) {
  TestMachine machine(Options("john<Enter>smith<Enter>"));  // Tuesday, 22 December 2026, 9:05
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  // The two blanks after "at" are not padding for a one-digit hour: the clock cases expect them
  // before 12:00 AM too.
  const std::string accessed = "      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM";
  EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog), Record("JOHN SMITH", accessed));
  EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog), HiddenRecord("JOHN SMITH", accessed));
  // The literal bytes pin the protected form itself: the comparison above would still hold if the
  // program and ProtectedFile changed in the same way.
  EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog).substr(0, 11),
            "\x6D\x4D\x24\x9D\xAD\x4D\xED\xAD\xD5\r\n");
  // 7 is read-only, hidden and system together (1 + 2 + 4).
  EXPECT_EQ(Attributes(machine, kHiddenLog), 7);
  EXPECT_EQ(Attributes(machine, kPlainLog), 0);
}

TEST(LogonRecordTest, EachLogonAddsExactlyItsTwoLinesToEachLog) {
  TestMachine machine(Options("Mary<Enter>Jones<Enter>"));
  PrepareDrive(machine);
  const std::string plain_before = Record("JOHN SMITH", "      accessed before");
  // The hidden log's final end-of-file mark, which its reader ignores, is written over.
  const std::string hidden_before = HiddenRecord("JOHN SMITH", "      accessed before");
  machine.drive_c().WriteFile(kPlainLog, plain_before);
  machine.drive_c().WriteFile(kHiddenLog, hidden_before + "\x1A");
  // A newly created log gets 0, so 0x20, the archive bit, shows whether the old attributes are
  // kept.
  SetAttributes(machine, kPlainLog, 0x20);
  SetAttributes(machine, kHiddenLog, 7);
  EXPECT_EQ(RunLogon(machine).status, 0);
  const std::string accessed = "      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM";
  EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog), plain_before + Record("MARY JONES", accessed));
  EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog),
            hidden_before + HiddenRecord("MARY JONES", accessed));
  EXPECT_EQ(Attributes(machine, kHiddenLog), 7);
  EXPECT_EQ(Attributes(machine, kPlainLog), 0x20);
}

struct ClockCase {
  const char* name;
  // The first five numbers are year, month, day, hour and minute; the rest do not show in the
  // record.
  pc::DosDateTime clock;
  const char* when;  // the end of the accessed line
};
void PrintTo(const ClockCase& value, std::ostream* out) { *out << value.name; }

class RecordClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RecordClockTest, WritesTheDateAndTheTwelveHourTime) {
  TestMachineOptions options = Options("john<Enter>smith<Enter>");
  options.clock = GetParam().clock;
  TestMachine machine(options);
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog),
            Record("JOHN SMITH", std::string("      accessed the computer on ") + GetParam().when));
}

// Hour 0 is written as 12 AM, 12 as 12 PM and 13 as 1 PM, and a one-digit day or hour gets no
// leading zero.
INSTANTIATE_TEST_SUITE_P(
    Clocks, RecordClockTest,
    ::testing::Values(
        ClockCase{"Midnight", {2026, 12, 23, 0, 0, 10, 0}, "Wed, Dec 23, 2026 at  12:00 AM"},
        ClockCase{"Noon", {2026, 12, 23, 12, 30, 0, 0}, "Wed, Dec 23, 2026 at  12:30 PM"},
        ClockCase{
            "OneDigitAfternoon", {2026, 12, 23, 13, 7, 40, 0}, "Wed, Dec 23, 2026 at  1:07 PM"},
        ClockCase{"LateEvening", {2026, 12, 23, 23, 59, 0, 0}, "Wed, Dec 23, 2026 at  11:59 PM"},
        ClockCase{"FirstOfTheMonth", {2027, 1, 1, 11, 15, 0, 0}, "Fri, Jan 1, 2027 at  11:15 AM"},
        ClockCase{"LeapDay", {2028, 2, 29, 8, 0, 0, 0}, "Tue, Feb 29, 2028 at  8:00 AM"}),
    [](const ::testing::TestParamInfo<ClockCase>& case_info) { return case_info.param.name; });

TEST(LogonRecordTest, ALogThatCannotBeOpenedEndsWithTheErrorReport) {
  TestMachine machine(Options("john<Enter>smith<Enter><Enter>"));
  PrepareDrive(machine);
  // A directory under the log's name makes opening it as a file fail.
  std::filesystem::create_directories(machine.drive_c().path() / "LOGDATA/LOGONS.LOG");
  machine.drive_c().WriteFile(kHiddenLog, HiddenRecord("JOHN SMITH", "      accessed before"));
  SetAttributes(machine, kHiddenLog, 7);
  EXPECT_EQ(RunLogon(machine).status, 1);
  EXPECT_NE(machine.Screen().find("in module QUILLBEX at address 1430:0010"), std::string::npos)
      << machine.Screen();
  EXPECT_EQ(Attributes(machine, kHiddenLog), 7);  // given its attributes back
}

}  // namespace
}  // namespace quillbex::logon::testing
