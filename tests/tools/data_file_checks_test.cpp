// What verify warns about the access list and the pass-name file of the data directory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin_runner.h"
#include "support/without_read_override.h"

namespace quillbex::admin::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A protected file at `path` with the permission bits `mode`.
void WriteWithMode(const fs::path& path, mode_t mode) {
  // The stream is a temporary, closed before the chmod below. chmod sets the exact bits, which a
  // mode given at creation would not, since the umask cuts it.
  std::ofstream(path, std::ios::binary) << ProtectedFile({"John Smith"});
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

class DataFileWarningTest : public AdminToolTest {
 protected:
  void WriteWithMode(const std::string& name, mode_t mode) {
    // Qualified because this member hides the free function of the same name.
    testing::WriteWithMode(Path(name), mode);
  }
};

TEST_F(DataFileWarningTest, OwnerOnlyFilesGiveNoWarning) {
  WriteWithMode("ACC.ESS", 0600);
  WriteWithMode("pass.wrd", 0400);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "0 records agree\n");
}

TEST_F(DataFileWarningTest, NoAccessListAdmitsEveryName) {
  WriteWithMode("PASS.WRD", 0600);
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0);
  // The whole error stream is compared, so this also shows that PASS.WRD with mode 0600 draws no
  // warning of its own.
  EXPECT_EQ(result.err, "quillbex-admin: warning: . holds no ACC.ESS: every name is admitted\n");
}

struct WarningCase {
  // Also the test's name suffix, so it must be unique in the suite and hold only letters, digits
  // and underscores.
  const char* name;
  std::function<void(const fs::path& directory)> prepare;
  std::vector<std::string> warnings;  // each in the error stream
};
void PrintTo(const WarningCase& value, std::ostream* out) { *out << value.name; }

class DataFileWarningCaseTest : public AdminToolTest,
                                public ::testing::WithParamInterface<WarningCase> {};

TEST_P(DataFileWarningCaseTest, Warns) {
  // Path("") is the work directory itself, so each case sets up its files where the tool will run.
  GetParam().prepare(Path(""));
  const RunResult result = Run({"verify", "."});
  EXPECT_EQ(result.status, 0);  // the logs still agree
  for (const std::string& warning : GetParam().warnings) {
    EXPECT_THAT(result.err, HasSubstr("quillbex-admin: warning: ./" + warning)) << warning;
  }
  // Each case leaves an entry by that name, in some letter case and be it a link or a directory,
  // so it must not be reported as missing.
  EXPECT_THAT(result.err, Not(HasSubstr("holds no ACC.ESS")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataFileWarningCaseTest,
    ::testing::Values(WarningCase{"ReadableByOthers",
                                  [](const fs::path& dir) {
                                    WriteWithMode(dir / "ACC.ESS", 0644);
                                    // 0640 opens the file to the group alone, and that already
                                    // counts as other accounts.
                                    WriteWithMode(dir / "PASS.WRD", 0640);
                                  },
                                  {"ACC.ESS can be read by other accounts (mode 0644)",
                                   "PASS.WRD can be read by other accounts (mode 0640)"}},
                      WarningCase{"ChangeableByOthers",
                                  [](const fs::path& dir) { WriteWithMode(dir / "Acc.Ess", 0602); },
                                  {"Acc.Ess can be changed by other accounts (mode 0602)"}},
                      WarningCase{"Links",
                                  [](const fs::path& dir) {
                                    WriteWithMode(dir / "list", 0600);
                                    // The target is a plain file of mode 0600, so what is warned
                                    // about here is the link itself.
                                    fs::create_symlink("list", dir / "ACC.ESS");
                                    // A dangling link earns two warnings: one for being a link,
                                    // one because nothing can be read through it.
                                    fs::create_symlink("/nonexistent/PASS.WRD", dir / "PASS.WRD");
                                  },
                                  {"ACC.ESS is a symbolic link", "PASS.WRD is a symbolic link",
                                   "PASS.WRD cannot be read by this account"}},
                      WarningCase{"NoPlainFile",
                                  [](const fs::path& dir) {
                                    fs::create_directory(dir / "ACC.ESS");
                                    // A blocking open of a FIFO that has no writer waits for one,
                                    // so a tool that opened it that way before checking its type
                                    // would leave Run stuck in waitpid.
                                    ASSERT_EQ(::mkfifo((dir / "PASS.WRD").c_str(), 0600), 0);
                                  },
                                  {"ACC.ESS is not a plain file", "PASS.WRD is not a plain file"}}),
    [](const ::testing::TestParamInfo<WarningCase>& case_info) { return case_info.param.name; });

TEST_F(DataFileWarningTest, AFileThisAccountCannotReadIsNamed) {
  // Taken before the probe below, so the probe meets the same refusals as the tool; root's power
  // to read every file would make mode 0000 meaningless.
  const quillbex::testing::WithoutReadOverride no_override_here;
  if (!quillbex::testing::UnreadableFilesAreRefused(Path(""))) {
    GTEST_SKIP() << "this account reads files without read permission";
  }
  without_read_override = true;
  WriteWithMode("ACC.ESS", 0000);
  const RunResult result = Run({"verify", "."});
  EXPECT_THAT(result.err, HasSubstr("./ACC.ESS cannot be read by this account"));
}

}  // namespace
}  // namespace quillbex::admin::testing
