// Limits set by the person who starts the recorder pass through a sudo rule like the gate's:
// an unprivileged account may run the recorder, and nothing else, as the account that owns its
// data. Whatever ulimit it sets, the logs stay whole: a hard file-size limit that leaves no
// room for a record refuses the start (status 2) before the screen is taken, and one that is
// only soft is raised.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;

constexpr const char* kInvoker = "nobody";

class LimitsThroughSudo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 ||
        RunShell("{ command -v sudo && command -v runuser; } >/dev/null").exit_status != 0) {
      GTEST_SKIP() << "needs root, sudo and runuser";
    }
    // The rule's file is this run's own, so that runs at once cannot clash; it goes in
    // TearDown whatever the test did.
    rule_ = "/etc/sudoers.d/quillbex-limits-" + std::to_string(getpid());
    const std::string rule =
        std::string(kInvoker) + " ALL = (root) NOPASSWD: " + QUILLBEX_BINARY + " *\n";
    const std::string draft = box_.WriteHomeFile("rule", rule);
    ASSERT_EQ(RunShell("visudo -c -q -f " + Quote(draft) + " && install -m 0440 " + Quote(draft) +
                       " " + Quote(rule_))
                  .exit_status,
              0);
    box_.drive().WriteFile("LOGDIR.DAT", "C:\\LOGDATA\r\n");
    box_.drive().WriteFile("LOGDATA/LOGONS.LOG", kPlainBefore);
    keys_ = box_.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
  }
  void TearDown() override {
    if (!rule_.empty()) std::filesystem::remove(rule_);
  }

  // The recorder run by the invoker through sudo after `limits` (ulimit arguments).
  CommandResult RunWithLimits(const std::string& limits) {
    const std::string recorder = "sudo -n " + Quote(QUILLBEX_BINARY) + " --drive " +
                                 Quote("C=" + box_.drive().path().string()) +
                                 " --clock '2026-12-22 09:05:33' --keys " + Quote(keys_) + " /q";
    return RunShell("runuser -u " + std::string(kInvoker) + " -- sh -c " +
                    Quote("ulimit " + limits + " && " + recorder));
  }

  static constexpr const char* kPlainBefore = "MARY JONES\r\n      accessed before\r\n";
  Sandbox box_;
  std::string rule_;
  std::string keys_;
};

TEST_F(LimitsThroughSudo, AHardFileSizeOrOpenFilesLimitTooLowRefusesTheStart) {
  for (const char* limits : {"-f 1", "-n 12"}) {
    SCOPED_TRACE(limits);
    const CommandResult result = RunWithLimits(limits);
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr("the hard limit on"));
    EXPECT_EQ(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"), kPlainBefore);
    EXPECT_FALSE(box_.drive().Exists("LOGDATA/LOG.ON"));
  }
}

TEST_F(LimitsThroughSudo, SoftLimitsAreRaisedAndTheRecordWrittenWhole) {
  const CommandResult result = RunWithLimits("-S -f 1 && ulimit -S -n 12");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(box_.drive().ReadFile("LOGDATA/LOGONS.LOG"),
            std::string(kPlainBefore) +
                "JOHN SMITH\r\n      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM\r\n");
  EXPECT_EQ(
      box_.drive().ReadFile("LOGDATA/LOG.ON"),
      protect::ProtectLine("JOHN SMITH") + "\r\n" +
          protect::ProtectLine("      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM") +
          "\r\n");
}

}  // namespace
}  // namespace quillbex::e2e
