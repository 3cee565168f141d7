#pragma once

// The settings block inside the program file QUILLBEX.EXE: the longest first and last name and
// the earliest date the logon program accepts, at fixed byte offsets (counted from 0). The
// logon program only reads it; the host's default drive and the administrator's tool write it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbex::logon::settings_block {

inline constexpr std::size_t kMaxFirstLen = 204;   // one unsigned byte
inline constexpr std::size_t kMaxLastLen = 209;    // one unsigned byte
inline constexpr std::size_t kMinMonth = 447;      // one unsigned byte; 0: no earliest date set
inline constexpr std::size_t kMinDay = 463;        // one unsigned byte
inline constexpr std::size_t kMinYear = 479;       // signed 16-bit, low byte first
inline constexpr std::size_t kEnd = kMinYear + 2;  // a program file holds at least this much

struct Values {
  uint8_t max_first_length = 0;
  uint8_t max_last_length = 0;
  uint8_t min_month = 0;
  uint8_t min_day = 0;
  int16_t min_year = 0;
  bool operator==(const Values&) const = default;
};

// The settings a fresh program file carries: names up to 15 and 20 letters, earliest date
// 1 January 2025.
inline constexpr Values kDefaults{15, 20, 1, 1, 2025};

// The size of a program file as a new drive gets it: zero bytes around the settings block.
inline constexpr std::size_t kProgramFileSize = 512;

// The values a file's bytes hold; the bytes must reach kEnd.
inline Values Read(std::string_view bytes) {
  auto at = [&](std::size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
  return {at(kMaxFirstLen), at(kMaxLastLen), at(kMinMonth), at(kMinDay),
          static_cast<int16_t>(at(kMinYear) | (at(kMinYear + 1) << 8))};
}

// Stores the values, extending the bytes with zeros to kEnd when they are shorter; every
// other byte stays as it was.
inline void Write(std::string& bytes, const Values& values) {
  if (bytes.size() < kEnd) bytes.resize(kEnd, '\0');
  bytes[kMaxFirstLen] = static_cast<char>(values.max_first_length);
  bytes[kMaxLastLen] = static_cast<char>(values.max_last_length);
  bytes[kMinMonth] = static_cast<char>(values.min_month);
  bytes[kMinDay] = static_cast<char>(values.min_day);
  const auto year = static_cast<uint16_t>(values.min_year);
  bytes[kMinYear] = static_cast<char>(year & 0xFF);
  bytes[kMinYear + 1] = static_cast<char>(year >> 8);
}

}  // namespace quillbex::logon::settings_block
