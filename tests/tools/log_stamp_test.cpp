/*
 * Checks the reading of accessed lines against a table of lines and the text each should give,
 * with std::nullopt for a line that is refused. A line that parses goes on through StampText and
 * AppendIsoTimestamp, so the one table covers the parser and both ways of writing its stamp. Many
 * refused lines differ from a good one by little, such as one space too few, an hour of 0 or 13,
 * or a day the month lacks.
 */
#include "admin/log_stamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbex::admin {
namespace {

struct AccessedCase {
  std::string line;
  std::optional<std::string> shown;  // StampText of the stamp; std::nullopt: no stamp
};

// In this order on purpose: a day's date is read once for the lines after it, so lines of the
// same date, of another, and of a bad date after a good one follow each other.
const std::vector<AccessedCase> kAccessedCases{
    {"      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM", "Tue 1990-08-14 09:05"},
    {"      accessed the computer on Tue, Aug 14, 1990 at  12:00 AM", "Tue 1990-08-14 00:00"},
    {"      accessed the computer on Tue, Aug 14, 1990 at  12:59 PM", "Tue 1990-08-14 12:59"},
    {"      accessed the computer on Tue, Aug 14, 1990 at  1:30 PM", "Tue 1990-08-14 13:30"},
    {"      accessed the computer on Sun, Jan 3, 2027 at  11:07 PM", "Sun 2027-01-03 23:07"},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:00 AM", "Fri 2028-02-29 10:00"},
    {"      accessed the computer on Sat, Feb 29, 2027 at  10:00 AM", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  13:00 PM", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  0:10 AM", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:60 AM", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:00", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:00 AMX", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:00 AM", "Fri 2028-02-29 10:00"},
    {"      accessed the computer on Fri, Feb 29, 2028 at  10:0", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028 at  ", std::nullopt},
    {"      accessed the computer on Fri, Feb 29, 2028", std::nullopt},
    {"      accessed the computer on Fri, Feb 29,", std::nullopt},
    {"      accessed the computer on ", std::nullopt},
    {"      accessed the computer on Fri, Feb 9, 2028 at  10:00 AM", "Fri 2028-02-09 10:00"},
    {"      accessed the computer on Fri, Feb 123, 2028 at  10:00 AM", std::nullopt},
    {"      accessed the computer on Fri, Feb 9, 202 at  10:00 AM", std::nullopt},
    {"      accessed the computer on Fry, Feb 9, 2028 at  10:00 AM", std::nullopt},
    {"      accessed the computer on Fri,  Feb 9, 2028 at  10:00 AM", std::nullopt},
    {"      accessed the computer on Fri, Feb 9, 2028  at  10:00 AM", std::nullopt},
    {"     accessed the computer on Fri, Feb 9, 2028 at  10:00 AM", std::nullopt},
    {"JOHN SMITH", std::nullopt},
    {"", std::nullopt},
};

TEST(LogStamp, AccessedLinesReadAsTheLogonProgramWritesThem) {
  for (const AccessedCase& test : kAccessedCases) {
    const std::optional<LogStamp> stamp = ParseAccessedLine(test.line);
    // Stops the test at the first line whose outcome differs, since the step below reads
    // test.shown as soon as there is a stamp and needs it to hold a value.
    ASSERT_EQ(stamp.has_value(), test.shown.has_value()) << test.line;
    if (stamp) {
      // Twelve-hour times come out in 24-hour form: 12:00 AM as 00:00, 12:59 PM as 12:59 and 1:30
      // PM as 13:30.
      EXPECT_EQ(StampText(*stamp), *test.shown) << test.line;
      // Text already in the string must stay in front: the first case gives ">
      // 1990-08-14T09:05:00". An accessed line has no seconds, so they are written as 00.
      std::string appended = "> ";
      AppendIsoTimestamp(appended, *stamp);
      EXPECT_EQ(appended, "> " + IsoDate(stamp->date) + "T" + ClockTime(*stamp) + ":00");
    }
  }
}

}  // namespace
}  // namespace quillbex::admin
