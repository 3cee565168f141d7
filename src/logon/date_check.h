#pragma once

// The rules a date must pass to be taken as today's: the date typed at the date question and
// the system date after it. A date or time answer is read as numbers, each field the number at
// the start of its piece of the text.

#include <cstdint>
#include <optional>

#include "logon/shared_state.h"

namespace quillbex::logon {

enum class DateCheck : int16_t { kValid = 0, kInvalid = 1 };

// The last year a date may have.
inline constexpr int16_t kLatestYear = 2050;

// The earliest date when the program file sets none.
inline constexpr int16_t kDefaultMinMonth = 8;
inline constexpr int16_t kDefaultMinDay = 14;
inline constexpr int16_t kDefaultMinYear = 1990;

// The number at the start of `piece` (NumberValue), rounded to the nearest integer with a half
// going to the even neighbour; nothing when that lies outside -32768 to 32767.
std::optional<int16_t> AnswerField(const Text& piece);

// The month is read from the whole text, the day from its last 7 characters and the year from
// its last 4 (08-14-1990 and 8-14-1990 both give 8, 14, 1990). A date is invalid when a field
// lies outside 16 bits, when it comes before the earliest date (MinMonth, MinDay, MinYear, as
// a whole date), after the year 2050, or has a month outside 1-12, a day above 31, above 29 in
// February, or 31 in a month of 30 days. Nothing else is tested: a day of 0 or below passes,
// and so does 29 February of any year. Fills in the default earliest date when MinMonth is 0;
// it then stays for the run.
DateCheck CheckDate(SharedState& state, const Text& date);

}  // namespace quillbex::logon
