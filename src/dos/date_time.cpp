#include <cstdio>
#include <optional>
#include <string_view>

#include "console/runtime_error.h"
#include "dos/system_values.h"

namespace quillbex::dos {
namespace {

Text TwoDigitFields(const char* format, int a, int b, int c) {
  char text[40];
  std::snprintf(text, sizeof text, format, a, b, c);
  return Text(text);
}

// Reads a date m-d-y (separators "-" or "/"); std::nullopt when its form is wrong.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  struct Date {
    int year, month, day;
  };
  std::optional<Date> Read() {
    const auto month = Digits(1, 2);
    if (!month || !Separator()) return std::nullopt;
    const auto day = Digits(1, 2);
    if (!day || !Separator()) return std::nullopt;
    const auto year = Year();
    if (!year) return std::nullopt;
    return Date{*year, *month, *day};
  }

 private:
  // A year of 1 or 2 digits that ends the text is in the 1900s; else two digits of century
  // and two of year, and whatever follows is ignored.
  std::optional<int> Year() {
    const size_t start = at_;
    const auto short_year = Digits(1, 2);
    if (!short_year) return std::nullopt;
    if (at_ == text_.size()) return 1900 + *short_year;
    at_ = start;
    const auto century = Digits(2, 2);
    const auto year = century ? Digits(2, 2) : std::nullopt;
    if (!year) return std::nullopt;
    return *century * 100 + *year;
  }

  // From `least` to `most` decimal digits.
  std::optional<int> Digits(size_t least, size_t most) {
    int value = 0;
    size_t count = 0;
    while (count < most && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++count;
    }
    if (count < least) return std::nullopt;
    return value;
  }

  bool Separator() {
    if (at_ >= text_.size() || (text_[at_] != '-' && text_[at_] != '/')) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

Text SystemDate(pc::Machine& machine) {
  const pc::DosDate date = machine.kernel().GetDate();
  return TwoDigitFields("%02d-%02d-%04d", date.month, date.day, date.year);
}

bool TrySetSystemDate(pc::Machine& machine, const Text& date) {
  const auto read = DateReader(date.View()).Read();
  return read && machine.kernel().SetDate(read->year, read->month, read->day);
}

void SetSystemDate(pc::Machine& machine, const Text& date) {
  if (!TrySetSystemDate(machine, date)) console::Raise(console::err::kIllegalCall);
}

Text SystemTime(pc::Machine& machine) {
  const pc::DosTime time = machine.kernel().GetTime();
  int seconds = time.hour * 3600 + time.minute * 60 + time.second;
  // Hundredths round to the nearest second, except where that would show hour 24.
  constexpr int kLastSecondOfDay = 24 * 3600 - 1;
  if (time.hundredths >= 50 && seconds < kLastSecondOfDay) ++seconds;
  return TwoDigitFields("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void SetSystemTime(pc::Machine& machine, int16_t hour, int16_t minute, int16_t second) {
  if (!machine.kernel().SetTime(hour, minute, second, 0))
    console::Raise(console::err::kIllegalCall);
}

}  // namespace quillbex::dos
