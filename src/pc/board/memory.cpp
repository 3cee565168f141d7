/*
 * Holds the machine's 1 MiB in one zeroed heap block that the object owns. Words are written as
 * two bytes and dwords as two words, so the wrap within the segment and the display count come
 * from the byte and word access. Block reads and fills go straight to the bytes when nothing
 * wraps, and otherwise fall back to single accesses with the same result.
 */
#include "pc/board/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quillbex::pc {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  if (bytes_ == nullptr) throw std::bad_alloc();
}

Memory::~Memory() { std::free(bytes_); }

void Memory::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Write(segment, offset, static_cast<uint8_t>(value & 0xFF));
  // The cast wraps the offset: a word written at FFFFh puts its high byte at offset 0 of the same
  // segment.
  Write(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint32_t Memory::ReadDword(uint16_t segment, uint16_t offset) const {
  const uint32_t high = ReadWord(segment, static_cast<uint16_t>(offset + 2));
  return ReadWord(segment, offset) | (high << 16);
}

void Memory::ReadBlock(uint16_t segment, uint16_t offset, std::span<uint8_t> out) const {
  const uint32_t start = Linear(segment, offset);
  // Both ends are tested, since a block can run past its 64 KiB segment or past the end of memory.
  if (offset + out.size() <= 0x10000 && start + out.size() <= kSize) {
    std::memcpy(out.data(), bytes_ + start, out.size());  // the usual case: no wrap
    return;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = Read(segment, static_cast<uint16_t>(offset + i));
  }
}

void Memory::WriteDword(uint16_t segment, uint16_t offset, uint32_t value) {
  WriteWord(segment, offset, static_cast<uint16_t>(value & 0xFFFF));
  WriteWord(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

void Memory::FillWords(uint16_t segment, uint16_t offset, uint32_t count, uint16_t value) {
  const uint32_t start = Linear(segment, offset);
  const uint32_t size = count * 2;
  if (offset + size > 0x10000 || start + size > kSize) {
    for (uint32_t i = 0; i < count; ++i) {
      WriteWord(segment, static_cast<uint16_t>(offset + i * 2), value);
    }
    return;
  }
  // The usual case, a block that does not wrap (a screen cleared at once): the display's count
  // moves on once, which tells the same as once a byte.
  for (uint32_t i = 0; i < size; i += 2) {
    bytes_[start + i] = static_cast<uint8_t>(value & 0xFF);
    bytes_[start + i + 1] = static_cast<uint8_t>(value >> 8);
  }
  // The direct writes above bypass Write, so the count must be moved on here.
  if (AnyShowsOnDisplay(start, start + size)) ++display_version_;
}

}  // namespace quillbex::pc
