/*
 * Turns the text of a time bound into a Moment by trying the forms in turn: the two words, then an
 * offset back from `now`, then an ISO date with or without a time. Calendar arithmetic goes
 * through a count of days, so month lengths and leap years need no code of their own here. `now`
 * is passed in, so a caller can measure both bounds from the same instant.
 */
#include "admin/time_bounds.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace quillbex::admin {

namespace {

namespace chrono = std::chrono;

chrono::sys_days DaysOf(const LogDate& date) {
  return chrono::sys_days{chrono::year{date.year} /
                          chrono::month{static_cast<unsigned>(date.month)} /
                          chrono::day{static_cast<unsigned>(date.day)}};
}

LogDate DateOf(chrono::sys_days days) {
  const chrono::year_month_day date{days};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

// The minute `minutes` before `now`.
Moment MinutesBefore(const Moment& now, long long minutes) {
  const long long at =
      DaysOf(now.date).time_since_epoch().count() * 1440LL + now.hour * 60LL + now.minute - minutes;
  // Rounds down, not towards zero, so that a time before 1970 still gets a minute of the day from
  // 0 to 1439: for `at` = -1 the day is -1440 / 1440 = -1 and the minute is -1 + 1440 = 1439, that
  // is 23:59.
  const long long day = at >= 0 ? at / 1440 : (at - 1439) / 1440;
  const long long minute_of_day = at - day * 1440;
  return {DateOf(chrono::sys_days{chrono::days{day}}), static_cast<int>(minute_of_day / 60),
          static_cast<int>(minute_of_day % 60)};
}

std::optional<int> TwoDigits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return std::nullopt;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

Moment LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min};
}

std::optional<Moment> ParseTimeBound(std::string_view text, BoundSide side, const Moment& now) {
  const bool since = side == BoundSide::kSince;
  const auto whole_day = [&](const LogDate& date) {
    return since ? Moment{date, 0, 0} : Moment{date, 23, 59};
  };
  if (text == "today") return whole_day(now.date);
  if (text == "yesterday") return whole_day(DateOf(DaysOf(now.date) - chrono::days{1}));
  if (text.size() >= 3 && text.front() == '-') {
    long long count = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size() - 1;
    const auto [end, error] = std::from_chars(first, last, count);
    // std::from_chars takes a minus sign itself, so "--5d" arrives here as -5 and is refused;
    // "-7xd" leaves `end` short of `last`.
    if (error != std::errc() || end != last || count < 0 || count > 100LL * 366 * 1440) {
      return std::nullopt;
    }
    long long unit = 0;
    switch (text.back()) {
      case 'm':
        unit = 1;
        break;
      case 'h':
        unit = 60;
        break;
      case 'd':
        unit = 1440;
        break;
      case 'w':
        unit = 7 * 1440;
        break;
      default:
        return std::nullopt;
    }
    // Caps the product at 100 years of 366 days before multiplying: with `w` the limit is 52704000
    // / 10080 = 5228 weeks.
    if (count > 100LL * 366 * 1440 / unit) return std::nullopt;
    return MinutesBefore(now, count * unit);
  }
  const std::optional<LogDate> date = ParseIsoDate(text.substr(0, 10));
  if (!date) return std::nullopt;
  if (text.size() == 10) return whole_day(*date);
  // A time: "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM".
  if (text.size() != 16 || (text[10] != ' ' && text[10] != 'T') || text[13] != ':') {
    return std::nullopt;
  }
  const auto hour = TwoDigits(text.substr(11, 2));
  const auto minute = TwoDigits(text.substr(14, 2));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return Moment{*date, *hour, *minute};
}

}  // namespace quillbex::admin
