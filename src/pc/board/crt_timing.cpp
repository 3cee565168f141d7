/*
 * Derives the retrace status from time alone: the remainder by frame length places the beam
 * vertically, the remainder by line length horizontally.
 */
#include "pc/board/crt_timing.h"

namespace quillbex::pc {

bool InVerticalRetrace(const CrtTiming& timing, int64_t ns) {
  const int64_t frame_ns = timing.line_ns * timing.lines_per_frame;
  return ns % frame_ns >= timing.line_ns * timing.displayed_lines;
}

uint8_t CrtStatusBits(const CrtTiming& timing, int64_t ns) {
  const bool vertical = InVerticalRetrace(timing, ns);
  // Blanking ends each line: with the default timing, from 25,422 ns of 31,778.
  const bool horizontal = ns % timing.line_ns >= timing.line_ns - timing.horizontal_blank_ns;
  return static_cast<uint8_t>(((vertical || horizontal) ? 0x01 : 0) | (vertical ? 0x08 : 0));
}

}  // namespace quillbex::pc
