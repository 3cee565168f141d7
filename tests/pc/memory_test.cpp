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

}  // namespace
}  // namespace quillbex::pc
