#pragma once

// MAKEWIND: a framed window drawn straight into video memory (direct_video.h), in one of five
// frame styles around a given interior, with an optional title set into the top line, an
// optional shadow and an optional animation in which the window grows out of its centre.
//
// The working values (the current rectangle, the window attribute, the three frame lines, the
// shadow line and the row counter) belong to the WindowMaker and persist from call to call;
// every call with a style from 0 to 4 sets all of them before using them. A style outside 0 to
// 4 builds no lines, so the lines of the previous drawing (none before the first) are drawn
// again.

#include <cstdint>

#include "console/text.h"
#include "pc/machine.h"

namespace quillbex::console {

class WindowMaker {
 public:
  explicit WindowMaker(pc::Machine& machine) : machine_(machine) {}

  // Styles: 0 no frame, 1 single line, 2 double line, 3 double sides with single top and
  // bottom, 4 single sides with double top and bottom. `top`..`bottom` and `left`..`right`
  // are the interior (counted from 1); the frame lies one cell outside it. `explode` and
  // `shadow` are flags (0 off, anything else on): explode is 0 on return, shadow once the
  // shadow has been drawn. Each drawing is handed to the terminal as it is made, so that the
  // growing window is seen. With explode on, left <= right and top <= bottom are required.
  // A negative line length is error 5 in module MAKEWIND.
  void MAKEWIND(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                int16_t foreground, int16_t background, int16_t& explode, int16_t& shadow,
                const Text& title);

 private:
  // Frames the current rectangle.
  void Draw(int16_t style, int16_t foreground, int16_t background, int16_t& shadow,
            const Text& title);
  void BuildLines(int16_t style, int16_t width);
  void SetTitle(const Text& title);

  pc::Machine& machine_;
  int16_t current_left_ = 0;
  int16_t current_right_ = 0;
  int16_t current_top_ = 0;
  int16_t current_bottom_ = 0;
  int16_t window_attribute_ = 0;
  Text top_line_;
  Text middle_line_;
  Text bottom_line_;
  Text shadow_line_;
  int16_t row_ = 0;
};

// Where a title of `length` characters starts in a top line of `line_length` characters
// (counted from 1): line_length / 2 - (length + 1) / 2 computed exactly and rounded to the
// nearest integer, an exact half to the even neighbour.
int16_t TitlePosition(int16_t line_length, int16_t length);

}  // namespace quillbex::console
