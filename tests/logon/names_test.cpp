// Name entry: the prompts, the length and letter rules, and the pass-names of PASS.WRD.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kPassWord = "LOGDATA/PASS.WRD";
constexpr const char* kPassedNotice = "Passwords entered. Logon not recorded.";

TEST(NameEntryTest, RefusesTooLongNamesAndOtherCharactersThanLetters) {
  TestMachine machine(
      Options("Johnny<Enter>Jo hn<Enter>Jo hnny<Enter><Enter>Johns<Enter>"
              "Smithsy<Enter>Smith-<Enter><Enter>O'Hare<Enter>Smiths<Enter>"));
  PrepareDrive(machine, 5, 6);
  EXPECT_EQ(RunLogon(machine).status, 0);
  const std::vector<std::string> expected = {
      "First Name ( 5  char. max.) Johnny",  // one letter over the limit
      "Too many characters",
      "First Name ( 5  char. max.) Jo hn",
      "Invalid character(s) entered",
      "First Name ( 5  char. max.) Jo hnny",  // too long and a blank: the length counts first
      "Too many characters",
      "First Name ( 5  char. max.)",  // Enter alone: asked again without a word
      "First Name ( 5  char. max.) Johns",
      "Last Name ( 6  char. max.) Smithsy",  // only the last name is asked again
      "Too many characters",
      "Last Name ( 6  char. max.) Smith-",
      "Invalid character(s) entered",
      "Last Name ( 6  char. max.)",
      "Last Name ( 6  char. max.) O'Hare",
      "Invalid character(s) entered",
      "Last Name ( 6  char. max.) Smiths",
  };
  EXPECT_EQ(ScreenLines(machine), expected);
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 14), "JOHNS SMITHS\r\n");
}

TEST(NameEntryTest, EachPromptStartsWithTheLockKeysOff) {
  // Caps Lock switched on while the first name is typed is off again for the last name.
  TestMachine machine(Options("j<CapsLock>ohn<Enter>smith<Enter>"));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(LogonRow(machine, 1), "First Name ( 15  char. max.) jOHN");
  EXPECT_EQ(LogonRow(machine, 2), "Last Name ( 15  char. max.) smith");
}

// The pass-names are exempt from the rules of ordinary names.
const std::vector<std::string> kPassNames = {"Administrator 1", "open-sesame"};

TEST(PassNameTest, BothPassNamesLetThroughWithoutARecord) {
  TestMachineOptions options = Options("Administrator 1<Enter>open-sesame<Enter>");
  options.machine.bios_rows_byte = 49;  // the end steps still run: 50 rows again
  TestMachine machine(options);
  PrepareDrive(machine, 5, 5);
  machine.drive_c().WriteFile(kPassWord, ProtectedFile(kPassNames));
  machine.drive_c().WriteFile("LOGDATA/ACC.ESS", ProtectedFile({"Mary Jones"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOGONS.LOG"));
  EXPECT_FALSE(machine.drive_c().Exists("LOGDATA/LOG.ON"));
  EXPECT_EQ(Attributes(machine, kPassWord), 7);
  EXPECT_EQ(Attributes(machine, "LOGDATA/ACC.ESS"), std::nullopt);  // never looked at
  EXPECT_TRUE(ShownAt(machine, 3, 1, kPassedNotice));
  EXPECT_EQ(machine.machine().ScreenRows(), 50);
}

TEST(PassNameTest, TheFirstPassNameWithAnotherLastNameStartsNameEntryAgain) {
  TestMachine machine(Options("Administrator 1<Enter>Smith<Enter>john<Enter>smith<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kPassWord, ProtectedFile(kPassNames));
  SetAttributes(machine, kPassWord, 7);
  // Were the pass-name checked against this list, the machine would lock.
  machine.drive_c().WriteFile("LOGDATA/ACC.ESS", ProtectedFile({"john smith"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  const std::vector<std::string> expected = {
      "First Name ( 15  char. max.) Administrator 1",
      "Last Name ( 15  char. max.) Smith",
      "First Name ( 15  char. max.) john",
      "Last Name ( 15  char. max.) smith",
  };
  EXPECT_EQ(ScreenLines(machine), expected);
  const std::string log = machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG");
  EXPECT_EQ(log.substr(0, 12), "JOHN SMITH\r\n");
  EXPECT_EQ(log.find("ADMIN"), std::string::npos);
}

TEST(PassNameTest, TheSecondPassNameAfterAnOrdinaryFirstNameIsAnOrdinaryLastName) {
  TestMachine machine(Options("john<Enter>Sesame<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kPassWord, ProtectedFile({"Admin", "Sesame"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 13), "JOHN SESAME\r\n");
}

TEST(PassNameTest, PassNamesAreComparedExactly) {
  TestMachine machine(Options("admin<Enter>Sesame<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kPassWord, ProtectedFile({"Admin", "Sesame"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 14), "ADMIN SESAME\r\n");
}

// A pass-name file that cannot give two good pass-names gives none: the names typed are
// ordinary names then. The file stays as it was, hidden again.
struct DamagedCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const DamagedCase& value, std::ostream* out) { *out << value.name; }

class DamagedPassWordTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPassWordTest, GivesNoPassNamesAndKeepsTheFile) {
  TestMachine machine(Options("Admin<Enter>Sesame<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kPassWord, GetParam().bytes);
  SetAttributes(machine, kPassWord, 7);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG").substr(0, 14), "ADMIN SESAME\r\n");
  EXPECT_EQ(machine.drive_c().ReadFile(kPassWord), GetParam().bytes);
  EXPECT_EQ(Attributes(machine, kPassWord), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPassWordTest,
    ::testing::Values(
        DamagedCase{"FirstLineCorrupt", kCorruptLine + "\r\n" + ProtectedFile({"Sesame"})},
        DamagedCase{"SecondLineCorrupt", ProtectedFile({"Admin"}) + kCorruptLine + "\r\n"},
        DamagedCase{"OneLineOnly", ProtectedFile({"Admin"})}, DamagedCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<DamagedCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace quillbex::logon::testing
