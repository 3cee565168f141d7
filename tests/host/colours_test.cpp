#include "host/colours.h"

#include <gtest/gtest.h>

namespace quillbex::host {
namespace {

CellLook Look(int foreground, int background, bool bold = false, bool blink = false) {
  CellLook look;
  look.foreground = foreground;
  look.background = background;
  look.bold = bold;
  look.blink = blink;
  return look;
}

TEST(Colours, AttributesOnColourTerminals) {
  constexpr auto colour = DisplayKind::kColour;
  const struct {
    uint8_t attribute;
    bool blink_enabled;
    int terminal_colours;
    CellLook look;
  } cases[] = {
      {0x07, true, 256, Look(7, 0)},
      {0x1E, true, 256, Look(11, 4)},              // yellow on blue: PC blue is curses 4
      {0x6B, true, 16, Look(14, 3)},               // light cyan on brown
      {0xEB, true, 16, Look(14, 3, false, true)},  // blinking
      {0xEB, false, 16, Look(14, 11)},             // bright background instead
      {0x0F, true, 8, Look(7, 0, true)},           // intensity as bold on 8 colours
      {0xF0, false, 8, Look(0, 7, false, true)},   // bright background as blink (Linux console)
      {0x74, true, 8, Look(1, 7)},                 // red on light grey
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookOf(c.attribute, c.blink_enabled, colour, c.terminal_colours), c.look)
        << "attribute " << int{c.attribute} << " colours " << c.terminal_colours;
  }
}

TEST(Colours, WithoutColoursWhatIsDarkOnLightIsReversed) {
  const struct {
    uint8_t attribute;
    bool reverse;
  } cases[] = {
      {0x07, false},  // light grey on black
      {0x70, true},   // black on light grey: the title screen's background
      {0x74, true},   // red on light grey: its credit line
      {0x6B, false},  // light cyan on brown: its window
      {0xEB, false},  // the blinking title in it
      {0x78, true},   // dark grey on light grey
      {0x60, true},   // black on brown
      {0x1E, false},  // yellow on blue
  };
  for (const auto& c : cases) {
    const CellLook look = LookOf(c.attribute, true, DisplayKind::kColour, 0);
    EXPECT_EQ(look.reverse, c.reverse) << "attribute " << int{c.attribute};
    EXPECT_EQ(look.foreground, -1);
    EXPECT_EQ(look.bold, (c.attribute & 0x08) != 0);
  }
}

TEST(Colours, MonochromeDisplayShowsUnderlineReverseAndInvisible) {
  constexpr auto mono = DisplayKind::kMonochrome;
  EXPECT_TRUE(LookOf(0x01, true, mono, 256).underline);
  EXPECT_TRUE(LookOf(0x70, true, mono, 256).reverse);
  EXPECT_TRUE(LookOf(0x00, true, mono, 256).invisible);
  const CellLook bright = LookOf(0x8F, true, mono, 256);
  EXPECT_TRUE(bright.bold);
  EXPECT_TRUE(bright.blink);
  EXPECT_FALSE(bright.reverse);
  EXPECT_EQ(bright.foreground, -1);
}

}  // namespace
}  // namespace quillbex::host
