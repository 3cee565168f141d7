/*
 * Checks how a captured DOS text screen becomes UTF-8 text and how characters pass between code
 * page 437 and Unicode. FrameOf builds the small frames that ScreenText and TranscriptEntry turn
 * into lines, while the Cp437 tests call the conversions directly.
 */
#include "host/screen_text.h"

#include <gtest/gtest.h>

#include "host/cp437.h"

namespace quillbex::host {
namespace {

// Cells that no text covers keep the default pc::Cell. No row may be longer than `columns`, since
// its surplus characters would land in the row below.
pc::Frame FrameOf(std::vector<std::string> rows, int columns) {
  pc::Frame frame;
  frame.rows = static_cast<int>(rows.size());
  frame.columns = columns;
  frame.cells.assign(static_cast<size_t>(frame.rows * columns), pc::Cell{});
  for (int r = 0; r < frame.rows; ++r) {
    for (size_t c = 0; c < rows[static_cast<size_t>(r)].size(); ++c) {
      frame.cells[static_cast<size_t>(r * columns) + c].character =
          static_cast<uint8_t>(rows[static_cast<size_t>(r)][c]);
    }
  }
  return frame;
}

TEST(ScreenText, RowsInUtf8WithoutTrailingBlanks) {
  // The explicit length 5 keeps the two NULs in the row; they count as trailing blanks.
  pc::Frame frame = FrameOf({std::string("\xC9\xCD\xBB  "), std::string("a b\0\0", 5), ""}, 5);
  // Cell 12 is row 2, column 2 (2 * 5 + 2), so two untouched cells come out as blanks before the
  // glyph.
  frame.cells[12].character = 0x01;  // a control code shows as its glyph
  EXPECT_EQ(ScreenText(frame), "\u2554\u2550\u2557\na b\n  \u263A\n");
}

TEST(ScreenText, TranscriptEntryHeadsTheScreenWithKindTimeAndCursor) {
  pc::Frame frame = FrameOf({"x"}, 3);
  frame.cursor_row = 0;
  frame.cursor_column = 2;
  frame.dos_time = {1990, 8, 4, 7, 3, 9, 55};
  // The frame's cursor counts from zero, the entry from one: 0,2 becomes 1,3. The hundredths (55)
  // are dropped.
  EXPECT_EQ(TranscriptEntry(frame, "idle"), "=== idle 1990-08-04 07:03:09 cursor 1,3\nx\n");
}

TEST(Cp437, Utf8ConvertsBothWaysAndUnknownCharactersAreReplacedOrRefused) {
  EXPECT_EQ(Utf8ToCp437("caf\u00E9 \u2554", '?'), "caf\x82 \xC9");
  // The euro sign gives one replacement for its three bytes, the stray 0xFF another.
  EXPECT_EQ(Utf8ToCp437("\u20AC\xFF", '?'), "??");
  EXPECT_EQ(Utf8ToCp437("\u20AC", 0), std::nullopt);
  // A round trip over the whole upper half shows that no two of these bytes share a Unicode
  // character.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte);
  }
}

TEST(Cp437, NarrowGlyphsUseLineDrawingForBoxes) {
  EXPECT_EQ(Cp437ToNarrow('A').character, 'A');
  EXPECT_FALSE(Cp437ToNarrow('A').line_drawing);
  const struct {
    uint8_t byte;
    char letter;
  } boxes[] = {{0xC9, 'l'}, {0xCD, 'q'}, {0xBA, 'x'}, {0xBC, 'j'},
               {0xDA, 'l'}, {0xC5, 'n'}, {0xDB, '0'}, {0xB1, 'a'}};
  for (const auto& box : boxes) {
    EXPECT_EQ(Cp437ToNarrow(box.byte).character, box.letter) << int{box.byte};
    EXPECT_TRUE(Cp437ToNarrow(box.byte).line_drawing);
  }
  EXPECT_EQ(Cp437ToNarrow(0x82).character, '?');
}

}  // namespace
}  // namespace quillbex::host
