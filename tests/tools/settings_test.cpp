/*
 * Runs the settings command on program files and checks the bytes it leaves, its output and its
 * exit status. The values sit at fixed offsets: 204 and 209 hold the two length limits, 447 the
 * month, 463 the day, and 479 and 480 the year, low byte first. The files tried are new, long, or
 * too short to hold them all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;

class SettingsTest : public AdminToolTest {};

TEST_F(SettingsTest, WritesTheBlockIntoANewFileAndShowsIt) {
  const RunResult written = Run({"settings", "QUILLBEX.EXE", "--max-first", "20", "--max-last",
                                 "255", "--earliest", "08-14-1990"});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string data = ReadFile("QUILLBEX.EXE");
  ASSERT_EQ(data.size(), 512u);  // as a new drive lays it out
  std::string expected(512, '\0');
  expected[204] = 20;
  expected[209] = '\xFF';
  expected[447] = 8;
  expected[463] = 14;
  // 1990 is 0x07C6, so the low byte C6 goes to 479 and the high byte 07 to 480.
  expected[479] = '\xC6';
  expected[480] = '\x07';
  EXPECT_EQ(data, expected);

  // Naming the file with no option must show the same as --show. The first list is spelled out as
  // a vector because the loop takes its element type from it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"settings", "QUILLBEX.EXE"},
                                               {"settings", "QUILLBEX.EXE", "--show"}}) {
    const RunResult shown = Run(args);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, "MaxFirstLen 20\nMaxLastLen 255\nMinMonth 8\nMinDay 14\nMinYear 1990\n");
  }
}

TEST_F(SettingsTest, KeepsEveryOtherByteTheModeAndTheAttributes) {
  std::string program(2000, '\0');
  // Neighbouring bytes differ, so shifted data shows in the comparison. Byte 209 starts as 183
  // (209 * 7 = 1463, less 5 * 256), so storing 15 there is a real change.
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7);
  WriteFile("QUILLBEX.EXE", program);
  ::chmod(Path("QUILLBEX.EXE").c_str(), 0640);
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--max-last", "15"}).status, 0);
  program[209] = 15;
  EXPECT_EQ(ReadFile("QUILLBEX.EXE"), program);
  EXPECT_EQ(Mode("QUILLBEX.EXE"), 0640u);

  // The bytes 00 80, low byte first, make 0x8000, which as a signed 16-bit number is -32768. The
  // year is shown even though --earliest would not accept it.
  program[479] = 0;
  program[480] = '\x80';
  WriteFile("QUILLBEX.EXE", program);
  EXPECT_THAT(Run({"settings", "QUILLBEX.EXE"}).out, HasSubstr("MinYear -32768\n"));
}

TEST_F(SettingsTest, ShortFileIsExtendedWhenWrittenAndRefusedWhenShown) {
  WriteFile("QUILLBEX.EXE", "MZ");
  EXPECT_EQ(Run({"settings", "QUILLBEX.EXE"}).status, 1);
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--earliest", "2-29-2000"}).status, 0);
  const std::string data = ReadFile("QUILLBEX.EXE");
  // 481 is the last offset used, 480, plus one: the file grows only as far as needed, not to the
  // 512 bytes of a new one.
  ASSERT_EQ(data.size(), 481u);
  EXPECT_EQ(data.substr(0, 3), std::string("MZ\0", 3));
  EXPECT_EQ(data[447], 2);
  EXPECT_EQ(data[463], 29);
  EXPECT_EQ(Run({"settings", "MISSING.EXE"}).status, 2);
}

// One value written to a program file that is not there yet (or too short to hold the
// block): every other value as a new drive has it, not a length of 0 that admits no one.
TEST_F(SettingsTest, ValuesNotGivenTakeTheNewDrivesOnes) {
  ASSERT_EQ(Run({"settings", "NEW.EXE", "--max-first", "12"}).status, 0);
  EXPECT_EQ(Run({"settings", "NEW.EXE"}).out,
            "MaxFirstLen 12\nMaxLastLen 20\nMinMonth 1\nMinDay 1\nMinYear 2025\n");
  // With 205 bytes the last offset is 204, so the 7 there is kept, while offset 209 lies past the
  // end and takes 20.
  WriteFile("SHORT.EXE", std::string(205, '\x07'));  // reaches the longest first name only
  ASSERT_EQ(Run({"settings", "SHORT.EXE", "--earliest", "03-04-2026"}).status, 0);
  EXPECT_EQ(Run({"settings", "SHORT.EXE"}).out,
            "MaxFirstLen 7\nMaxLastLen 20\nMinMonth 3\nMinDay 4\nMinYear 2026\n");
}

// A value that would refuse every logon is refused, unless forced, and then warned of.
TEST_F(SettingsTest, AValueThatRefusesEveryLogonWantsForce) {
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--max-last", "9"}).status, 0);
  const std::string before = ReadFile("QUILLBEX.EXE");
  // 12-31-2050 is within the accepted range and is refused with status 1 for its effect; the day
  // after it, 01-01-2051, is out of range and gets status 2 in the next test.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--max-first", "0"}, {"--max-last", "0"},
        {"--earliest", "12-31-2050"}}) {
    std::vector<std::string> command{"settings", "QUILLBEX.EXE"};
    command.insert(command.end(), args.begin(), args.end());
    RunResult result = Run(command);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_THAT(result.err, HasSubstr("refuses every")) << args[0];
    EXPECT_THAT(result.err, HasSubstr("--force")) << args[0];
    EXPECT_EQ(ReadFile("QUILLBEX.EXE"), before) << args[0];

    command.push_back("--force");
    result = Run(command);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_THAT(result.err, HasSubstr("warning:")) << args[0];
    EXPECT_NE(ReadFile("QUILLBEX.EXE"), before) << args[0];
    // Puts the old bytes back, or the value forced in by one case would still be there for the
    // next.
    WriteFile("QUILLBEX.EXE", before);
  }
}

TEST_F(SettingsTest, RefusesValuesOutOfRange) {
  // 481 bytes just hold all the values, so the refusal cannot come from a short file.
  WriteFile("QUILLBEX.EXE", std::string(481, 'x'));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--max-first", "256"},
                                               {"--max-last", "-1"},
                                               {"--max-first", "ten"},
                                               {"--earliest", "02-30-1990"},
                                               {"--earliest", "02-29-2001"},
                                               {"--earliest", "13-01-1990"},
                                               {"--earliest", "00-10-1990"},
                                               {"--earliest", "01-01-1979"},
                                               {"--earliest", "01-01-2051"},
                                               {"--earliest", "01-01-2100"},
                                               {"--earliest", "1990-08-14"},
                                               {"--earliest", "08-14-90"},
                                               {"--show", "--max-first", "3"}}) {
    std::vector<std::string> command{"settings", "QUILLBEX.EXE"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(Run(command).status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(ReadFile("QUILLBEX.EXE"), std::string(481, 'x'));
  }
}

}  // namespace
}  // namespace quillbex::admin::testing
