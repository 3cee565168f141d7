/*
 * Reads a date as three numbers and tests them against fixed limits and the earliest date held in
 * SharedState. CheckDate takes each field through AnswerField, and a field without a value makes
 * the whole date invalid before any comparison.
 */
#include "logon/date_check.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "dos/system_values.h"

namespace quillbex::logon {
namespace {

bool HasDay31(int month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A piece worth 2.5 gives 2 and one worth 3.5 gives 4. The range is tested before the cast, since
// converting a double that does not fit is undefined.
std::optional<int16_t> AnswerField(const Text& piece) {
  // The default rounding mode rounds a half to the even neighbour.
  const double value = std::nearbyint(dos::NumberValue(piece));
  constexpr double kLowest = std::numeric_limits<int16_t>::min();
  constexpr double kHighest = std::numeric_limits<int16_t>::max();
  if (!(value >= kLowest && value <= kHighest)) return std::nullopt;  // NaN fails too
  return static_cast<int16_t>(value);
}

DateCheck CheckDate(SharedState& state, const Text& date) {
  // Month 0 means that no earliest date is set, so all three parts are replaced together.
  if (state.MinMonth == 0) {
    state.MinMonth = kDefaultMinMonth;
    state.MinDay = kDefaultMinDay;
    state.MinYear = kDefaultMinYear;
  }
  const std::optional<int16_t> month = AnswerField(date);
  const std::optional<int16_t> day = AnswerField(date.Right(7));
  const std::optional<int16_t> year = AnswerField(date.Right(4));
  if (!month || !day || !year) return DateCheck::kInvalid;
  const int m = *month;
  const int d = *day;
  const int y = *year;

  // Whole dates are compared: 07-20-1990 comes before 08-14-1990 although its day does not.
  const bool before_earliest =
      std::tuple{y, m, d} < std::tuple{state.MinYear, state.MinMonth, state.MinDay};
  // 04-31-1995 passes every test but the last: its day is 31 and HasDay31(4) is false.
  const bool invalid = before_earliest || y > kLatestYear || m < 1 || m > 12 || d > 31 ||
                       (m == 2 && d > 29) || (d == 31 && !HasDay31(m));
  return invalid ? DateCheck::kInvalid : DateCheck::kValid;
}

}  // namespace quillbex::logon
