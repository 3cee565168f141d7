#include "admin/log_stamp.h"

#include <algorithm>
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

// The date part of an accessed line ("Tue, Aug 14, 1990") and what it reads as: a log holds
// many logons a day, so the date of the line before is mostly the date of the next.
struct ParsedDate {
  std::string text;
  int weekday = 0;
  LogDate date;
};

std::optional<LogStamp> ParseAccessedLine(std::string_view line) {
  static thread_local std::optional<ParsedDate> last_date;
  if (!line.starts_with(kAccessedLineStart)) return std::nullopt;
  std::string_view rest = line.substr(kAccessedLineStart.size());
  // The time begins with the blank of the printed number form: "at  9:05 AM".
  constexpr std::string_view kAt = " at  ";
  // "Tue, Aug 14, 1990" is 16 or 17 bytes: a blank after the 16th is no year's digit.
  constexpr std::size_t kShortDate = 16;
  const auto at_follows = [&](std::size_t date_size) {
    return rest.size() >= date_size + kAt.size() && rest.substr(date_size, kAt.size()) == kAt;
  };
  std::size_t at = kShortDate;
  if (!at_follows(at) && !at_follows(++at)) return std::nullopt;
  const std::string_view date_text = rest.substr(0, at);
  if (!last_date || last_date->text != date_text) {
    Scanner date_scan(date_text);
    const auto weekday = date_scan.OneOf(kWeekdays);
    if (!weekday || !date_scan.Literal(", ")) return std::nullopt;
    const auto month = date_scan.OneOf(kMonths);
    if (!month || !date_scan.Literal(" ")) return std::nullopt;
    const auto day = date_scan.Number(1, 2);
    if (!day || !date_scan.Literal(", ")) return std::nullopt;
    const auto year = date_scan.Number(4, 4);
    if (!year || !date_scan.AtEnd()) return std::nullopt;
    const LogDate date{*year, *month + 1, *day};
    if (!RealDate(date)) return std::nullopt;
    last_date = ParsedDate{std::string(date_text), *weekday, date};
  }
  Scanner scan(rest.substr(at + kAt.size()));
  const auto hour = scan.Number(1, 2);
  if (!hour || *hour < 1 || *hour > 12 || !scan.Literal(":")) return std::nullopt;
  const auto minute = scan.Number(2, 2);
  if (!minute || *minute > 59) return std::nullopt;
  const bool am = scan.Literal(" AM");
  if ((!am && !scan.Literal(" PM")) || !scan.AtEnd()) return std::nullopt;
  LogStamp stamp;
  stamp.weekday = std::string(kWeekdays[static_cast<std::size_t>(last_date->weekday)]);
  stamp.date = last_date->date;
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
  char out[4];
  char* at = out;
  if (digits == 4) {
    *at++ = static_cast<char>('0' + value / 1000);
    *at++ = static_cast<char>('0' + value / 100 % 10);
  }
  *at++ = static_cast<char>('0' + value / 10 % 10);
  *at++ = static_cast<char>('0' + value % 10);
  text.append(out, static_cast<std::size_t>(at - out));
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

// Whether every field has the digits the texts give it: then a text is built in a small
// buffer and appended at once, as each append of a few bytes costs a call of its own.
bool FixedWidths(const LogStamp& stamp) {
  return stamp.date.year >= 0 && stamp.date.year <= 9999 && stamp.date.month >= 0 &&
         stamp.date.month <= 99 && stamp.date.day >= 0 && stamp.date.day <= 99 && stamp.hour >= 0 &&
         stamp.hour <= 99 && stamp.minute >= 0 && stamp.minute <= 99 && stamp.weekday.size() <= 8;
}

char* PutTwo(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

// "2026-12-22 09:05" with `between` between the date and the time; `at` has room for 16.
char* PutDateAndTime(char* at, const LogStamp& stamp, char between) {
  at = PutTwo(at, stamp.date.year / 100);
  at = PutTwo(at, stamp.date.year % 100);
  *at++ = '-';
  at = PutTwo(at, stamp.date.month);
  *at++ = '-';
  at = PutTwo(at, stamp.date.day);
  *at++ = between;
  at = PutTwo(at, stamp.hour);
  *at++ = ':';
  return PutTwo(at, stamp.minute);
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
  std::string text;
  AppendStampText(text, stamp);
  return text;
}

void AppendStampText(std::string& text, const LogStamp& stamp) {
  if (FixedWidths(stamp)) {
    char out[32];
    char* at = std::copy(stamp.weekday.begin(), stamp.weekday.end(), out);
    *at++ = ' ';
    at = PutDateAndTime(at, stamp, ' ');
    text.append(out, static_cast<std::size_t>(at - out));
    return;
  }
  text += stamp.weekday;
  text += ' ';
  AppendIsoDate(text, stamp.date);
  text += ' ';
  AppendClockTime(text, stamp);
}

std::string IsoTimestamp(const LogStamp& stamp) {
  std::string text;
  AppendIsoTimestamp(text, stamp);
  return text;
}

void AppendIsoTimestamp(std::string& text, const LogStamp& stamp) {
  if (FixedWidths(stamp)) {
    char out[32];
    char* at = PutDateAndTime(out, stamp, 'T');
    at = std::copy_n(":00", 3, at);
    text.append(out, static_cast<std::size_t>(at - out));
    return;
  }
  AppendIsoDate(text, stamp.date);
  text += 'T';
  AppendClockTime(text, stamp);
  text += ":00";
}

}  // namespace quillbex::admin
