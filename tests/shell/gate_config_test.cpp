/*
 * Follows a gate configuration through three stages: ParseGateConfig turns text into a GateConfig,
 * LoadGateConfig does so from a file after judging the file itself, and CheckPrograms judges the
 * programs that the parsed result names. A refusal comes as a GateError, which small helpers turn
 * into its message, or into "accepted" when nothing is thrown, so that table rows can compare
 * plain strings. The file test needs root, and is skipped otherwise.
 */
#include "shell/gate_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_machine.h"

namespace quillbex::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Valid on purpose in spite of its uneven layout: leading blanks, two blanks after `=`, and
// trailing blanks before a lone CR LF among LF lines. The file test writes the same text, so a
// fault put in here would break its "accepted" rows too.
constexpr const char* kConfig =
    "# the gate\n"
    "shell = /bin/sh\n"
    "\n"
    "  recorder =  /usr/bin/sudo -n -u quillbex /usr/bin/quillbex --syslog  \r\n"
    "without-terminal = backup nightly.job\n";

// Only GateError is caught; another exception type escapes and fails the calling test.
std::string ErrorOf(std::string_view text) {
  try {
    ParseGateConfig(text);
  } catch (const GateError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(GateConfig, KeysAndWords) {
  const GateConfig config = ParseGateConfig(kConfig);
  EXPECT_EQ(config.shell, "/bin/sh");
  // The value is split at blanks, and neither the trailing blanks nor the CR may cling to the last
  // word.
  EXPECT_THAT(config.recorder, ElementsAre("/usr/bin/sudo", "-n", "-u", "quillbex",
                                           "/usr/bin/quillbex", "--syslog"));
  EXPECT_TRUE(config.LetsThroughWithoutTerminal("backup"));
  EXPECT_TRUE(config.LetsThroughWithoutTerminal("nightly.job"));
  // "back" is the beginning of a listed name: whole names count, not prefixes.
  EXPECT_FALSE(config.LetsThroughWithoutTerminal("back"));
  EXPECT_FALSE(
      ParseGateConfig("shell=/bin/sh\nrecorder=/bin/true\n").LetsThroughWithoutTerminal(""));
}

// Lines are counted from 1, and a fault in a line is told before a missing key: the
// `without-terminal` rows give neither shell nor recorder, yet expect the line's own error.
TEST(GateConfig, FaultsNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"recorder = /bin/true\n", "no shell is given"},
      {"shell = /bin/sh\n", "no recorder is given"},
      {"shell = /bin/sh\nshell = /bin/bash\nrecorder = /bin/true\n",
       "line 2: shell is given twice"},
      {"shell = sh\nrecorder = /bin/true\n", "line 1: shell takes one absolute path"},
      {"shell = /bin/sh -x\nrecorder = /bin/true\n", "line 1: shell takes one absolute path"},
      {"shell = /bin/sh\nrecorder = sudo quillbex\n", "line 2: recorder begins with an absolute"},
      {"shell = /bin/sh\nrecorder =\n", "line 2: recorder has no value"},
      {"shell /bin/sh\n", "line 1: not `key = value`"},
      {"Shell = /bin/sh\n", "line 1: unknown key 'Shell'"},
      {"without-terminal = -rf\n", "line 1: not an account name: -rf"},
      {"without-terminal = a;b\n", "line 1: not an account name: a;b"},
  };
  for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.text), HasSubstr(c.error)) << c.text;
}

// Whoever may change the file may name any program as the shell: only root's own file counts.
TEST(GateConfig, OnlyARootFileWritableByRootAloneIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
  testing::TempDir directory;
  directory.WriteFile("gate.conf", kConfig);
  const std::filesystem::path path = directory.path() / "gate.conf";
  // Reads the path afresh at every call, so it also serves once the file is removed and a
  // directory stands in its place.
  const auto error_of = [&] {
    try {
      LoadGateConfig(path);
    } catch (const GateError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  // One thing is wrong in each refused row: 0664 adds group write, 0646 adds write for others, and
  // the last row keeps the good mode 0644 but changes the owner.
  const struct {
    uid_t owner;
    mode_t mode;
    const char* error;
  } cases[] = {
      {0, 0644, "accepted"},
      {0, 0600, "accepted"},
      {0, 0664, "writable by group or others"},
      {0, 0646, "writable by group or others"},
      {65534, 0644, "not owned by root"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    // The mode is printed in decimal on a failure: 0664 shows as 436.
    EXPECT_THAT(error_of(), HasSubstr(c.error)) << c.owner << " " << c.mode;
  }
  // The name must be free before the directory can be made under it, and in between it serves as
  // the missing file.
  std::filesystem::remove(path);
  EXPECT_THAT(error_of(), HasSubstr("gate.conf: No such file or directory"));
  std::filesystem::create_directory(path);
  EXPECT_THAT(error_of(), HasSubstr("not a regular file"));
}

TEST(GateConfig, ProgramsMustRunAndTheShellIsNotTheGate) {
  testing::TempDir directory;
  directory.WriteFile("not-executable", "#!/bin/sh\n");
  const std::string here = directory.path().string();
  const auto error_of = [&](const std::string& shell, const std::string& recorder) {
    try {
      // "/bin/sh" plays the gate's own path here, which is why that shell is refused below while
      // /bin/bash passes.
      CheckPrograms(ParseGateConfig("shell = " + shell + "\nrecorder = " + recorder + "\n"),
                    "/bin/sh");
    } catch (const GateError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(error_of("/bin/bash", "/bin/true"), "accepted");
  EXPECT_THAT(error_of("/bin/sh", "/bin/true"), HasSubstr("is this gate itself"));
  EXPECT_THAT(error_of("/nonexistent/sh", "/bin/true"), HasSubstr("the shell /nonexistent/sh"));
  // The recorder is a directory here: a path that exists is not enough.
  EXPECT_THAT(error_of("/bin/bash", here), HasSubstr("the recorder " + here));
  if (::geteuid() != 0) {  // root may execute any file with an execute bit, and this has none
    EXPECT_THAT(error_of("/bin/bash", here + "/not-executable"), HasSubstr("cannot run"));
  }
}

}  // namespace
}  // namespace quillbex::shell
