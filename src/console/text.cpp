/*
 * Slices, builds, joins and compares counted byte strings. The constructor and += enforce the
 * length limit, so slices and case changes stay within it. Arguments are checked before they
 * become size_t, where a negative number would turn into a huge count.
 */
#include "console/text.h"

#include <algorithm>

#include "console/runtime_error.h"
#include "protect/ascii_case.h"

namespace quillbex::console {

Text::Text(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.size() > static_cast<size_t>(kMaxLength)) Raise(err::kIllegalCall);
}

Text Text::Left(int n) const {
  if (n < 0) Raise(err::kIllegalCall);
  return Text(View().substr(0, static_cast<size_t>(n)));
}

Text Text::Right(int n) const {
  if (n < 0) Raise(err::kIllegalCall);
  // Cut first, since the subtraction below would wrap round for an n beyond the length.
  const size_t count = std::min(bytes_.size(), static_cast<size_t>(n));
  return Text(View().substr(bytes_.size() - count));
}

Text Text::Mid(int position, int n) const {
  if (position < 1 || n < 0) Raise(err::kIllegalCall);
  // For a start past the end substr would throw its own out_of_range instead of giving the empty
  // text.
  if (static_cast<size_t>(position) > bytes_.size()) return {};
  return Text(View().substr(static_cast<size_t>(position - 1), static_cast<size_t>(n)));
}

Text Text::Mid(int position) const {
  if (position < 1) Raise(err::kIllegalCall);
  if (static_cast<size_t>(position) > bytes_.size()) return {};
  return Text(View().substr(static_cast<size_t>(position - 1)));
}

Text Text::Upper() const {
  Text result = *this;
  for (char& c : result.bytes_) c = protect::AsciiUpper(c);
  return result;
}

uint8_t Text::FirstCode() const {
  if (bytes_.empty()) Raise(err::kIllegalCall);
  return At(0);
}

Text Text::Blanks(int n) { return Repeat(n, ' '); }

Text Text::Repeat(int n, uint8_t code) {
  if (n < 0 || n > kMaxLength) Raise(err::kIllegalCall);
  return Text(std::string(static_cast<size_t>(n), static_cast<char>(code)));
}

Text Text::FromCode(int code) {
  if (code < 0 || code > 255) Raise(err::kIllegalCall);
  return Text(std::string(1, static_cast<char>(code)));
}

Text& Text::operator+=(const Text& other) {
  // Tested before appending, so a refused join leaves the left text unchanged.
  if (bytes_.size() + other.bytes_.size() > static_cast<size_t>(kMaxLength)) {
    Raise(err::kIllegalCall);
  }
  bytes_ += other.bytes_;
  return *this;
}

std::strong_ordering operator<=>(const Text& a, const Text& b) {
  const size_t common = std::min(a.bytes_.size(), b.bytes_.size());
  for (size_t i = 0; i < common; ++i) {
    // Plain char may be signed, which would sort codes from 80h up before the letters.
    const auto x = static_cast<uint8_t>(a.bytes_[i]);
    const auto y = static_cast<uint8_t>(b.bytes_[i]);
    if (x != y) return x <=> y;
  }
  return a.bytes_.size() <=> b.bytes_.size();
}

}  // namespace quillbex::console
