#pragma once

// The date and time of a logon as its accessed line records them ("      accessed the
// computer on Tue, Aug 14, 1990 at  9:05 AM"), and the dates an administrator gives.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace quillbex::admin {

inline constexpr std::string_view kAccessedLineStart = "      accessed the computer on ";

struct LogDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const LogDate&) const = default;
};

struct LogStamp {
  std::string weekday;  // "Tue", as recorded
  LogDate date;
  int hour = 0;  // 0-23
  int minute = 0;
  bool operator==(const LogStamp&) const = default;
};

// The stamp of an accessed line, or std::nullopt when the line is not one the logon program
// writes (a real date, an hour of 1-12 with AM or PM).
std::optional<LogStamp> ParseAccessedLine(std::string_view line);

// "YYYY-MM-DD" of a real date, or std::nullopt.
std::optional<LogDate> ParseIsoDate(std::string_view text);

// "2026-12-22", "09:05" and "Tue 2026-12-22 09:05".
std::string IsoDate(const LogDate& date);
std::string ClockTime(const LogStamp& stamp);
std::string StampText(const LogStamp& stamp);
// "2026-12-22T09:05:00" (ISO 8601; the logs record no seconds).
std::string IsoTimestamp(const LogStamp& stamp);

}  // namespace quillbex::admin
