#pragma once

// Views of byte strings held in std::string as the unsigned bytes the transforms and the DOS
// calls work on, and back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillbex::protect {

inline std::span<uint8_t> ByteSpan(std::string& bytes) {
  return {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()};
}

inline std::span<const uint8_t> ByteSpan(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The unsigned bytes as the chars of a byte string.
inline std::string_view CharView(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace quillbex::protect
