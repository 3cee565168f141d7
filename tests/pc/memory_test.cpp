#include "pc/board/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

namespace quillbex::pc {
namespace {

TEST(MemoryTest, WordsAndDwordsAreLittleEndian) {
  Memory memory;
  memory.WriteDword(0x0040, 0x006C, 0x0011AABB);
  EXPECT_EQ(memory.Read(0x0040, 0x006C), 0xBB);
  EXPECT_EQ(memory.Read(0x0040, 0x006F), 0x00);
  EXPECT_EQ(memory.ReadWord(0x0040, 0x006E), 0x0011);
  EXPECT_EQ(memory.ReadDword(0x0000, 0x046C), 0x0011AABBu);  // the same bytes, another segment
}

TEST(MemoryTest, AddressesWrapAsOnAnEightyEightyEight) {
  Memory memory;
  memory.Write(0xFFFF, 0x0010, 0x5A);  // linear 100000h wraps to 0
  EXPECT_EQ(memory.Read(0x0000, 0x0000), 0x5A);
  memory.WriteWord(0xB800, 0xFFFF, 0x1234);  // the high byte goes to offset 0 of the segment
  EXPECT_EQ(memory.Read(0xB800, 0xFFFF), 0x34);
  EXPECT_EQ(memory.Read(0xB800, 0x0000), 0x12);
  EXPECT_EQ(memory.ReadWord(0xB800, 0xFFFF), 0x1234);
  // A block read wraps the same ways: within the segment, and at 1 MiB.
  std::array<uint8_t, 3> block{};
  memory.Write(0xB800, 0xFFFE, 0x77);
  memory.ReadBlock(0xB800, 0xFFFE, block);
  EXPECT_EQ(block, (std::array<uint8_t, 3>{0x77, 0x34, 0x12}));
  memory.Write(0xFFFF, 0x000F, 0x66);
  memory.ReadBlock(0xFFFF, 0x000F, std::span(block).first(2));
  EXPECT_EQ(block[0], 0x66);
  EXPECT_EQ(block[1], 0x5A);
}

TEST(MemoryTest, AFillWritesWhatWordWritesWouldAndCountsForTheDisplayOnlyThere) {
  // Each fill against the same words written one by one: in the middle of a segment, over its
  // end (the offset wraps), and at the end of the address space (the linear address wraps).
  struct Fill {
    uint16_t segment;
    uint16_t offset;
    uint32_t count;
  };
  for (const Fill fill :
       {Fill{0xB800, 0x0010, 2000}, Fill{0xB800, 0xFFFC, 4}, Fill{0xFFFF, 0x0008, 8}}) {
    Memory filled;
    Memory written;
    filled.FillWords(fill.segment, fill.offset, fill.count, 0x0720);
    for (uint32_t i = 0; i < fill.count; ++i) {
      written.WriteWord(fill.segment, static_cast<uint16_t>(fill.offset + i * 2), 0x0720);
    }
    for (uint32_t at = 0; at < Memory::kSize; at += 0x10000) {
      std::array<uint8_t, 0x10000> filled_bytes{};
      std::array<uint8_t, 0x10000> written_bytes{};
      filled.ReadBlock(static_cast<uint16_t>(at >> 4), 0, filled_bytes);
      written.ReadBlock(static_cast<uint16_t>(at >> 4), 0, written_bytes);
      ASSERT_EQ(filled_bytes, written_bytes) << fill.segment << ":" << fill.offset;
    }
  }
  Memory memory;
  memory.FillWords(0x2000, 0, 100, 0x0720);  // not shown
  memory.FillWords(0xB800, 0, 0, 0x0720);    // nothing written
  EXPECT_EQ(memory.display_version(), 0u);
  memory.FillWords(0x0040, 0x0048, 1, 0);  // its second byte is the mode
  EXPECT_GT(memory.display_version(), 0u);
  const uint64_t version = memory.display_version();
  memory.FillWords(0xB000, 0, 4000, 0x0720);
  EXPECT_GT(memory.display_version(), version);
}

}  // namespace
}  // namespace quillbex::pc
