/*
 * Checks two small decisions: which switches a command tail turns on, and which screen height
 * follows from the BIOS rows byte. Both are plain functions from input to result, so the tests are
 * tables that need no machine. The rows are chosen to sit on each side of a limit.
 */
#include "logon/switches.h"

#include <gtest/gtest.h>

#include "logon/screen_height.h"

namespace quillbex::logon {
namespace {

struct SwitchCase {
  const char* tail;
  bool mono, quiet, no_save;
};
void PrintTo(const SwitchCase& value, std::ostream* out) { *out << '"' << value.tail << '"'; }

class ReadSwitchLettersTest : public ::testing::TestWithParam<SwitchCase> {};

// All three switches are compared for every tail, so a letter that sets the wrong switch fails
// too.
TEST_P(ReadSwitchLettersTest, SetsTheSwitchesOfTheWordsFirstLetters) {
  const SwitchCase& c = GetParam();
  const SwitchLetters letters = ReadSwitchLetters(c.tail);
  EXPECT_EQ(letters.mono, c.mono) << '"' << c.tail << '"';
  EXPECT_EQ(letters.quiet, c.quiet) << '"' << c.tail << '"';
  EXPECT_EQ(letters.no_save, c.no_save) << '"' << c.tail << '"';
}

// In the last tail the dash, the slash and the tab each part two words, which makes J the tenth
// word and M the eleventh, too late to count.
INSTANTIATE_TEST_SUITE_P(
    Tails, ReadSwitchLettersTest,
    ::testing::Values(SwitchCase{"", false, false, false},
                      SwitchCase{"/m -q", true, true, false},       // lower case counts
                      SwitchCase{"/Q/N", false, true, true},        // two words
                      SwitchCase{"MQN", true, false, false},        // one word
                      SwitchCase{"XN 9Q ?M", false, false, false},  // first letters only
                      SwitchCase{"A B C D E F G H I J N", false, false, false},  // 11th word
                      SwitchCase{"A B C D E F G H I N", false, false, true},     // 10th word
                      SwitchCase{"\tq", false, true, false},
                      SwitchCase{"//--  n", false, false, true},
                      SwitchCase{"A-B/C\tD E F G H I J/M", false, false, false}));

struct HeightCase {
  int bios_byte;
  int rows;
  bool keeps_no_count;
};

// The byte holds the rows less one, so 42 means 43 rows and 49 means 50. Values between the steps
// fall to the lower height: 41 gives 25 and 48 gives 43. Below 24 the height is still 25, but the
// byte is taken as no count.
TEST(ScreenHeightForTest, FollowsTheRowCountTheAdapterKeeps) {
  const HeightCase cases[] = {
      {0, 25, true},   {23, 25, true},  {24, 25, false}, {27, 25, false}, {41, 25, false},
      {42, 43, false}, {48, 43, false}, {49, 50, false}, {59, 50, false}, {255, 50, false},
  };
  for (const HeightCase& c : cases) {
    const ScreenHeight height = ScreenHeightFor(static_cast<uint8_t>(c.bios_byte));
    EXPECT_EQ(height.rows, c.rows) << "byte " << c.bios_byte;
    EXPECT_EQ(height.keeps_no_count, c.keeps_no_count) << "byte " << c.bios_byte;
  }
}

}  // namespace
}  // namespace quillbex::logon
