#pragma once

// Whether a year, month and day name a day of the calendar.

#include <chrono>

namespace quillbex::admin {

// Month 1 to 12 and a day the month has (29 February only in a leap year); negative fields
// name no day.
inline bool IsCalendarDate(int year, int month, int day) {
  if (month < 0 || day < 0) return false;
  return std::chrono::year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

}  // namespace quillbex::admin
