#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "dos/system_values.h"
#include "protect/ascii_case.h"

namespace quillbex::dos {
namespace {

bool Ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Decimal(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (Decimal(c)) return c - '0';
  const char upper = protect::AsciiUpper(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 99;
}

// The digits of base 16 or 8 at the start of `digits`.
double RadixValue(std::string_view digits, int base) {
  double value = 0;
  for (const char c : digits) {
    const int digit = DigitValue(c);
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

// The power of ten of the first significant digit of `number` (digits, an optional point,
// an optional "e", sign and digits), for a number with at least one non-zero digit.
long long DecimalMagnitude(const std::string& number) {
  const size_t e = number.find('e');
  const std::string_view mantissa = std::string_view(number).substr(0, e);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  long long magnitude = first < point ? static_cast<long long>(point - first - 1)
                                      : -static_cast<long long>(first - point);
  if (e != std::string::npos) {
    std::string_view exponent = std::string_view(number).substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) {
      exponent.remove_prefix(1);
    }
    long long value = 0;
    for (const char c : exponent) value = std::min(value * 10 + (c - '0'), 1'000'000'000LL);
    magnitude += negative ? -value : value;
  }
  return magnitude;
}

// The value of the longest start of `text` made of a sign, digits, a point, digits and an
// exponent (E or D, sign, digits), rewritten in the form the standard reader takes.
double DecimalValue(std::string_view text) {
  size_t at = 0;
  std::string number;
  auto take_digits = [&] {
    size_t count = 0;
    for (; at < text.size() && Decimal(text[at]); ++at, ++count) number.push_back(text[at]);
    return count;
  };
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  size_t digits = take_digits();
  if (at < text.size() && text[at] == '.') {
    number.push_back('.');
    ++at;
    digits += take_digits();
  }
  if (digits == 0) return 0;
  if (at < text.size() &&
      (protect::AsciiUpper(text[at]) == 'E' || protect::AsciiUpper(text[at]) == 'D')) {
    size_t exponent = at + 1;
    std::string sign;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      sign = text[exponent++];
    }
    if (exponent < text.size() && Decimal(text[exponent])) {
      number += "e" + sign;
      at = exponent;
      take_digits();
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large shows as infinite, too small as 0.
    value = DecimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double NumberValue(const Text& text) {
  std::string bytes;
  for (const char c : text.View()) {
    if (!Ignored(c)) bytes.push_back(c);
  }
  const std::string_view view = bytes;
  if (view.size() >= 2 && view[0] == '&') {
    if (protect::AsciiUpper(view[1]) == 'H') return RadixValue(view.substr(2), 16);
    if (protect::AsciiUpper(view[1]) == 'O') return RadixValue(view.substr(2), 8);
    return 0;
  }
  return DecimalValue(view);
}

}  // namespace quillbex::dos
