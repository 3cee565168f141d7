/*
 * Checks the commands that turn text lines into protected lines and back, along with help, version
 * and usage errors, by running the built tool. A round trip feeds the output of protect into
 * restore, and a table of bad lines shows when protect refuses. The two commands treat trouble
 * differently: protect writes nothing at all if a line fails, while restore still delivers the
 * lines before the corrupt one. Exit status 1 stands for bad input data, 2 for wrong usage.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin_runner.h"
#include "protect/protected_line.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;

class LineCommandsTest : public AdminToolTest {};

TEST_F(LineCommandsTest, ProtectAndRestoreRoundTrip) {
  // Edge cases in turn: an empty line, a CR inside a line, 127 blanks in a row (128 are refused
  // below), and "e J", whose protected form itself ends in a CR.
  const std::vector<std::string> texts{
      "JOHN SMITH",
      "",
      "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM",
      "a\rb",
      "A" + std::string(127, ' ') + "B",
      "e J",
      "last line without LF"};
  // LF and CR LF are mixed and the last line has neither; protect accepts all of this and writes
  // CR LF throughout, so the result equals ProtectedFile(texts).
  const std::string input = texts[0] + "\r\n" + texts[1] + "\n" + texts[2] + "\r\n" + texts[3] +
                            "\n" + texts[4] + "\n" + texts[5] + "\n" + texts[6];
  const RunResult protect = Run({"protect"}, input);
  ASSERT_EQ(protect.status, 0) << protect.err;
  EXPECT_EQ(protect.out, ProtectedFile(texts));
  EXPECT_EQ(protect.err, "");

  const RunResult restore = Run({"restore"}, protect.out);
  ASSERT_EQ(restore.status, 0) << restore.err;
  std::string expected;
  // restore ends each line with a bare LF, so the round trip keeps the texts, not the line ends.
  for (const std::string& text : texts) expected += text + "\n";
  EXPECT_EQ(restore.out, expected);
}

struct Refusal {
  std::string name;
  std::string bad_line;
  std::string reason;
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.name; }

class ProtectRefusalTest : public AdminToolTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProtectRefusalTest, NamesTheLineAndWritesNothing) {
  // Two good lines come first: that neither shows up in the output means the refusal precedes any
  // writing.
  const RunResult result = Run({"protect"}, "fine\nalso fine\n" + GetParam().bad_line + "\nok\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr("line 3 cannot be protected"));
  EXPECT_THAT(result.err, HasSubstr(GetParam().reason));
  EXPECT_THAT(result.err, ::testing::Not(HasSubstr("line 1")));
}

// Columns count from 1: the byte 0xE9 after "caf" is the fourth, and the 128 blanks after A begin
// at 2. The s suffix keeps the text behind the zero byte.
INSTANTIATE_TEST_SUITE_P(Texts, ProtectRefusalTest,
                         ::testing::Values(Refusal{"HighByte", "caf\xE9",
                                                   "the byte 0xE9 at column 4"},
                                           Refusal{"LongRun", "A" + std::string(128, ' ') + "B",
                                                   "a run of 128 blanks at column 2"},
                                           Refusal{"ZeroBeforeSingleBlank", "ab\0 c"s,
                                                   "a zero byte before a single blank"},
                                           // Its protected form is FD 0D 0A E1 79 79.
                                           Refusal{"ProtectedFormHoldsCrLf", "z -EJaa", "CR LF"}),
                         [](const auto& case_info) { return case_info.param.name; });

TEST_F(LineCommandsTest, RestoreStopsAtTheFirstCorruptLine) {
  const std::string input = ProtectedFile({"first"}) + "\xFE\r\n" + ProtectedFile({"third"});
  const RunResult result = Run({"restore"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "first\n");
  EXPECT_THAT(result.err, HasSubstr("line 2 is corrupt"));
}

TEST_F(LineCommandsTest, HelpForEveryCommandAndUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"protect", "--help"},
                                               {"restore", "--help"},
                                               {"access", "add", "--help"},
                                               {"access", "remove", "--help"},
                                               {"access", "list", "--help"},
                                               {"passnames", "--help"},
                                               {"log", "--help"},
                                               {"lastlog", "--help"},
                                               {"verify", "--help"},
                                               {"settings", "--help"}}) {
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_THAT(result.out, HasSubstr("Usage:")) << args[0];
    // The top-level --help has no command to name, so only the longer argument lists are held to
    // the examples.
    if (args.size() > 1) {
      EXPECT_THAT(result.out, HasSubstr("Examples:\n  ")) << args[0];
      EXPECT_THAT(result.out, HasSubstr("quillbex-admin " + args[0])) << args[0];
    }
  }
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quillbex-admin ") + QUILLBEX_VERSION + "\n");
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"unknown"}).status, 2);
  // access add needs at least one name after the file.
  EXPECT_EQ(Run({"access", "add", "ACC.ESS"}).status, 2);
}

}  // namespace
}  // namespace quillbex::admin::testing
