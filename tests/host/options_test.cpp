/*
 * Feeds argument lists to ParseCommandLine and checks which outcome the returned CommandLine
 * carries: options to run with, an error text with exit status 2, or output with status 0. Where
 * options are expected, the tests assert their presence before reading fields, because the
 * optional is empty in the other two outcomes. SessionOrigin is then checked on options parsed the
 * same way. Only the drive test needs directories on the host.
 */
#include "host/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace quillbex::host {
namespace {

using ::testing::HasSubstr;

TEST(Options, CommandTailStartsAfterTheOptionsOrAfterDoubleDash) {
  // A double dash is dropped only while options are still being read. In the last row /Q has
  // already ended them, so the dashes stay and the tail is "/Q -- x".
  const struct {
    std::vector<std::string> arguments;
    const char* tail;
  } cases[] = {
      {{}, ""},
      {{"/q", "/m"}, "/q /m"},
      {{"--machine", "at", "/q", "-m"}, "/q -m"},  // options end at the first other word
      {{"--", "-q", "x"}, "-q x"},
      {{"--keyboard=84", "--", "/n", "--machine"}, "/n --machine"},
      {{"/Q", "--", "x"}, "/Q -- x"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    ASSERT_TRUE(line.options.has_value()) << line.error;
    EXPECT_EQ(line.options->command_tail, c.tail);
  }
}

TEST(Options, MachineChoices) {
  // AT in capitals and 0x07 in hexadecimal are accepted forms. The directory is normalised: drive
  // and names go to upper case, ".." takes OLD away again and the trailing backslash goes, which
  // leaves \LOGS\NEW.
  const CommandLine line =
      ParseCommandLine({"--machine", "AT", "--keyboard", "84", "--adapter", "hercules-plus",
                        "--ega-switches", "6", "--mode", "0x07", "--rows", "43", "--clock",
                        "2026-12-22 09:05:33", "--cwd", "c:\\logs\\old\\..\\new\\"});
  ASSERT_TRUE(line.options.has_value()) << line.error;
  const Options& o = *line.options;
  EXPECT_EQ(o.machine.machine_class, pc::MachineClass::kAt);
  EXPECT_EQ(o.machine.keyboard, pc::KeyboardKind::k84);
  EXPECT_EQ(o.machine.adapter, pc::AdapterKind::kHerculesPlus);
  EXPECT_EQ(o.machine.ega_switches, 6);
  EXPECT_EQ(o.machine.initial_mode, 7);
  // The byte holds the rows less one, so 43 rows become 42.
  EXPECT_EQ(o.machine.bios_rows_byte, 42);
  EXPECT_EQ(o.clock, (pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}));
  EXPECT_EQ(o.cwd_drive, 'C');
  EXPECT_EQ(o.cwd_directory, "\\LOGS\\NEW");

  const CommandLine defaults = ParseCommandLine({});
  ASSERT_TRUE(defaults.options.has_value());
  EXPECT_EQ(defaults.options->machine.machine_class, pc::MachineClass::kXt);
  EXPECT_EQ(defaults.options->machine.keyboard, pc::KeyboardKind::k101);
  EXPECT_EQ(defaults.options->machine.adapter, pc::AdapterKind::kVga);
  // Without --rows the byte stays unset instead of taking a default number.
  EXPECT_FALSE(defaults.options->machine.bios_rows_byte.has_value());
  EXPECT_EQ(defaults.options->cwd_directory, "\\");
  EXPECT_TRUE(defaults.options->drives.empty());
}

TEST(Options, DrivesAreExistingHostDirectories) {
  testing::TempDir c, d;
  // Covers both spellings, a separate value and one after "=", and a lower-case letter that is
  // stored under 'C'.
  const CommandLine line = ParseCommandLine(
      {"--drive", "c=" + c.path().string(), "--drive=D=" + d.path().string(), "/q"});
  ASSERT_TRUE(line.options.has_value()) << line.error;
  EXPECT_EQ(line.options->drives.at('C'), c.path());
  EXPECT_EQ(line.options->drives.at('D'), d.path());
  EXPECT_EQ(line.options->command_tail, "/q");

  const CommandLine missing = ParseCommandLine({"--drive", "C=" + (c.path() / "none").string()});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_THAT(missing.error, HasSubstr("does not exist"));
  EXPECT_THAT(missing.error, HasSubstr((c.path() / "none").string()));

  // Letters are compared without regard to case, so "C=" and "c=" collide even with different
  // directories; the second does not replace the first.
  const CommandLine twice =
      ParseCommandLine({"--drive", "C=" + c.path().string(), "--drive", "c=" + d.path().string()});
  EXPECT_EQ(twice.exit_status, 2);
  EXPECT_THAT(twice.error, HasSubstr("twice"));
}

TEST(Options, BadUsageIsExitStatusTwoWithAMessage) {
  // Values sit just outside what can be held or exists: rows less one must fit a byte, which 0 and
  // 257 do not, and 1979-12-31 is the day before DOS dates begin. The message must contain the
  // given part, mostly the option's name, or for --mode the modes the adapter allows. With no
  // --adapter, mode 8 is judged against the default VGA.
  const struct {
    std::vector<std::string> arguments;
    const char* message_part;
  } cases[] = {
      {{"-q"}, "-q"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--machine", "pdp11"}, "--machine"},
      {{"--keyboard", "102"}, "--keyboard"},
      {{"--adapter", "svga"}, "--adapter"},
      {{"--rows", "0"}, "--rows"},
      {{"--rows", "257"}, "--rows"},
      {{"--mode", "seven"}, "--mode"},
      // A start in a mode the adapter has not would be silently another mode's run.
      {{"--mode", "8"}, "--mode 8: the vga adapter starts only in its text modes (2, 3, 7)"},
      {{"--adapter", "cga", "--mode", "7"}, "(2, 3)"},
      {{"--adapter", "mda", "--mode", "3"}, "(7)"},
      {{"--ega-switches", "16"}, "--ega-switches"},
      {{"--clock", "2026-02-30 10:00:00"}, "--clock"},
      {{"--clock", "1979-12-31 10:00:00"}, "--clock"},
      {{"--clock", "2026-12-22 24:00:00"}, "--clock"},
      {{"--cwd", "\\LOGS"}, "--cwd"},
      {{"--drive", "CC=/tmp"}, "--drive"},
      {{"--keys"}, "--keys"},
      // A name that could forge a line or another word of a log message.
      {{"--account", "alice on pts/9"}, "--account"},
      {{"--account", "alice\nlogon recorded"}, "--account"},
      {{"--tty", "pts\\3"}, "--tty"},
      {{"--tty", std::string(65, 'x')}, "--tty"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // Failures are labelled with the first argument, so every row needs at least one.
    EXPECT_FALSE(line.options.has_value()) << c.arguments[0];
    EXPECT_EQ(line.exit_status, 2) << c.arguments[0];
    EXPECT_THAT(line.error, HasSubstr(c.message_part)) << c.arguments[0];
  }
}

TEST(Options, SessionOriginNamesWhatTheGateTold) {
  const auto origin = [](const std::vector<std::string>& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    // A failed parse becomes text, so it shows as a mismatch instead of reading an empty optional.
    return line.options ? SessionOrigin(*line.options) : "usage error: " + line.error;
  };
  EXPECT_EQ(origin({"--account", "alice", "--tty", "pts/3"}), "for account alice on pts/3");
  EXPECT_EQ(origin({"--account", "alice"}), "for account alice");
  EXPECT_EQ(origin({"--tty", "tty2"}), "on tty2");
  EXPECT_EQ(origin({}), "");
}

TEST(Options, HelpAndVersionPrintAndEndTheRun) {
  const CommandLine help = ParseCommandLine({"--help"});
  // Empty options alone do not mean an error; the exit status tells help from bad usage.
  EXPECT_FALSE(help.options.has_value());
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_THAT(help.output, HasSubstr("--drive"));
  EXPECT_THAT(help.output, HasSubstr("--transcript"));
  const CommandLine version = ParseCommandLine({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, std::string("quillbex ") + QUILLBEX_VERSION + "\n");
}

}  // namespace
}  // namespace quillbex::host
