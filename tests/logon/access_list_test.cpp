// The access list: who may pass, and the lock-out for everyone else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logon_fixture.h"
#include "protect/protected_line.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kAccessList = "LOGDATA/ACC.ESS";

// What one run leaves behind. The list and its attributes are read after the logon has ended, so a
// test can see whether the program put both back.
struct AccessRun {
  RunOutcome outcome;
  std::string access_list_after;
  std::optional<uint8_t> attributes_after;
};

// Runs the logon with ACC.ESS holding `access_list` (bytes) and the attributes 7.
AccessRun RunWithAccessList(const std::string& access_list, TestMachine& machine) {
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kAccessList, access_list);
  // 7 is read-only, hidden and system together (1 + 2 + 4). They are set after the file is written
  // and have to be in force again after the run.
  SetAttributes(machine, kAccessList, 7);
  AccessRun run;
  run.outcome = RunLogon(machine);
  run.access_list_after = machine.drive_c().ReadFile(kAccessList);
  run.attributes_after = Attributes(machine, kAccessList);
  return run;
}

// Changes ASCII letters only. The log holds names in capitals, while the list is compared with the
// name as typed.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// `notes` lines stand between the last-name prompt and the two messages.
void ExpectLockedOut(const AccessRun& run, TestMachine& machine, int notes = 0) {
  // The lock-out never returns: the keys run out while the program is still waiting, so there is
  // no exit status.
  EXPECT_TRUE(run.outcome.script_used_up);
  EXPECT_FALSE(run.outcome.status.has_value());
  EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOGONS.LOG"));
  EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOG.ON"));
  EXPECT_EQ(run.attributes_after, 7);
  const std::vector<WaitScreen> screens = WaitScreens(machine);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().kind, "idle");
  // The two messages stand under the last-name prompt, where the cursor was.
  const std::vector<std::string>& rows = screens.back().rows;
  // Kept as a one-based row, the way Row() counts, so that 0 can mean that no prompt was found.
  // With several matches the lowest on the screen wins.
  int last_name_row = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i].rfind("Last Name", 0) == 0) last_name_row = i + 1;
  }
  ASSERT_GT(last_name_row, 0);
  // With `notes` 0 the messages fill the first and second row below the prompt; each note pushes
  // both down by one.
  EXPECT_EQ(screens.back().Row(last_name_row + notes + 1), "Name not found in access file!!!");
  EXPECT_EQ(screens.back().Row(last_name_row + notes + 2), "Too bad........");
}

void ExpectAdmitted(const AccessRun& run, TestMachine& machine, const std::string& name_line) {
  EXPECT_EQ(run.outcome.status, 0);
  // The two extra characters are the CR LF, so a longer name that merely begins with `name_line`
  // does not pass.
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, name_line.size() + 2),
            name_line + "\r\n");
  EXPECT_EQ(run.attributes_after, 7);
}

TEST(AccessListTest, WithoutAnAccessListEveryNamePasses) {
  TestMachine machine(Options("Anyone<Enter>Atall<Enter>"));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  // 14 is the 12 characters of the name and CR LF; the date that follows in the log varies and is
  // left out.
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 14), "ANYONE ATALL\r\n");
  EXPECT_FALSE(machine.drive_c().Exists(kAccessList));
}

class AccessLineTest : public ::testing::TestWithParam<int> {};

TEST_P(AccessLineTest, ANameInAnyLinePassesAndTheListIsHiddenAgain) {
  std::vector<std::string> names = {"Mary Jones", "Peter Brown", "Ann Lee"};
  // The parameter is the place of the new name among the three others: 0 puts it first, 2 before
  // Ann Lee, 3 after the last.
  names.insert(names.begin() + GetParam(), "John Smith");
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  const std::string list = ProtectedFile(names);
  const AccessRun run = RunWithAccessList(list, machine);
  ExpectAdmitted(run, machine, "JOHN SMITH");
  // Byte for byte the same, so the logon may read the list but must not write it anew.
  EXPECT_EQ(run.access_list_after, list);
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, AccessLineTest, ::testing::Values(0, 2, 3));

// Each parameter is a whole access list, given as plain names, that must not admit John Smith.
class RefusedNameTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RefusedNameTest, LocksTheMachine) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  const AccessRun run = RunWithAccessList(ProtectedFile(GetParam()), machine);
  ExpectLockedOut(run, machine);
}

INSTANTIATE_TEST_SUITE_P(
    ListsWithoutTheName, RefusedNameTest,
    ::testing::Values(std::vector<std::string>{"Mary Jones", "Peter Brown"},
                      std::vector<std::string>{"JOHN SMITH"},   // case counts
                      std::vector<std::string>{"John  Smith"},  // so do blanks
                      std::vector<std::string>{"John Smith "},
                      std::vector<std::string>{"JohnSmith"}, std::vector<std::string>{"John Smit"},
                      std::vector<std::string>{}));  // an empty list admits no one

