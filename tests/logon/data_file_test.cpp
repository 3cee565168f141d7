// ACC.ESS and PASS.WRD as the logon finds them: a data directory without an entry of the name
// has no such file, and anything else standing under the name (a link out of the drive or to
// nothing, a directory, a pipe, a file the account cannot read) ends the run with the error
// report, so that it opens the door to no one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "logon_fixture.h"
#include "support/without_read_override.h"

namespace quillbex::logon::testing {
namespace {

namespace fs = std::filesystem;
using quillbex::testing::TempDir;

enum class Entry {
  kLinkOutOfTheDrive,
  kLinkToNothing,
  kLinkToADirectory,
  kDirectory,
  kPipe,
  kUnreadable
};

struct EntryCase {
  const char* name;
  Entry entry;
  int error_number;  // in the error report
};

void PrintTo(const EntryCase& entry_case, std::ostream* out) { *out << entry_case.name; }

// Puts the odd entry at `relative` on drive C:. `good_bytes` is what a file there should hold
// to let John Smith or the pass-names through: a link out of the drive points to them.
void MakeEntry(const TestMachine& machine, const TempDir& outside, const std::string& relative,
               Entry entry, const std::string& good_bytes) {
  const fs::path place = machine.drive_c().path() / relative;
  switch (entry) {
    case Entry::kLinkOutOfTheDrive:
      outside.WriteFile("FILE", good_bytes);
      fs::create_symlink(outside.path() / "FILE", place);
      break;
    case Entry::kLinkToNothing:
      fs::create_symlink(machine.drive_c().path() / "LOGDATA" / "GONE", place);
      break;
    case Entry::kLinkToADirectory:
      fs::create_directory(machine.drive_c().path() / "LOGDATA" / "SUB");
      fs::create_symlink(machine.drive_c().path() / "LOGDATA" / "SUB", place);
      break;
    case Entry::kDirectory:
      fs::create_directory(place);
      break;
    case Entry::kPipe:
      ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
      break;
    case Entry::kUnreadable:
      machine.drive_c().WriteFile(relative, good_bytes);
      fs::permissions(place, fs::perms::none);
      break;
  }
}

class OddEntryTest : public ::testing::TestWithParam<EntryCase> {
 protected:
  void SetUp() override {
    if (GetParam().entry != Entry::kUnreadable) return;
    without_read_override_.emplace();
    if (!quillbex::testing::UnreadableFilesAreRefused(outside_.path())) {
      GTEST_SKIP() << "this account reads files without read permission";
    }
  }

  void ExpectErrorReportWithoutARecord(TestMachine& machine, const RunOutcome& outcome) {
    EXPECT_EQ(outcome.status, 1);
    const std::string report =
        "Error " + std::to_string(GetParam().error_number) + " occurred in module QUILLBEX";
    EXPECT_NE(machine.Screen().find(report), std::string::npos) << machine.Screen();
    EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOGONS.LOG"));
    EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOG.ON"));
  }

  TempDir outside_;
  std::optional<quillbex::testing::WithoutReadOverride> without_read_override_;
};

TEST_P(OddEntryTest, AnAccessListThatCannotBeReadAdmitsNoOne) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  PrepareDrive(machine);
  MakeEntry(machine, outside_, "LOGDATA/ACC.ESS", GetParam().entry, ProtectedFile({"John Smith"}));
  ExpectErrorReportWithoutARecord(machine, RunLogon(machine));
  EXPECT_NE(machine.Screen().find("Last Name"), std::string::npos);  // after the names
}

TEST_P(OddEntryTest, APassNameFileThatCannotBeReadGivesNoPassNamesAndNoLogon) {
  TestMachine machine(Options("Admin<Enter>Sesame<Enter>"));
  PrepareDrive(machine);
  MakeEntry(machine, outside_, "LOGDATA/PASS.WRD", GetParam().entry,
            ProtectedFile({"Admin", "Sesame"}));
  ExpectErrorReportWithoutARecord(machine, RunLogon(machine));
  EXPECT_EQ(machine.Screen().find("First Name"), std::string::npos);  // before the names
  EXPECT_EQ(machine.Screen().find("Passwords entered"), std::string::npos);
}

// \LOGDIR.DAT names the directory whose list stands guard; \LOGDATA holds none. Taken as
// missing, an odd \LOGDIR.DAT would send the run to \LOGDATA and admit anyone.
TEST_P(OddEntryTest, ALogdirDatThatCannotBeReadEndsTheRunInsteadOfTakingLogdata) {
  TestMachine machine(Options("<wait 3><Enter><wait 3>John<Enter>Smith<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile("LISTS/ACC.ESS", ProtectedFile({"Mary Jones"}));
  MakeEntry(machine, outside_, "LOGDIR.DAT", GetParam().entry, "\\LISTS\r\n");
  ExpectErrorReportWithoutARecord(machine, RunLogon(machine));
  EXPECT_EQ(machine.transcript().find("LOGDIR.DAT doesn't exist"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OddEntryTest,
    ::testing::Values(EntryCase{"LinkOutOfTheDrive", Entry::kLinkOutOfTheDrive, 76},
                      EntryCase{"LinkToNothing", Entry::kLinkToNothing, 76},
                      EntryCase{"LinkToADirectory", Entry::kLinkToADirectory, 75},
                      EntryCase{"Directory", Entry::kDirectory, 75},
                      EntryCase{"Pipe", Entry::kPipe, 75},
                      EntryCase{"Unreadable", Entry::kUnreadable, 75}),
    [](const ::testing::TestParamInfo<EntryCase>& case_info) { return case_info.param.name; });

// A link that stays on the drive is the file it points to.
TEST(DataFileTest, ALinkInsideTheDriveIsTheFileItPointsTo) {
  TestMachine machine(Options("Admin<Enter>Sesame<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile("LISTS/PASS.WRD", ProtectedFile({"Admin", "Sesame"}));
  machine.drive_c().WriteFile("LISTS/ACC.ESS", ProtectedFile({"Mary Jones"}));
  for (const char* name : {"PASS.WRD", "ACC.ESS"}) {
    fs::create_symlink(machine.drive_c().path() / "LISTS" / name,
                       machine.drive_c().path() / "LOGDATA" / name);
  }
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_NE(machine.transcript().find("Passwords entered. Logon not recorded."), std::string::npos);

  TestMachine refused(Options("John<Enter>Smith<Enter>"));
  PrepareDrive(refused);
  refused.drive_c().WriteFile("LISTS/ACC.ESS", ProtectedFile({"Mary Jones"}));
  fs::create_symlink(refused.drive_c().path() / "LISTS" / "ACC.ESS",
                     refused.drive_c().path() / "LOGDATA" / "acc.ess");
  const RunOutcome outcome = RunLogon(refused);
  EXPECT_TRUE(outcome.script_used_up);
  EXPECT_NE(refused.Screen().find("Name not found in access file!!!"), std::string::npos);
}

}  // namespace
}  // namespace quillbex::logon::testing
