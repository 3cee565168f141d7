/*
 * Turns an interior rectangle into one or more drawings in video memory. MAKEWIND keeps the
 * current rectangle in members and calls Draw once for the full size, or once for each step of
 * growth. Draw prepares the three frame lines, sets the title into the top one, lays the shadow if
 * asked, writes frame and body over it, and presents the result.
 */
#include "console/window.h"

#include "console/direct_video.h"
#include "console/runtime_error.h"

namespace quillbex::console {
namespace {

constexpr CodeLocation kWindowDrawing{"MAKEWIND", 0x14A0, 0x0010};

// The characters of one frame style (code page 437): corners, horizontal and vertical lines.
struct FrameCharacters {
  uint8_t top_left, horizontal_top, top_right;
  uint8_t vertical;
  uint8_t bottom_left, horizontal_bottom, bottom_right;
};

// Indexed by style, each row in the member order of FrameCharacters; BuildLines checks the index
// against this table's size, so the two change together.
constexpr FrameCharacters kFrames[] = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' '},        {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC}, {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE},
};

// The width counts the fill alone, so the line is width + 2 long; a negative width raises error 5
// in Repeat.
Text Line(uint8_t first, int16_t width, uint8_t fill, uint8_t last) {
  return Text::FromCode(first) + Text::Repeat(width, fill) + Text::FromCode(last);
}

}  // namespace

int16_t TitlePosition(int16_t line_length, int16_t length) {
  // Twice the exact value is line_length - length - 1; halve it, a half going to even.
  const int twice = line_length - length - 1;
  int position = twice / 2;
  if (twice % 2 != 0 && position % 2 != 0) ++position;
  return static_cast<int16_t>(position);
}

void WindowMaker::MAKEWIND(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                           int16_t foreground, int16_t background, int16_t& explode,
                           int16_t& shadow, const Text& title) {
  ProgramUnit unit(kWindowDrawing);
  if (explode == 0) {
    current_left_ = left;
    current_right_ = right;
    current_top_ = top;
    current_bottom_ = bottom;
    Draw(style, foreground, background, shadow, title);
    explode = 0;
    return;
  }
  // Growth starts from the middle: columns 24 to 59 and rows 11 to 13 begin as columns 41 to 42 on
  // row 12, and reach full size in six drawings.
  const auto h = static_cast<int16_t>((right - left) / 2);
  const auto v = static_cast<int16_t>((bottom - top) / 2);
  current_left_ = static_cast<int16_t>(left + h);
  current_right_ = static_cast<int16_t>(right - h);
  current_top_ = static_cast<int16_t>(top + v);
  current_bottom_ = static_cast<int16_t>(bottom - v);
  // The body runs at least once, so a window too small to grow is still drawn. Reversed edges may
  // never meet their targets: left 10 with right 5 starts at 8, and no step moves it back.
  do {
    if (left < current_left_) {
      current_left_ = static_cast<int16_t>(current_left_ - 3);
      // Columns move by three and may overshoot: from 26 the edge goes to 23 and is set back to
      // 24.
      if (left > current_left_) current_left_ = left;
    }
    if (right > current_right_) {
      current_right_ = static_cast<int16_t>(current_right_ + 3);
      if (right < current_right_) current_right_ = right;
    }
    if (top < current_top_) current_top_ = static_cast<int16_t>(current_top_ - 1);
    if (bottom > current_bottom_) current_bottom_ = static_cast<int16_t>(current_bottom_ + 1);
    Draw(style, foreground, background, shadow, title);
  } while (current_left_ != left || current_right_ != right || current_top_ != top ||
           current_bottom_ != bottom);
  explode = 0;
}

void WindowMaker::BuildLines(int16_t style, int16_t width) {
  if (style < 0 || style > 4) return;  // the previous drawing's lines stay
  const FrameCharacters& f = kFrames[style];
  top_line_ = Line(f.top_left, width, f.horizontal_top, f.top_right);
  middle_line_ = Line(f.vertical, width, ' ', f.vertical);
  bottom_line_ = Line(f.bottom_left, width, f.horizontal_bottom, f.bottom_right);
}

void WindowMaker::SetTitle(const Text& title) {
  const int16_t line_length = static_cast<int16_t>(top_line_.Length());
  const auto length = static_cast<int16_t>(title.Length());
  // The brackets add two characters, so this limit leaves at least three of the frame line; a
  // longer title is left out, not cut.
  if (title.Empty() || length > line_length - 5) return;
  const int16_t position = TitlePosition(line_length, length);
  const Text framed = "[" + title + "]";
  // The title replaces frame characters, keeping the length: in a line of 38, ten characters start
  // at 14, giving 13 + 12 + 13.
  top_line_ = top_line_.Left(position - 1) + framed + top_line_.Mid(position + framed.Length());
}

void WindowMaker::Draw(int16_t style, int16_t foreground, int16_t background, int16_t& shadow,
                       const Text& title) {
  // The mask keeps the background out of the blink bit; 11 on 6 gives 6 * 16 + 11 = 107.
  window_attribute_ = static_cast<int16_t>((background & 7) * 16 + foreground);
  const auto width = static_cast<int16_t>(current_right_ - current_left_ + 1);
  const auto line_length = static_cast<int16_t>(width + 2);
  BuildLines(style, width);
  SetTitle(title);
  const auto column = static_cast<int16_t>(current_left_ - 1);
  if (shadow != 0) {
    shadow_line_ = Text::Blanks(line_length);
    // Laid before the frame, which covers most of it. It starts two columns left of the frame and
    // one row lower, so a strip at the left and a row beneath stay visible.
    for (row_ = current_top_; row_ <= current_bottom_ + 2; ++row_) {
      VideoPrint(machine_, shadow_line_, row_, static_cast<int16_t>(current_left_ - 3), 0);
    }
    shadow = 0;
  }
  VideoPrint(machine_, top_line_, static_cast<int16_t>(current_top_ - 1), column,
             window_attribute_);
  for (row_ = current_top_; row_ <= current_bottom_; ++row_) {
    VideoPrint(machine_, middle_line_, row_, column, window_attribute_);
  }
  VideoPrint(machine_, bottom_line_, static_cast<int16_t>(current_bottom_ + 1), column,
             window_attribute_);
  // Sent now, not with the next wait: on a monochrome card the writes do not wait for the
  // retrace, and the terminal would get only the last drawing.
  machine_.Present();
}

}  // namespace quillbex::console
