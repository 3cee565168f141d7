// MAKEWIND: frame styles, titles, the shadow and the growing animation.

#include "console/window.h"

#include <gtest/gtest.h>

#include <string>

#include "console/runtime_error.h"
#include "screen_rig.h"

namespace quillbex::console::testing {
namespace {

// The corners are those of the interior; the frame lies one cell outside them. explode and shadow
// go to MAKEWIND by reference and come back as 0, so a test keeps the call in a variable to read
// them afterwards.
struct WindowCall {
  int16_t top, left, bottom, right, style;
  int16_t explode = 0;
  int16_t shadow = 0;
  Text title = Text();
};

// Draws the window on a fresh VGA screen and returns the frames handed to the terminal.
class WindowTest : public ::testing::Test {
 protected:
  // Dropping the earlier frames leaves in drawings() those of this call alone. The screen itself
  // keeps what earlier calls drew.
  void Make(WindowCall& c, int16_t foreground = 11, int16_t background = 6) {
    rig_.terminal().frames.clear();
    maker_.MAKEWIND(c.top, c.left, c.bottom, c.right, c.style, foreground, background, c.explode,
                    c.shadow, c.title);
  }
  const std::vector<pc::Frame>& drawings() { return rig_.terminal().frames; }

  ScreenRig rig_;
  // Declared after rig_, whose machine it needs at construction. One maker serves a whole test, so
  // the lines of the last style carry over between calls.
  WindowMaker maker_{rig_.machine()};
};

TEST_F(WindowTest, TheTitleWindowGrowsInSixDrawings) {
  WindowCall call{11, 24, 13, 59, 3, 1, 0, ""};
  Make(call);
  EXPECT_EQ(call.explode, 0);
  // Interior columns of each drawing: both sides move out by 3 until the last step, where 26 - 3 =
  // 23 stops at 24 and 57 + 3 = 60 stops at 59.
  const int lefts[] = {38, 35, 32, 29, 26, 24};
  const int rights[] = {45, 48, 51, 54, 57, 59};
  ASSERT_EQ(drawings().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const pc::Frame& frame = drawings()[i];
    const int width = rights[i] - lefts[i] + 1;
    // The frame of this drawing, rows 10-14, and nothing outside it yet.
    EXPECT_EQ(FrameCharacters(frame, 10, lefts[i] - 1, width + 2),
              "\xD6" + std::string(static_cast<size_t>(width), '\xC4') + "\xB7");
    for (int row = 11; row <= 13; ++row) {
      EXPECT_EQ(FrameCharacters(frame, row, lefts[i] - 1, width + 2),
                "\xBA" + std::string(static_cast<size_t>(width), ' ') + "\xBA");
    }
    EXPECT_EQ(FrameCharacters(frame, 14, lefts[i] - 1, width + 2),
              "\xD3" + std::string(static_cast<size_t>(width), '\xC4') + "\xBD");
    // At counts from 0: for the first drawing 38 - 3 = 35 is column 36, just left of the frame's
    // edge in column 37. The next two look just right of the frame and one row above it.
    EXPECT_EQ(frame.At(9, lefts[i] - 3), (pc::Cell{' ', 0x07}));
    EXPECT_EQ(frame.At(9, rights[i] + 1), (pc::Cell{' ', 0x07}));
    EXPECT_EQ(frame.At(8, lefts[i]), (pc::Cell{' ', 0x07}));
  }
  // The final frame: rows 10-14, columns 23-60, all in light cyan on brown.
  const pc::Frame& last = drawings().back();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 10 && row <= 14 && column >= 23 && column <= 60;
      // Background 6 in the high four bits and foreground 11 in the low four give 6Bh.
      EXPECT_EQ(last.At(row - 1, column - 1).attribute, inside ? 0x6B : 0x07)
          << row << "," << column;
    }
  }
}

TEST_F(WindowTest, WithoutExplodeOrForOneCellItDrawsOnce) {
  WindowCall plain{5, 10, 7, 20, 1};
  Make(plain);
  EXPECT_EQ(drawings().size(), 1u);
  // A single interior cell leaves nothing to grow, but the flag is still cleared.
  WindowCall cell{20, 40, 20, 40, 2, 1};
  Make(cell);
  EXPECT_EQ(drawings().size(), 1u);
  EXPECT_EQ(cell.explode, 0);
  EXPECT_EQ(rig_.Characters(19, 39, 3), "\xC9\xCD\xBB");
  EXPECT_EQ(rig_.Characters(20, 39, 3), "\xBA \xBA");
  EXPECT_EQ(rig_.Characters(21, 39, 3), "\xC8\xCD\xBC");
}

