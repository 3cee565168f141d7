#pragma once

// The BIOS keyboard type-ahead: a ring of 16 words at 0040:001E-003D, head and tail offsets at
// 0040:001A and 0040:001C. One slot always stays free, so it holds 15 keys.

#include <cstdint>
#include <optional>

#include "pc/board/memory.h"

namespace quillbex::pc {

class TypeAhead {
 public:
  explicit TypeAhead(Memory& memory) : memory_(memory) {}

  bool Empty() const;
  bool Full() const;  // no room for one more key
  // Appends a key word; false (nothing stored) when the buffer is full.
  bool Push(uint16_t key);
  std::optional<uint16_t> Peek() const;
  void Pop();  // drops the oldest key, if any
  void Clear();

 private:
  static uint16_t Next(uint16_t offset);
  uint16_t head() const { return memory_.ReadWord(bda::kSegment, bda::kBufferHead); }
  uint16_t tail() const { return memory_.ReadWord(bda::kSegment, bda::kBufferTail); }

  Memory& memory_;
};

}  // namespace quillbex::pc
