// The screen a DOS user has when the program starts: the prompt line and the cursor below it.

#include "pc/start_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "raw_machine.h"

namespace quillbex::testing {
namespace {

TEST(StartScreenTest, ThePromptOfTheDirectoryAndTheTailAsTyped) {
  EXPECT_EQ(pc::StartCommandLine('C', "\\", ""), "C:\\>QUILLBEX");
  EXPECT_EQ(pc::StartCommandLine('D', "\\WORK\\SUB", "/q -m"), "D:\\WORK\\SUB>QUILLBEX /q -m");
}

TEST(StartScreenTest, TheCursorStartsTheRowBelowTheCommand) {
  struct Case {
    size_t length;   // of the command line
    int rows;        // of the screen
    int cursor_row;  // counted from 1
  };
  // A line of exactly 80 characters has moved the cursor on to the next row by itself, and
  // the Enter that ends the command moves it down once more.
  for (const Case& c : {Case{12, 25, 2}, Case{79, 25, 2}, Case{80, 25, 3}, Case{81, 25, 3},
                        Case{160, 43, 4}, Case{12, 50, 2}, Case{25 * 80, 25, 25}}) {
    SCOPED_TRACE(::testing::Message() << c.length << " characters on " << c.rows << " rows");
    pc::MachineConfig config;
    config.bios_rows_byte = static_cast<uint8_t>(c.rows - 1);
    RawMachine raw(config);
    const std::string line = ("C:\\>QUILLBEX " + std::string(25 * 80, 'X')).substr(0, c.length);
    pc::WriteStartScreen(raw.machine(), line);
    const pc::Frame frame = raw.machine().Snapshot();
    ASSERT_EQ(frame.rows, c.rows);
    EXPECT_EQ(frame.cursor_row + 1, c.cursor_row);
    EXPECT_EQ(frame.cursor_column, 0);
    const int last = static_cast<int>(c.length) - 1;
    EXPECT_EQ(frame.At(last / 80, last % 80), (pc::Cell{static_cast<uint8_t>(line.back()), 0x07}));
  }
}

}  // namespace
}  // namespace quillbex::testing
