#pragma once

// Runs the built quillbex-admin as a subprocess in a fresh temporary directory.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::admin::testing {

struct RunResult {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

class AdminToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the tool with these arguments in the work directory, `input` as standard input.
  RunResult Run(const std::vector<std::string>& args, std::string_view input = "");

  // For the runs that follow: "NAME=value" entries added to the tool's environment, a file
  // size limit (RLIMIT_FSIZE: a write beyond it kills the tool with SIGXFSZ), and whether the
  // tool runs without root's power to read every file.
  std::vector<std::string> extra_environment;
  std::optional<rlim_t> file_size_limit;
  bool without_read_override = false;

  std::filesystem::path Path(const std::string& name) const { return work_ / name; }
  std::string ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, std::string_view data) const;
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  mode_t Mode(const std::string& name) const;
  std::optional<std::string> DosAttribute(const std::string& name) const;
  // The names in the work directory, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path work_;
};

// The protected file holding the protected forms of these texts.
std::string ProtectedFile(const std::vector<std::string>& texts);

}  // namespace quillbex::admin::testing
