#pragma once

// The protected line of a compressed form, made step by step with the transforms themselves,
// so that tests can build lines no text compresses to (other spellings, damaged forms).

#include <string>

#include "protect/byte_span.h"
#include "protect/scrambling.h"

namespace quillbex::protect {

inline std::string ProtectCompressed(std::string compressed) {
  const auto bytes = ByteSpan(compressed);
  ReverseText(bytes);
  RotateLeft(bytes);
  RotateLeft(bytes);
  Scramble(bytes);
  return compressed;
}

}  // namespace quillbex::protect