TEST(AccessListTest, AnAccessListOfOnlyAnEndMarkAdmitsNoOne) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  // 0x1A is the DOS end-of-file mark. The file is there but has no line, which must not be taken
  // for a missing list, since that lets every name pass.
  const AccessRun run = RunWithAccessList("\x1A", machine);
  ExpectLockedOut(run, machine);
}

TEST(AccessListTest, ACorruptLineIsReportedAndPassedOver) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  // The corrupt line stands between two good ones, so the name is found only if reading goes on
  // after the report.
  const std::string list =
      ProtectedFile({"Mary Jones"}) + kCorruptLine + "\r\n" + ProtectedFile({"John Smith"});
  const AccessRun run = RunWithAccessList(list, machine);
  ExpectAdmitted(run, machine, "JOHN SMITH");
  EXPECT_EQ(run.access_list_after, list);  // kept for the administrator
  EXPECT_EQ(LogonRow(machine, 3), "Access file is corrupted!!");
}

// Reading stops at the first match, so damage further down neither shows a message nor keeps the
// person out.
TEST(AccessListTest, ACorruptLineAfterTheNameIsNeverRead) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  const std::string list = ProtectedFile({"John Smith"}) + kCorruptLine + "\r\n";
  const AccessRun run = RunWithAccessList(list, machine);
  ExpectAdmitted(run, machine, "JOHN SMITH");
  EXPECT_EQ(machine.transcript().find("corrupted"), std::string::npos);
}

TEST(AccessListTest, ACorruptLineAdmitsNoOne) {
  TestMachine machine(Options("John<Enter>Smith<Enter>"));
  const std::string list = kCorruptLine + "\r\n" + ProtectedFile({"Mary Jones"});
  const AccessRun run = RunWithAccessList(list, machine);
  // The report on the corrupt line takes one row under the prompt, hence one note.
  ExpectLockedOut(run, machine, 1);
  EXPECT_EQ(run.access_list_after, list);
  EXPECT_EQ(WaitScreens(machine).back().Row(3), "Access file is corrupted!!");
}

// A protected line may hold any byte; the list is read so that each comes back as written.
TEST(AccessListTest, ANameWhoseProtectedFormHoldsACarriageReturnOrAZeroIsAdmitted) {
  struct Case {
    const char* first;
    const char* last;
    char awkward;
  };
  for (const Case& c : {Case{"Aae", "Jaa", '\r'}, Case{"Aaj", "Uaa", '\0'}}) {
    const std::string name_key = std::string(c.first) + " " + c.last;
    // Guards the premise: if the protected form no longer held the awkward byte, the run below
    // would pass without testing anything.
    ASSERT_NE(protect::ProtectLine(name_key).find(c.awkward), std::string::npos) << name_key;
    TestMachine machine(Options(std::string(c.first) + "<Enter>" + c.last + "<Enter>"));
    const AccessRun run =
        RunWithAccessList(ProtectedFile({"Mary Jones", name_key, "Ann Lee"}), machine);
    // The list holds the name in mixed case as it was typed; only the log has it in capitals.
    ExpectAdmitted(run, machine, Upper(name_key));
  }
}

// A list longer than the reads it is taken in: corrupt lines in several of them are each
// reported, and the person on the last line, after a last line without CR LF or with one, passes.
TEST(AccessListTest, ALongListIsReadToItsLastLine) {
  std::vector<std::string> names;
  // The names run from 14 to 20 characters, so lines of differing length meet the ends of the
  // reads at differing places.
  for (int i = 0; i < 12000; ++i) names.push_back("Person Number" + std::string(1 + i % 7, 'x'));
  const std::string block = ProtectedFile(names);  // about 170,000 bytes
  // The corrupt lines lie after the first and the second block, far apart, and the name sought
  // comes after all three.
  const std::string list = block + kCorruptLine + "\r\n" + block + kCorruptLine + "\r\n" + block;
  // The first form ends in CR LF, the second is the bare protected line, where the end of the file
  // has to close the line.
  for (const std::string& last :
       {ProtectedFile({"John Smith"}), protect::ProtectLine("John Smith")}) {
    TestMachine machine(Options("John<Enter>Smith<Enter>"));
    const AccessRun run = RunWithAccessList(list + last, machine);
    ExpectAdmitted(run, machine, "JOHN SMITH");
    // Two corrupt lines give two reports, one below the other; a single report would leave row 4
    // without its text.
    EXPECT_EQ(LogonRow(machine, 3), "Access file is corrupted!!");
    EXPECT_EQ(LogonRow(machine, 4), "Access file is corrupted!!");
  }
}

}  // namespace
}  // namespace quillbex::logon::testing
