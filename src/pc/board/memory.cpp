#include "pc/board/memory.h"

#include <cstdlib>
#include <new>

namespace quillbex::pc {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  if (bytes_ == nullptr) throw std::bad_alloc();
}

Memory::~Memory() { std::free(bytes_); }

// A word at offset FFFFh takes its high byte from offset 0 of the same segment, as on an 8088.
uint16_t Memory::ReadWord(uint16_t segment, uint16_t offset) const {
  const uint16_t high = Read(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(Read(segment, offset) | (high << 8));
}

void Memory::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Write(segment, offset, static_cast<uint8_t>(value & 0xFF));
  Write(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint32_t Memory::ReadDword(uint16_t segment, uint16_t offset) const {
  const uint32_t high = ReadWord(segment, static_cast<uint16_t>(offset + 2));
  return ReadWord(segment, offset) | (high << 16);
}

void Memory::WriteDword(uint16_t segment, uint16_t offset, uint32_t value) {
  WriteWord(segment, offset, static_cast<uint16_t>(value & 0xFFFF));
  WriteWord(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

}  // namespace quillbex::pc
