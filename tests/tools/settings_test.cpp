/*
 * Checks how the settings command patches values into fixed offsets of a program file and prints
 * them back. The lengths stand at 204 and 209, the month at 447, the day at 463 and the year in
 * two bytes from 479. The tests go through a file that is created, one that is long enough, one
 * that has to be extended, and values that are refused with the file unchanged.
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
  // The year's high byte at offset 480 is the last one written, so a new file ends at 481 bytes,
  // with zeros between the values.
  ASSERT_EQ(data.size(), 481u);
  std::string expected(481, '\0');
  expected[204] = 20;
  expected[209] = '\xFF';
  expected[447] = 8;
  expected[463] = 14;
  // The year is stored low byte first: 1990 is 0x07C6, so C6 comes before 07.
  expected[479] = '\xC6';
  expected[480] = '\x07';
  EXPECT_EQ(data, expected);

  for (const std::vector<std::string>& args : {std::vector<std::string>{"settings", "QUILLBEX.EXE"},
                                               {"settings", "QUILLBEX.EXE", "--show"}}) {
    const RunResult shown = Run(args);
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, "MaxFirstLen 20\nMaxLastLen 255\nMinMonth 8\nMinDay 14\nMinYear 1990\n");
  }
}

TEST_F(SettingsTest, KeepsEveryOtherByteTheModeAndTheAttributes) {
  std::string program(2000, '\0');
  // The pattern runs through all 256 byte values, so a byte changed outside the setting stands out
  // in the comparison.
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7);
  WriteFile("QUILLBEX.EXE", program);
  ::chmod(Path("QUILLBEX.EXE").c_str(), 0640);
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--max-last", "15"}).status, 0);
  program[209] = 15;
  EXPECT_EQ(ReadFile("QUILLBEX.EXE"), program);
  EXPECT_EQ(Mode("QUILLBEX.EXE"), 0640u);

  // The bytes 00 80 make 0x8000, which reads as -32768 because the year is a signed 16-bit value;
  // showing applies no range check to it.
  program[479] = 0;
  program[480] = '\x80';
  WriteFile("QUILLBEX.EXE", program);
  EXPECT_THAT(Run({"settings", "QUILLBEX.EXE"}).out, HasSubstr("MinYear -32768\n"));
}

TEST_F(SettingsTest, ShortFileIsExtendedWhenWrittenAndRefusedWhenShown) {
  WriteFile("QUILLBEX.EXE", "MZ");
  EXPECT_EQ(Run({"settings", "QUILLBEX.EXE"}).status, 1);
  // The month may be given as one digit, and 2000 is a leap year, so February 29 is accepted here
  // while 2001 is refused below.
  ASSERT_EQ(Run({"settings", "QUILLBEX.EXE", "--earliest", "2-29-2000"}).status, 0);
  const std::string data = ReadFile("QUILLBEX.EXE");
  ASSERT_EQ(data.size(), 481u);
  EXPECT_EQ(data.substr(0, 3), std::string("MZ\0", 3));
  EXPECT_EQ(data[447], 2);
  EXPECT_EQ(data[463], 29);
  // A missing file gives status 2 when shown, a file that is too short gives 1.
  EXPECT_EQ(Run({"settings", "MISSING.EXE"}).status, 2);
}

TEST_F(SettingsTest, RefusesValuesOutOfRange) {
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
    // Each argument list above has at least two entries, which the message relies on for args[1].
    EXPECT_EQ(Run(command).status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(ReadFile("QUILLBEX.EXE"), std::string(481, 'x'));
  }
}

}  // namespace
}  // namespace quillbex::admin::testing