TEST_F(WindowTest, EachStyleBuildsItsLines) {
  struct Case {
    int16_t style;
    const char* top;
    const char* middle;
    const char* bottom;
  };
  for (const Case& c : {Case{0, "    ", "    ", "    "},
                        Case{1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
                        Case{2, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
                        Case{3, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
                        Case{4, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"}}) {
    SCOPED_TRACE(c.style);
    // Interior row 3, columns 5-6, gives a frame from row 2, column 4 to row 4, column 7: three
    // lines of four characters.
    WindowCall call{3, 5, 3, 6, c.style};
    Make(call, 14, 1);
    EXPECT_EQ(rig_.Characters(2, 4, 4), c.top);
    EXPECT_EQ(rig_.Characters(3, 4, 4), c.middle);
    EXPECT_EQ(rig_.Characters(4, 4, 4), c.bottom);
    EXPECT_EQ(rig_.At(3, 5).attribute, 0x1E);
  }
  // A style outside 0-4 draws the previous call's lines again, here at another place.
  WindowCall other{10, 5, 10, 6, 9};
  // The loop must end with style 4, whose lines are expected here.
  Make(other, 14, 1);
  EXPECT_EQ(rig_.Characters(9, 4, 4), "\xD5\xCD\xCD\xB8");
  EXPECT_EQ(rig_.Characters(11, 4, 4), "\xD4\xCD\xCD\xBE");
}

TEST_F(WindowTest, TitlesAreCentredRoundingHalvesToEven) {
  // Half the line less half of the title's length plus one: 38 / 2 - 3 / 2 = 17.5 for two
  // characters, and the tie goes to the even 18.
  EXPECT_EQ(TitlePosition(38, 2), 18);  // 17.5
  EXPECT_EQ(TitlePosition(38, 3), 17);
  EXPECT_EQ(TitlePosition(38, 4), 16);  // 16.5
  EXPECT_EQ(TitlePosition(38, 33), 2);
  struct Case {
    std::string title;
    int bracket_column;  // 0: no title shown
  };
  // Interior columns 24-59: the top line runs from column 23, L = 38.
  for (const Case& c : {Case{"AB", 40}, Case{"ABC", 39}, Case{"ABCD", 38},
                        Case{std::string(33, 'T'), 24}, Case{std::string(34, 'T'), 0}}) {
    SCOPED_TRACE(c.title.size());
    ScreenRig rig;
    WindowMaker maker(rig.machine());
    int16_t explode = 0;
    int16_t shadow = 0;
    maker.MAKEWIND(11, 24, 13, 59, 3, 11, 6, explode, shadow, Text(c.title));
    if (c.bracket_column == 0) {
      EXPECT_EQ(rig.Characters(10, 23, 38), "\xD6" + std::string(36, '\xC4') + "\xB7");
      continue;
    }
    const std::string top = rig.Characters(10, 23, 38);
    // Offset in the line from column 23: for AB, 40 - 23 = 17, so position 18 counted from 1.
    const auto at = static_cast<size_t>(c.bracket_column - 23);
    EXPECT_EQ(top.substr(at, c.title.size() + 2), "[" + c.title + "]");
    EXPECT_EQ(top.front(), '\xD6');  // the corner is never touched
    EXPECT_EQ(top.back(), '\xB7');
    EXPECT_EQ(top.substr(1, at - 1), std::string(at - 1, '\xC4'));
  }
}

TEST_F(WindowTest, PlainAreaWithATitle) {
  WindowCall call{5, 10, 5, 19, 0, 0, 0, "Hi"};
  Make(call);
  // L = 12: 12 / 2 - 3 / 2 = 4.5, which rounds to 4.
  EXPECT_EQ(rig_.Characters(4, 9, 12), "   [Hi]     ");
}

TEST_F(WindowTest, ATitleAppearsInTheFirstDrawingWideEnoughForIt) {
  WindowCall call{11, 24, 13, 59, 3, 1, 0, "Ten chars!"};  // needs L >= 15
  Make(call);
  ASSERT_EQ(drawings().size(), 6u);
  EXPECT_EQ(FrameCharacters(drawings()[0], 10, 37, 10).find('['), std::string::npos);  // L = 10
  // The second drawing has interior columns 35-48, so L = 16 and the title fits.
  EXPECT_NE(FrameCharacters(drawings()[1], 10, 34, 16).find("[Ten chars!]"), std::string::npos);
}

TEST_F(WindowTest, TheShadowLiesLeftAndBelowAndIsPaintedOnce) {
  WindowCall plain{5, 10, 7, 20, 2, 0, 1};
  Make(plain);
  EXPECT_EQ(plain.shadow, 0);
  // A black band two columns wide left of the frame (columns 7-8, rows 5-9) and one row high
  // under it (row 9, columns 7-19).
  EXPECT_EQ(rig_.At(5, 7), (pc::Cell{' ', 0x00}));
  EXPECT_EQ(rig_.At(9, 8), (pc::Cell{' ', 0x00}));
  EXPECT_EQ(rig_.At(9, 19), (pc::Cell{' ', 0x00}));
  // The lower band stops two columns short of the frame's right edge in column 21, and the left
  // one starts a row below its top.
  EXPECT_EQ(rig_.At(9, 20), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(rig_.At(4, 8), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(rig_.At(8, 9).character, 0xC8);

  // A second screen, as the first still shows the window above. Later drawings cover row 15, so
  // the shadow has to be looked for in the first frame.
  ScreenRig rig;
  WindowMaker maker(rig.machine());
  int16_t explode = 1;
  int16_t shadow = 1;
  maker.MAKEWIND(10, 20, 14, 40, 1, 15, 1, explode, shadow, Text());
  EXPECT_EQ(shadow, 0);
  EXPECT_EQ(explode, 0);
  // The first rectangle (columns 27-33, rows 11-13) cast its shadow down to row 15; a shadow
  // of the full window would reach row 16.
  EXPECT_EQ(rig.terminal().frames.front().At(14, 23), (pc::Cell{' ', 0x00}));
  for (int column = 18; column <= 40; ++column) {
    EXPECT_EQ(rig.At(16, column), (pc::Cell{' ', 0x07})) << column;
  }
}

TEST_F(WindowTest, ANegativeWidthIsErrorFiveInMakewind) {
  // The interior width is 10 - 20 + 1 = -9.
  WindowCall call{5, 20, 6, 10, 1};
  try {
    Make(call);
    FAIL() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 5);
    EXPECT_EQ(error.where().module, "MAKEWIND");
  }
}

}  // namespace
}  // namespace quillbex::console::testing
