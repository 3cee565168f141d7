#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::vector<std::string> kRecord{
    "JOHN SMITH", "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM"};
const std::string kPlain = "JOHN SMITH\r\n" + kRecord[1] + "\r\n";

class RotateTest : public AdminToolTest {
 protected:
  // John Smith's record, then one of the name `marker` that tells the logs apart.
  void WriteLogs(const std::string& marker) {
    WriteFile("LOGONS.LOG", Plain(marker));
    WriteFile("LOG.ON", Hidden(marker));
  }
  static std::string Plain(const std::string& marker) {
    return kPlain + marker + "\r\n" + kRecord[1] + "\r\n";
  }
  static std::string Hidden(const std::string& marker) {
    return ProtectedFile({kRecord[0], kRecord[1], marker, kRecord[1]});
  }
};

TEST_F(RotateTest, GenerationsMoveOnAndThoseBeyondKeepGo) {
  for (const std::string marker : {"FIRST ONE", "SECOND ONE", "THIRD ONE"}) {
    WriteLogs(marker);
    const RunResult result = Run({"rotate", ".", "--keep", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile("LOGONS.LOG"), "");
    EXPECT_EQ(ReadFile("LOG.ON"), "");
  }
  EXPECT_THAT(Entries(), ElementsAre("LOG.ON", "LOG.ON.1", "LOG.ON.2", "LOGONS.LOG", "LOGONS.LOG.1",
                                     "LOGONS.LOG.2"));
  EXPECT_EQ(ReadFile("LOGONS.LOG.1"), Plain("THIRD ONE"));
  EXPECT_EQ(ReadFile("LOGONS.LOG.2"), Plain("SECOND ONE"));
  EXPECT_EQ(ReadFile("LOG.ON.2"), Hidden("SECOND ONE"));
}

TEST_F(RotateTest, TheNewLogsKeepModeAndAttributesAndCompressedGenerationsReadBack) {
  WriteLogs("FIRST ONE");
  ::chmod(Path("LOG.ON").c_str(), 0640);
  ::chmod(Path("LOGONS.LOG").c_str(), 0604);
  // A log left without its attributes by a station that crashed still gets them back.
  ASSERT_EQ(setxattr(Path("LOG.ON").c_str(), "user.DOSATTRIB", "0x0", 3, 0), 0);
  RunResult result = Run({"rotate", ".", "--compress"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("LOG.ON to LOG.ON.1.gz"));
  EXPECT_EQ(Mode("LOG.ON"), 0640u);
  EXPECT_EQ(Mode("LOGONS.LOG"), 0604u);
  EXPECT_EQ(Mode("LOG.ON.1.gz"), 0640u);
  EXPECT_EQ(DosAttribute("LOG.ON"), "0x7");
  EXPECT_THAT(Entries(), ElementsAre("LOG.ON", "LOG.ON.1.gz", "LOGONS.LOG", "LOGONS.LOG.1.gz"));
  // The system's own gzip reads it back.
  ASSERT_EQ(
      std::system(
          ("zcat " + Path("LOGONS.LOG.1.gz").string() + " > " + Path("unpacked").string()).c_str()),
      0);
  EXPECT_EQ(ReadFile("unpacked"), Plain("FIRST ONE"));
  std::filesystem::remove(Path("unpacked"));
  // log reads a compressed generation of either log in its own form.
  for (const std::string generation : {"LOGONS.LOG.1.gz", "LOG.ON.1.gz"}) {
    const RunResult shown = Run({"log", generation});
    EXPECT_EQ(shown.status, 0) << generation << shown.err;
    EXPECT_EQ(shown.out, "FIRST ONE   Tue 1990-08-14 09:05\nJOHN SMITH  Tue 1990-08-14 09:05\n")
        << generation;
  }

  // The next rotation moves the compressed generation on as it is; verify --all reads both.
  WriteLogs("SECOND ONE");
  ASSERT_EQ(Run({"rotate", "."}).status, 0);
  EXPECT_THAT(Entries(), ElementsAre("LOG.ON", "LOG.ON.1", "LOG.ON.2.gz", "LOGONS.LOG",
                                     "LOGONS.LOG.1", "LOGONS.LOG.2.gz"));
  result = Run({"verify", "--all", "."});
  EXPECT_EQ(result.out, "4 records agree\n");
  EXPECT_EQ(result.status, 0);
  // Without --all only the logs themselves, empty since the rotation.
  EXPECT_EQ(Run({"verify", "."}).out, "0 records agree\n");
}

TEST_F(RotateTest, ACompressionCutShortLeavesNoGenerationTwice) {
  WriteLogs("FIRST ONE");
  ASSERT_EQ(Run({"rotate", ".", "--compress"}).status, 0);
  // As a run killed after naming the compressed file and before removing the other leaves it.
  WriteFile("LOG.ON.1", Hidden("FIRST ONE"));
  EXPECT_EQ(Run({"verify", "--all", "."}).out, "2 records agree\n");
  WriteLogs("SECOND ONE");
  ASSERT_EQ(Run({"rotate", ".", "--compress"}).status, 0);
  EXPECT_THAT(Entries(), ElementsAre("LOG.ON", "LOG.ON.1.gz", "LOG.ON.2.gz", "LOGONS.LOG",
                                     "LOGONS.LOG.1.gz", "LOGONS.LOG.2.gz"));
}

TEST_F(RotateTest, ARotationKilledHalfwayLeavesNoRecordInTwoGenerations) {
  WriteLogs("FIRST ONE");
  // As a run killed after naming the log generation 1 leaves it: one file, two names.
  ASSERT_EQ(::link(Path("LOG.ON").c_str(), Path("LOG.ON.1").c_str()), 0);
  ASSERT_EQ(::link(Path("LOGONS.LOG").c_str(), Path("LOGONS.LOG.1").c_str()), 0);
  ASSERT_EQ(Run({"rotate", "."}).status, 0);
  EXPECT_THAT(Entries(), ElementsAre("LOG.ON", "LOG.ON.1", "LOGONS.LOG", "LOGONS.LOG.1"));
  EXPECT_EQ(Run({"verify", "--all", "."}).out, "2 records agree\n");
}

TEST_F(RotateTest, WhatIsNotRotated) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases{
      {{}, {"rotate", "missing"}, 2, "missing: no such directory"},
      {{"file"}, {"rotate", "file"}, 2, "file: not a directory"},
      {{}, {"rotate", "."}, 2, ".: no data directory"},
      {{"ACC.ESS"}, {"rotate", "."}, 0, "no logon recorded yet"},
      {{"ACC.ESS", "LOG.ON", "LOGONS.LOG"}, {"rotate", "."}, 0, "are empty: nothing rotated"},
      {{}, {"rotate", ".", "--keep", "0"}, 2, "--keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const std::string& name : Entries()) std::filesystem::remove(Path(name));
    for (const std::string& file : c.files) WriteFile(file, "");
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    std::vector<std::string> left = Entries();
    EXPECT_EQ(left.size(), c.files.size());  // no generation made
  }
}

}  // namespace
}  // namespace quillbex::admin::testing
