// The date rules, and how the fields of an answer are read.

#include "logon/date_check.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillbex::logon {
namespace {

// The number is read from the front of the piece and ends where it stops being one, so "14-1990"
// gives 14 and text with no leading number gives 0 instead of nullopt. Rounding comes before the
// range test: "32767.4" still fits, while "32767.5" becomes 32768 and is refused.
TEST(AnswerFieldTest, RoundsHalvesToEvenAndRefusesWhatSixteenBitsCannotHold) {
  const struct {
    const char* piece;
    std::optional<int16_t> value;
  } cases[] = {
      {"14-1990", 14},
      {"09:00", 9},
      {"2.5-", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"x14", 0},
      {"", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"1234567890", std::nullopt},
      {"1E10-14", std::nullopt},
      {"32767.4", 32767},
      {"32767.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AnswerField(c.piece), c.value) << '"' << c.piece << '"';
}

// These rules are looser than the calendar: February 29 passes in 1991 and day 0 passes in October
// 2026. The date question, tested elsewhere, turns such dates down by a further test.
TEST(CheckDateTest, TheDateRulesWithTheDefaultEarliestDate) {
  const struct {
    const char* date;
    DateCheck result;
  } cases[] = {
      {"08-14-1990", DateCheck::kValid},   {"8-14-1990", DateCheck::kValid},
      {"08/14/1990", DateCheck::kValid},   {"01-01-1991", DateCheck::kValid},
      {"08-13-1990", DateCheck::kInvalid}, {"12-31-1989", DateCheck::kInvalid},
      {"07-20-1990", DateCheck::kInvalid},  // whole dates compared
      {"08-15-1990", DateCheck::kValid},   {"09-01-1990", DateCheck::kValid},
      {"02-30-1990", DateCheck::kInvalid}, {"02-29-1991", DateCheck::kValid},
      {"04-31-1990", DateCheck::kInvalid}, {"05-31-1991", DateCheck::kValid},
      {"12-31-2050", DateCheck::kValid},   {"01-01-2051", DateCheck::kInvalid},
      {"13-01-1995", DateCheck::kInvalid}, {"00-10-1995", DateCheck::kInvalid},
      {"10-00-2026", DateCheck::kValid},   {"10-32-2026", DateCheck::kInvalid},
      {"1234567890", DateCheck::kInvalid},  // month beyond 16 bits
      {"01-99999-1", DateCheck::kInvalid},  // nor can the year be read
      {"", DateCheck::kInvalid},
  };
  // CheckDate writes the default earliest date into the state, so each case starts with a fresh
  // one.
  for (const auto& c : cases) {
    SharedState state;
    EXPECT_EQ(CheckDate(state, c.date), c.result) << c.date;
  }
}

TEST(CheckDateTest, TheDefaultEarliestDateIsFilledInOnceAndAnEarliestDateSetIsKept) {
  SharedState state;
  CheckDate(state, "12-22-2026");
  EXPECT_EQ(state.MinMonth, 8);
  EXPECT_EQ(state.MinDay, 14);
  EXPECT_EQ(state.MinYear, 1990);

  SharedState from_settings;
  from_settings.MinMonth = 1;
  from_settings.MinDay = 1;
  from_settings.MinYear = 2025;
  // The default of 08-14-1990 would let this date through, so the refusal shows that the earliest
  // date already set was used. Month and day are both later than 01-01; the year alone decides.
  EXPECT_EQ(CheckDate(from_settings, "12-31-2024"), DateCheck::kInvalid);
  EXPECT_EQ(CheckDate(from_settings, "01-01-2025"), DateCheck::kValid);
  EXPECT_EQ(from_settings.MinYear, 2025);
}

}  // namespace
}  // namespace quillbex::logon
