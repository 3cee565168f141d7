// The tool's new files: nothing is left behind when it is killed, and a change that may not
// last is not reported as done.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ReplaceFileTest : public AdminToolTest {};

TEST_F(ReplaceFileTest, AToolKilledWhileWritingLeavesTheOldFileAndNothingElse) {
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "John Smith"}).status, 0);
  const std::string before = ReadFile("ACC.ESS");
  std::vector<std::string> keys{"access", "add", "ACC.ESS"};
  for (const char* name : {"Ann Lee", "Mary Jones", "Peter Brown", "Susan White", "Tom Green"}) {
    keys.emplace_back(name);
  }
  // The new file is longer than the limit: its writing ends the tool with SIGXFSZ, as a kill.
  file_size_limit = before.size() + 4;
  EXPECT_EQ(Run(keys).status, -1);
  file_size_limit.reset();
  EXPECT_EQ(ReadFile("ACC.ESS"), before);
  EXPECT_THAT(Entries(), ElementsAre("ACC.ESS"));
}

// Killed between giving the new file its temporary name and renaming it over the old one:
// the guard the run leaves behind removes the name.
TEST_F(ReplaceFileTest, AToolKilledAsItRenamesLeavesNoTemporaryName) {
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "John Smith"}).status, 0);
  ASSERT_EQ(Run({"passnames", "PASS.WRD", "Topsecret", "Hunterx"}).status, 0);
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--max-first", "9"}).status, 0);
  extra_environment = {std::string("LD_PRELOAD=") + QUILLBEX_FAULT_LIBRARY,
                       "QUILLBEX_FAULT_RENAME_KILL=.new-", "ASAN_OPTIONS=verify_asan_link_order=0"};
  const std::vector<std::string> before = Entries();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"access", "add", "ACC.ESS", "Ann Lee"},
        {"passnames", "PASS.WRD", "Othersecret", "Hunterz"},
        {"settings", "QUILLBEX.EXE", "--max-last", "9"}}) {
    EXPECT_EQ(Run(args).status, -1) << args[0];  // killed
    // The guard ends on its own, a moment after the run.
    for (int wait = 0; wait < 200 && Entries() != before; ++wait) ::usleep(10000);
    EXPECT_EQ(Entries(), before) << args[0];
  }
}

TEST_F(ReplaceFileTest, TheNextReplacementRemovesWhatAKilledRunLeftUnderATemporaryName) {
  WriteFile(".ACC.ESS.new-Ab12Cd", "part of a list");
  WriteFile("keep-me", "");
  std::filesystem::create_symlink("keep-me", Path(".ACC.ESS.new-Link01"));
  std::filesystem::create_directory(Path(".ACC.ESS.new-Dir001"));
  ASSERT_EQ(Run({"access", "add", "ACC.ESS", "John Smith"}).status, 0);
  EXPECT_THAT(Entries(),
              ElementsAre(".ACC.ESS.new-Dir001", ".ACC.ESS.new-Link01", "ACC.ESS", "keep-me"));
}

TEST_F(ReplaceFileTest, AFailedDirectorySyncIsReportedAsAFailure) {
  extra_environment = {std::string("LD_PRELOAD=") + QUILLBEX_FAULT_LIBRARY,
                       "QUILLBEX_FAULT_DIRSYNC=5", "ASAN_OPTIONS=verify_asan_link_order=0"};
  const RunResult result = Run({"access", "add", "ACC.ESS", "John Smith"});
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("directory cannot be synced"));
}

}  // namespace
}  // namespace quillbex::admin::testing
