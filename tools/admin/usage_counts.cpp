/*
 * Tallies each logon under its person and period, its day, and its weekday and hour, deriving
 * period and weekday from the logon's date by way of a day count. `period` is read at each Add, so
 * it has to be set before the first logon, or the keys of `per_person` would mix forms.
 */
#include "admin/usage_counts.h"

#include <chrono>
#include <cstdio>

#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace {

std::chrono::sys_days Days(const LogDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year},
                                     std::chrono::month{static_cast<unsigned>(date.month)},
                                     std::chrono::day{static_cast<unsigned>(date.day)}};
}

LogDate FromDays(std::chrono::sys_days days) {
  const std::chrono::year_month_day date{days};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace

std::optional<Period> ParsePeriod(std::string_view word) {
  if (word == "day") return Period::kDay;
  if (word == "week") return Period::kWeek;
  if (word == "month") return Period::kMonth;
  return std::nullopt;
}

int WeekdayOf(const LogDate& date) {
  return static_cast<int>(std::chrono::weekday{Days(date)}.iso_encoding()) - 1;
}

LogDate NextDay(const LogDate& date) { return FromDays(Days(date) + std::chrono::days{1}); }

std::string PeriodOf(const LogDate& date, Period period) {
  char text[16];
  switch (period) {
    case Period::kDay:
      return IsoDate(date);
    case Period::kMonth:
      // The zeros keep text order equal to time order: "2026-09" sorts before "2026-10", where
      // "2026-9" would not.
      std::snprintf(text, sizeof text, "%04d-%02d", date.year, date.month);
      return text;
    case Period::kWeek: {
      // The week's Thursday names its year; its week number counts from that year's first.
      const std::chrono::sys_days thursday = Days(date) + std::chrono::days{3 - WeekdayOf(date)};
      // For Friday 2027-01-01 the offset is 3 - 4 = -1, so the Thursday is 2026-12-31; that is 364
      // days after 2026-01-01, 364 / 7 + 1 = 53, and the text is "2026-W53".
      const LogDate of_thursday = FromDays(thursday);
      const std::chrono::sys_days new_year = Days({of_thursday.year, 1, 1});
      const auto week = (thursday - new_year).count() / 7 + 1;
      std::snprintf(text, sizeof text, "%04d-W%02d", of_thursday.year, static_cast<int>(week));
      return text;
    }
  }
  return IsoDate(date);
}

void UsageCounts::Add(const Logon& logon) {
  const LogDate& date = logon.stamp.date;
  ++per_person[{PeriodOf(date, period), protect::AsciiUpper(logon.name)}];
  ++per_day[date];
  // The stamp's hour is an index here, so it must be 0 to 23.
  ++per_hour[static_cast<std::size_t>(WeekdayOf(date))][static_cast<std::size_t>(logon.stamp.hour)];
  ++total;
}

}  // namespace quillbex::admin
