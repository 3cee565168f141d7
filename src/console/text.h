#pragma once

// The system's texts: byte strings of code page 437 with an explicit length (0 to 32767
// bytes) and no terminator. The operations keep the console's edge rules; a violation raises
// error 5.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbex::console {

class Text {
 public:
  static constexpr int kMaxLength = 32767;

  Text() = default;
  Text(std::string_view bytes);  // NOLINT: literals and byte strings convert
  Text(const char* bytes) : Text(std::string_view(bytes)) {}  // NOLINT

  int Length() const { return static_cast<int>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  const std::string& Bytes() const { return bytes_; }
  std::string_view View() const { return bytes_; }
  uint8_t At(int index) const { return static_cast<uint8_t>(bytes_[index]); }  // from 0

  // First / last n bytes: n < 0 is error 5; n at or beyond the length gives the whole text.
  Text Left(int n) const;
  Text Right(int n) const;
  // n bytes from position p (counted from 1): p < 1 or n < 0 is error 5; p beyond the
  // length gives the empty text; n is cut to what is there.
  Text Mid(int position, int n) const;
  Text Mid(int position) const;
  // Only a-z become A-Z.
  Text Upper() const;
  // Code of the first byte; the empty text is error 5.
  uint8_t FirstCode() const;

  static Text Blanks(int n);                // n < 0 is error 5
  static Text Repeat(int n, uint8_t code);  // n < 0 is error 5
  static Text FromCode(int code);           // 0-255 only, else error 5

  Text& operator+=(const Text& other);
  friend Text operator+(Text a, const Text& b) { return a += b; }

  // Byte by byte as unsigned values; on a common prefix the shorter text is the smaller.
  friend std::strong_ordering operator<=>(const Text& a, const Text& b);
  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }

 private:
  std::string bytes_;
};

}  // namespace quillbex::console
