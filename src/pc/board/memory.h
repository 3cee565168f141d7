#pragma once

#include <cstdint>
#include <span>

namespace quillbex::pc {

// The machine's real-mode address space: 1 MiB addressed as segment:offset. The system's
// code reads and writes the BIOS data area and text video memory through it.
class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  Memory();
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Linear address (segment * 16 + offset), wrapped at 1 MiB as on an 8088.
  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & (kSize - 1);
  }

  uint8_t Read(uint16_t segment, uint16_t offset) const { return bytes_[Linear(segment, offset)]; }
  void Write(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t at = Linear(segment, offset);
    bytes_[at] = value;
    if (ShowsOnDisplay(at)) ++display_version_;
  }
  // Little-endian 16-bit access, low byte at offset. A word at offset FFFFh takes its high
  // byte from offset 0 of the same segment, as on an 8088.
  uint16_t ReadWord(uint16_t segment, uint16_t offset) const {
    const uint16_t high = Read(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(Read(segment, offset) | (high << 8));
  }
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value);
  uint32_t ReadDword(uint16_t segment, uint16_t offset) const;
  // Fills `out` with the bytes from segment:offset on, as Read gives them one by one (the
  // offset wraps within the segment).
  void ReadBlock(uint16_t segment, uint16_t offset, std::span<uint8_t> out) const;
  void WriteDword(uint16_t segment, uint16_t offset, uint32_t value);
  // Writes `count` copies of the word from segment:offset on, as WriteWord would one by one.
  void FillWords(uint16_t segment, uint16_t offset, uint32_t count, uint16_t value);

  // Counts the writes to what the display shows: text video memory and the BIOS data area's
  // record of the mode, the cursor and the rows. The same count means the same picture.
  uint64_t display_version() const { return display_version_; }

 private:
  static bool ShowsOnDisplay(uint32_t at) { return AnyShowsOnDisplay(at, at + 1); }
  // Whether any byte from `start` up to `end` (not included) does.
  static bool AnyShowsOnDisplay(uint32_t start, uint32_t end) {
    const auto overlaps = [&](uint32_t low, uint32_t high) { return start < high && low < end; };
    return start < end &&
           (overlaps(0xB0000, 0xC0000) || overlaps(0x449, 0x467) || overlaps(0x484, 0x485));
  }

  // Zeroed pages come from the system as they are first touched: the machine starts without
  // clearing a mebibyte.
  uint8_t* bytes_;
  uint64_t display_version_ = 0;
};

// Segments and BIOS data area offsets (segment 0040h) that the system and the BIOS use.
namespace bda {
inline constexpr uint16_t kSegment = 0x0040;
inline constexpr uint16_t kEquipmentWord = 0x10;   // bits 4-5: 30h = monochrome initial video
inline constexpr uint16_t kMemorySize = 0x13;      // word: kilobytes of conventional memory
inline constexpr uint16_t kKeyboardFlags = 0x17;   // shift and lock states
inline constexpr uint16_t kKeyboardFlags2 = 0x18;  // keys held (bit 3: paused)
inline constexpr uint16_t kBufferHead = 0x1A;      // offset within segment 0040h
inline constexpr uint16_t kBufferTail = 0x1C;
inline constexpr uint16_t kBufferStart = 0x1E;  // 16 words, 15 keys usable
inline constexpr uint16_t kBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kColumns = 0x4A;          // word
inline constexpr uint16_t kPageSize = 0x4C;         // word
inline constexpr uint16_t kCursorPositions = 0x50;  // 8 words, page 0 first: column, then row
inline constexpr uint16_t kCursorShape = 0x60;      // word: end line, start line
inline constexpr uint16_t kActivePage = 0x62;
inline constexpr uint16_t kCrtBasePort = 0x63;  // word: 3B4h or 3D4h
inline constexpr uint16_t kTickCount = 0x6C;    // dword
inline constexpr uint16_t kMidnightFlag = 0x70;
inline constexpr uint16_t kBreakFlag = 0x71;  // bit 7 set by Ctrl+Break
// Words: the type-ahead's bounds (kBufferStart and kBufferEnd), as an AT BIOS keeps them.
inline constexpr uint16_t kBufferStartOffset = 0x80;
inline constexpr uint16_t kBufferEndOffset = 0x82;
inline constexpr uint16_t kRowsMinusOne = 0x84;
inline constexpr uint16_t kCharHeight = 0x85;  // word
inline constexpr uint16_t kEgaInfo = 0x87;
inline constexpr uint16_t kEgaSwitches = 0x88;
// Bit 4: 101/102-key keyboard; bit 1: the last code was the prefix E0h; bit 0: the prefix E1h.
inline constexpr uint16_t kKeyboardStatus = 0x96;
inline constexpr uint8_t kLastCodePrefixBits = 0x03;
inline constexpr uint16_t kLeds = 0x97;
}  // namespace bda

inline constexpr uint16_t kMonochromeVideoSegment = 0xB000;
inline constexpr uint16_t kColourVideoSegment = 0xB800;

}  // namespace quillbex::pc
