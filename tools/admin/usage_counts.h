#pragma once

// Counting logons per person and period, per day, and per weekday and hour.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "admin/log_stamp.h"

namespace quillbex::admin {

enum class Period { kDay, kWeek, kMonth };

// "day", "week" or "month"; std::nullopt for another word.
std::optional<Period> ParsePeriod(std::string_view word);

// The period the day falls in: "2026-12-22", the ISO week "2026-W52" (weeks begin on Monday;
// a week belongs to the year of its Thursday), or "2026-12". They sort as the periods do.
std::string PeriodOf(const LogDate& date, Period period);

// 0 for Monday to 6 for Sunday.
int WeekdayOf(const LogDate& date);

// The day after.
LogDate NextDay(const LogDate& date);

inline constexpr std::array<std::string_view, 7> kWeekdayNames{"Mon", "Tue", "Wed", "Thu",
                                                               "Fri", "Sat", "Sun"};

struct Logon {
  std::string name;  // as the name line holds it ("JOHN SMITH")
  LogStamp stamp;
};

struct UsageCounts {
  Period period = Period::kDay;
  // (period, name) to logons; names in upper case, as the logs hold them.
  std::map<std::pair<std::string, std::string>, std::size_t> per_person;
  std::map<LogDate, std::size_t> per_day;
  std::array<std::array<std::size_t, 24>, 7> per_hour{};  // [weekday, Monday first][hour]
  std::size_t total = 0;

  void Add(const Logon& logon);
};

}  // namespace quillbex::admin
