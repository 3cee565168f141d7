/*
 * Draws the title screen from back to front, then waits. The clear comes first because it would
 * wipe out the rest, and the window precedes the title because its blank body lines cover the
 * title's row. Both text lines go straight into video memory; the credit line is unscrambled just
 * before it is drawn.
 */
#include "console/title_screen.h"

#include <array>
#include <string>

#include "console/direct_video.h"
#include "console/window.h"
#include "protect/byte_span.h"
#include "protect/scrambling.h"

namespace quillbex::console {
namespace {

// The credit line as the program holds it: scrambled.
constexpr std::array<uint8_t, 24> kScrambledCredit = {
    0x29, 0x1D, 0xE1, 0x71, 0xE1, 0x39, 0x49, 0xB9, 0xD1, 0xFB, 0x71, 0x55,
    0x69, 0xC9, 0x99, 0xE9, 0x49, 0xF1, 0xFF, 0xD1, 0x59, 0x79, 0x09, 0xCB};

// The window's interior and the places of the two lines (rows and columns from 1).
constexpr int16_t kWindowTop = 11;
constexpr int16_t kWindowLeft = 24;
constexpr int16_t kWindowBottom = 13;
constexpr int16_t kWindowRight = 59;
constexpr int16_t kWindowStyle = 3;  // double sides, single top and bottom
constexpr int16_t kTitleRow = 12;
constexpr int16_t kTitleColumn = 26;
// The frame lies one cell outside the interior, on rows 10 and 14, so this row stays clear of it.
constexpr int16_t kCreditRow = 16;
// 24 characters from column 30 end at 53, six columns in from either side of the interior.
constexpr int16_t kCreditColumn = 30;
constexpr int16_t kLightGrey = 7;
constexpr int32_t kPauseSeconds = 3;

}  // namespace

Text CreditLine() {
  std::string bytes(kScrambledCredit.begin(), kScrambledCredit.end());
  protect::Unscramble(protect::ByteSpan(bytes));
  return Text(bytes);
}

void ShowTitleWindow(Console& console, const TitleColours& colours) {
  pc::Machine& machine = console.machine();
  console.SetColours(0, kLightGrey);
  console.ClearScreen();
  // MAKEWIND takes its flags by reference and resets explode, so they are variables set afresh at
  // each call.
  int16_t explode = 1;
  int16_t shadow = 0;
  console.windows().MAKEWIND(kWindowTop, kWindowLeft, kWindowBottom, kWindowRight, kWindowStyle,
                             colours.window_foreground, colours.window_background, explode, shadow,
                             Text());
  const int16_t title_attribute =
      MakeAttribute(colours.normal_foreground, colours.normal_background, 1, 1);
  VideoPrint(machine, Text(kTitleLine), kTitleRow, kTitleColumn, title_attribute);
  const Text credit = CreditLine();
  const int16_t credit_attribute = MakeAttribute(colours.notice_foreground, kLightGrey, 0, 0);
  VideoPrint(machine, credit, kCreditRow, kCreditColumn, credit_attribute);
  machine.Refresh();
  console.Pause(kPauseSeconds);
}

}  // namespace quillbex::console
