/*
 * Checks the routines that test names for letters and turn times and dates into text. Each runs a
 * table of inputs against exact bytes, so leading blanks and padding count. DateText answers
 * through a buffer and a length, and the tests fill both beforehand so that a missing write would
 * show.
 */
#include <gtest/gtest.h>

#include "logon/logon_record.h"
#include "logon/names.h"

namespace quillbex::logon {
namespace {

TEST(CheckLettersTest, AcceptsOnlyTheLettersAToZInEitherCase) {
  EXPECT_EQ(CheckLetters(""), 0);
  EXPECT_EQ(CheckLetters("John"), 0);
  EXPECT_EQ(CheckLetters("azAZ"), 0);
  // "@", "[", "`" and "{" are the ASCII neighbours of A, Z, a and z, so a range that is one too
  // wide fails here.
  for (const char* refused :
       {"Jo hn", "Mary-Ann", "O'Neil", "St.", "R2", "@", "[", "`", "{", "Jos\x82", "\xFF"}) {
    EXPECT_EQ(CheckLetters(refused), 1) << refused;
  }
}

TEST(TwelveHourTimeTest, ShowsTheHourWithoutLeadingZeroAndDropsTheSeconds) {
  // Hours 0 and 12 both show as 12, and later ones lose twelve: 13:07:59 gives 1:07 PM.
  const std::pair<const char*, const char*> cases[] = {
      {"00:00:00", " 12:00 AM"}, {"00:59:59", " 12:59 AM"}, {"01:00:00", " 1:00 AM"},
      {"09:05:33", " 9:05 AM"},  {"11:59:59", " 11:59 AM"}, {"12:00:00", " 12:00 PM"},
      {"12:30:00", " 12:30 PM"}, {"13:07:59", " 1:07 PM"},  {"21:45:00", " 9:45 PM"},
      {"23:59:00", " 11:59 PM"},
  };
  for (const auto& [time, expected] : cases) {
    EXPECT_EQ(TwelveHourTime(time).Bytes(), expected) << time;
  }
}

TEST(DateTextTest, WritesTheLongAndTheShortFormAtTheStartOfTheBuffer) {
  struct Case {
    pc::DosDate date;
    int16_t form;
    const char* expected;
  };
  const Case cases[] = {
      {{1990, 8, 14, 2}, 0, "Tuesday, August 14, 1990"},
      {{1990, 8, 14, 2}, 1, "Tue, Aug 14, 1990"},
      {{1990, 8, 14, 2}, -1, "Tue, Aug 14, 1990"},             // any flag but 0 is the short form
      {{2026, 9, 30, 3}, 0, "Wednesday, September 30, 2026"},  // the longest: 29 characters
      {{2027, 1, 1, 5}, 1, "Fri, Jan 1, 2027"},
      {{1999, 12, 5, 0}, 0, "Sunday, December 5, 1999"},
      {{2000, 5, 6, 6}, 0, "Saturday, May 6, 2000"},
      {{2000, 6, 8, 4}, 1, "Thu, Jun 8, 2000"},
      {{2001, 2, 19, 1}, 0, "Monday, February 19, 2001"},
  };
  for (const Case& c : cases) {
    // The marks show that only the text's own bytes are written: 29 characters leave three marks
    // of the 32.
    Text buffer = Text::Repeat(32, '#');
    int16_t length = -7;
    DateText(buffer, length, c.form, c.date);
    const std::string expected = c.expected;
    EXPECT_EQ(length, static_cast<int16_t>(expected.size())) << expected;
    EXPECT_EQ(buffer.Bytes(), expected + std::string(32 - expected.size(), '#'));
  }
}

// The stale length 5 must become 0, so a caller can tell that nothing was written.
TEST(DateTextTest, ABufferShorterThanThirtyGetsNothing) {
  Text buffer = Text::Blanks(29);
  int16_t length = 5;
  DateText(buffer, length, 1, pc::DosDate{1990, 8, 14, 2});
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer, Text::Blanks(29));

  Text exact = Text::Blanks(30);
  DateText(exact, length, 0, pc::DosDate{2026, 9, 30, 3});
  EXPECT_EQ(length, 29);
  EXPECT_EQ(exact.Bytes(), "Wednesday, September 30, 2026 ");
}

}  // namespace
}  // namespace quillbex::logon
