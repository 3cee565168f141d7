#include "admin/log_stamp.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "admin/calendar.h"

namespace quillbex::admin {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the line from left to right; each step fails the whole parse once one fails.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}
  bool Literal(std::string_view literal) {
    if (rest_.size() < literal.size()) return false;
    // Byte by byte: the literals are a few bytes, and a log holds millions of them.
    for (std::size_t i = 0; i < literal.size(); ++i) {
      if (rest_[i] != literal[i]) return false;
    }
    rest_.remove_prefix(literal.size());
    return true;
  }
  // A number of `min_digits` to `max_digits` digits.
  std::optional<int> Number(std::size_t min_digits, std::size_t max_digits) {
    std::size_t digits = 0;
    while (digits < rest_.size() && digits < max_digits && rest_[digits] >= '0' &&
           rest_[digits] <= '9') {
      ++digits;
    }
    if (digits < min_digits) return std::nullopt;
    int value = 0;
    std::from_chars(rest_.data(), rest_.data() + digits, value);
    rest_.remove_prefix(digits);
    return value;
  }
  // The index of the table entry the text goes on with.
  template <std::size_t kSize>
  std::optional<int> OneOf(const std::array<std::string_view, kSize>& table) {
    for (std::size_t i = 0; i < kSize; ++i) {
      if (Literal(table[i])) return static_cast<int>(i);
    }
    return std::nullopt;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool RealDate(const LogDate& date) { return IsCalendarDate(date.year, date.month, date.day); }

}  // namespace

std::optional<LogStamp> ParseAccessedLine(std::string_view line) {
  Scanner scan(line);
  LogStamp stamp;
  if (!scan.Literal(kAccessedLineStart)) return std::nullopt;
  const auto weekday = scan.OneOf(kWeekdays);
  if (!weekday || !scan.Literal(", ")) return std::nullopt;
  const auto month = scan.OneOf(kMonths);
  if (!month || !scan.Literal(" ")) return std::nullopt;
  const auto day = scan.Number(1, 2);
  if (!day || !scan.Literal(", ")) return std::nullopt;
  const auto year = scan.Number(4, 4);
  // The 12-hour time begins with the blank of the printed number form: "at  9:05 AM".
  if (!year || !scan.Literal(" at  ")) return std::nullopt;
  const auto hour = scan.Number(1, 2);
  if (!hour || *hour < 1 || *hour > 12 || !scan.Literal(":")) return std::nullopt;
  const auto minute = scan.Number(2, 2);
  if (!minute || *minute > 59) return std::nullopt;
  const bool am = scan.Literal(" AM");
  if ((!am && !scan.Literal(" PM")) || !scan.AtEnd()) return std::nullopt;
  // The weekday is stored as the line gives it and plays no part in the date check.
  stamp.weekday = std::string(kWeekdays[static_cast<std::size_t>(*weekday)]);
  // OneOf counts from 0 and LogDate counts months from 1, so "Aug" is index 7 and month 8.
  stamp.date = {*year, *month + 1, *day};
  if (!RealDate(stamp.date)) return std::nullopt;
  // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 9 AM gives 9, 12 PM
  // gives 12 and 1 PM gives 13.
  stamp.hour = (*hour % 12) + (am ? 0 : 12);
  stamp.minute = *minute;
  return stamp;
}

std::optional<LogDate> ParseIsoDate(std::string_view text) {
  Scanner scan(text);
  const auto year = scan.Number(4, 4);
  if (!year || !scan.Literal("-")) return std::nullopt;
  const auto month = scan.Number(2, 2);
  if (!month || !scan.Literal("-")) return std::nullopt;
  const auto day = scan.Number(2, 2);
  if (!day || !scan.AtEnd()) return std::nullopt;
  const LogDate date{*year, *month, *day};
  if (!RealDate(date)) return std::nullopt;
  return date;
}

namespace {

// `value` in two digits, or four for a year (zeros in front); a log shows millions of these,
// so no printf. Values outside 0-9999 (no date the logs hold) are shown whole.
void AppendDigits(std::string& text, int value, int digits) {
  if (value < 0 || value > 9999 || (digits == 2 && value > 99)) {
    text += std::to_string(value);
    return;
  }
  if (digits == 4) {
    text += static_cast<char>('0' + value / 1000);
    text += static_cast<char>('0' + value / 100 % 10);
  }
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

void AppendIsoDate(std::string& text, const LogDate& date) {
  AppendDigits(text, date.year, 4);
  text += '-';
  AppendDigits(text, date.month, 2);
  text += '-';
  AppendDigits(text, date.day, 2);
}

void AppendClockTime(std::string& text, const LogStamp& stamp) {
  AppendDigits(text, stamp.hour, 2);
  text += ':';
  AppendDigits(text, stamp.minute, 2);
}

}  // namespace

std::string IsoDate(const LogDate& date) {
  std::string text;
  AppendIsoDate(text, date);
  return text;
}

std::string ClockTime(const LogStamp& stamp) {
  std::string text;
  AppendClockTime(text, stamp);
  return text;
}

std::string StampText(const LogStamp& stamp) {
  std::string text = stamp.weekday;
  text += ' ';
  AppendIsoDate(text, stamp.date);
  text += ' ';
  AppendClockTime(text, stamp);
  return text;
}

std::string IsoTimestamp(const LogStamp& stamp) {
  std::string text;
  AppendIsoDate(text, stamp.date);
  text += 'T';
  AppendClockTime(text, stamp);
  text += ":00";
  return text;
}

}  // namespace quillbex::admin
