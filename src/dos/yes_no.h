#pragma once

// The -1/0 answers of the DOS services' tests (FileExists, DirectoryExists, SetAttributes,
// GetAttributes, AtFileEnd): -1 for yes or success, 0 for no. Only -1 counts as yes: a failing
// test may give an error code instead of 0.

#include <cstdint>

namespace quillbex::dos {

inline constexpr int16_t kYes = -1;
inline constexpr int16_t kNo = 0;

constexpr bool IsYes(int16_t answer) { return answer == kYes; }

}  // namespace quillbex::dos
