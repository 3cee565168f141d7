/*
 * Drives the init command as a subprocess and judges it by what it leaves on disk: the program
 * file, the LOGDATA directory and the access list in it. Each test starts in a fresh work
 * directory, and Keys reads an access list back through the tool's own "access list" command, so a
 * fault there shows here too. The tests go from a new drive, to a second run over an existing one,
 * to runs refused with nothing made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin_runner.h"
#include "logon/settings_block.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class InitTest : public AdminToolTest {
 protected:
  std::vector<std::string> Keys(const std::string& access_list) {
    const RunResult listed = Run({"access", "list", Path(access_list).string()});
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> keys;
    std::string::size_type start = 0;
    // Each key ends at its line feed: "John Smith\nMary Jones\n" gives 0 to 10, then 11 to 21, and
    // the search from 22 finds no more. Text after the last line feed would be dropped.
    for (auto end = listed.out.find('\n'); end != std::string::npos;
         start = end + 1, end = listed.out.find('\n', start)) {
      keys.push_back(listed.out.substr(start, end - start));
    }
    return keys;
  }
};

TEST_F(InitTest, LaysOutAFreshDriveWithTheDefaultsAndTheNames) {
  const RunResult made = Run({"init", Path("a/drive").string(), "John Smith", "Mary Jones"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_THAT(made.out, HasSubstr("made the program file"));

  std::string expected(logon::settings_block::kProgramFileSize, '\0');
  logon::settings_block::Write(expected, logon::settings_block::kDefaults);
  EXPECT_EQ(ReadFile("a/drive/QUILLBEX.EXE"), expected);
  EXPECT_EQ(Keys("a/drive/LOGDATA/ACC.ESS"),
            (std::vector<std::string>{"John Smith", "Mary Jones"}));

  const RunResult bare = Run({"init", Path("b").string()});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_TRUE(Exists("b/LOGDATA"));
  EXPECT_FALSE(Exists("b/LOGDATA/ACC.ESS"));
}

TEST_F(InitTest, KeepsWhatIsThereAndAddsOnlyNewNames) {
  ASSERT_EQ(Run({"init", Path("drive").string(), "John Smith"}).status, 0);
  ASSERT_EQ(Run({"settings", Path("drive/QUILLBEX.EXE").string(), "--max-first", "9"}).status, 0);
  // Taken after the settings change, so the comparison below covers that change as well as the
  // file init made.
  const std::string program_file = ReadFile("drive/QUILLBEX.EXE");

  const RunResult again = Run({"init", Path("drive").string(), "John Smith", "Ann Lee"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.err, HasSubstr("\"John Smith\" is already in the access list"));
  EXPECT_THAT(again.out, Not(HasSubstr("made the program file")));
  EXPECT_EQ(ReadFile("drive/QUILLBEX.EXE"), program_file);
  EXPECT_EQ(Keys("drive/LOGDATA/ACC.ESS"), (std::vector<std::string>{"John Smith", "Ann Lee"}));

  // A program file in another case is the drive's program file, as DOS finds it.
  std::filesystem::create_directory(Path("lower"));
  WriteFile("lower/quillbex.exe", "kept");
  ASSERT_EQ(Run({"init", Path("lower").string()}).status, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"drive", "lower"}));
  EXPECT_EQ(ReadFile("lower/quillbex.exe"), "kept");
  EXPECT_FALSE(Exists("lower/QUILLBEX.EXE"));
}

TEST_F(InitTest, RefusesBeforeMakingAnything) {
  // The first name is good and the second is not, so a tool that wrote names as it checked them
  // would leave a drive behind.
  const RunResult refused = Run({"init", Path("drive").string(), "John Smith", "R2 D2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("refused name key \"R2 D2\""));
  EXPECT_FALSE(Exists("drive"));

  WriteFile("file", "not a directory");
  const RunResult on_file = Run({"init", Path("file").string()});
  EXPECT_EQ(on_file.status, 2);
  EXPECT_THAT(on_file.err, HasSubstr("is not a directory"));
  EXPECT_EQ(ReadFile("file"), "not a directory");
}

}  // namespace
}  // namespace quillbex::admin::testing
