/*
 * Runs the passnames command and checks its exit status, its messages and the file it leaves. The
 * pass-names reach the tool as arguments or as lines of standard input, and ProtectedFile supplies
 * the content expected in PASS.WRD. A table of refused pairs drives one parameterized test: status
 * 1, a message that names the problem but not the pass-name, and no file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class PassNamesTest : public AdminToolTest {};

TEST_F(PassNamesTest, WritesBothAsProtectedLinesForTheOwnerOnly) {
  // The file exists beforehand with mode 0644, so the 0600 expected below shows that the tool sets
  // the mode itself instead of keeping the old one.
  WriteFile("PASS.WRD", "old contents\r\n");
  ::chmod(Path("PASS.WRD").c_str(), 0644);
  const RunResult result = Run({"passnames", "PASS.WRD", "Open7", "sesame door"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile("PASS.WRD"), ProtectedFile({"Open7", "sesame door"}));
  EXPECT_EQ(Mode("PASS.WRD"), 0600u);
  EXPECT_EQ(DosAttribute("PASS.WRD"), "0x7");
  // A temporary file left beside PASS.WRD would show up here as a second entry.
  EXPECT_THAT(Entries(), ElementsAre("PASS.WRD"));
}

TEST_F(PassNamesTest, ReadsThemFromStandardInput) {
  // One line ends in CR LF and the other in LF alone; neither ending may become part of a
  // pass-name.
  const RunResult result = Run({"passnames", "PASS.WRD"}, "Open7\r\nsesame\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile("PASS.WRD"), ProtectedFile({"Open7", "sesame"}));
  // Too few input lines give status 2, unlike the status 1 of a pass-name that is itself refused.
  EXPECT_EQ(Run({"passnames", "PASS.WRD"}, "only one\n").status, 2);
}

TEST_F(PassNamesTest, WarnsWithoutShowingWhenTheFirstCouldBeAnOrdinaryFirstName) {
  const RunResult result = Run({"passnames", "PASS.WRD", "Sesame", "Door"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("warning: the first pass-name is made of letters only"));
  EXPECT_THAT(result.err, Not(HasSubstr("Sesame")));
  EXPECT_EQ(ReadFile("PASS.WRD"), ProtectedFile({"Sesame", "Door"}));
}

struct BadPassNames {
  std::string name;
  std::string first;
  std::string second;
  std::string message;
};

void PrintTo(const BadPassNames& value, std::ostream* out) { *out << value.name; }

class PassNameRefusalTest : public AdminToolTest,
                            public ::testing::WithParamInterface<BadPassNames> {};

TEST_P(PassNameRefusalTest, WritesNothingAndShowsNoPassName) {
  const BadPassNames& bad = GetParam();
  const RunResult result = Run({"passnames", "PASS.WRD", bad.first, bad.second});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr(bad.message));
  for (const std::string& secret : {bad.first, bad.second}) {
    // An empty string is a substring of every message, so an empty pass-name would fail the check
    // below; the size limit skips it.
    if (secret.size() > 2) {
      EXPECT_THAT(result.err, Not(HasSubstr(secret)));
    }
  }
  EXPECT_FALSE(Exists("PASS.WRD"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassNameRefusalTest,
    ::testing::Values(BadPassNames{"EmptySecond", "Open7", "", "the second pass-name: it is empty"},
                      BadPassNames{"EmptyFirst", "", "Door", "the first pass-name: it is empty"},
                      BadPassNames{"HighByte", "Open7", "D\xF6or",
                                   "the second pass-name: it holds a byte of "
                                   "0x80 or above"},
                      BadPassNames{"CrLfInProtectedForm", "z -EJaa", "Door",
                                   "the first pass-name: its "
                                   "protected form holds"},
                      BadPassNames{"CannotBeTyped", "Open\x07", "Door", "cannot be typed"},
                      BadPassNames{"TooLongToType", std::string(256, 'x'), "Door",
                                   "longer than the 255"}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace quillbex::admin::testing
