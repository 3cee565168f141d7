#pragma once

// The beam of a display adapter's CRT controller, as its status register shows it: bit 0 is
// set while the display is blanked (horizontal or vertical retrace), bit 3 during the vertical
// retrace, and on a Hercules-type card bit 7 clears during the vertical sync. The beam moves
// with the machine's time, which advances by one read's worth on every status read and never
// falls behind the machine's clock, so a retrace wait lasts about a scan line as on the
// hardware however fast the host is.

#include <cstdint>

namespace quillbex::pc {

struct CrtTiming {
  int64_t line_ns = 31'778;             // one scan line, retrace included
  int64_t horizontal_blank_ns = 6'356;  // at the end of each line
  int lines_per_frame = 449;
  int displayed_lines = 400;  // the rest of the frame is the vertical retrace
};

// The time one status read and the test of its bit take on the machine's processor.
inline constexpr int64_t kStatusReadNs = 4'000;

class CrtBeam {
 public:
  // Advances the beam by one read, or to `clock_ns` when the clock is ahead, and returns the
  // beam's time.
  int64_t Read(int64_t clock_ns) {
    time_ns_ = time_ns_ + kStatusReadNs > clock_ns ? time_ns_ + kStatusReadNs : clock_ns;
    return time_ns_;
  }
  int64_t time_ns() const { return time_ns_; }

 private:
  int64_t time_ns_ = 0;
};

// Whether the vertical sync of a Hercules-type card is on at time `ns`.
inline bool InVerticalRetrace(const CrtTiming& timing, int64_t ns) {
  const int64_t frame_ns = timing.line_ns * timing.lines_per_frame;
  return ns % frame_ns >= timing.line_ns * timing.displayed_lines;
}

// The status bits 0 and 3 at time `ns`. Inline: a retrace wait reads the status port a few
// times a scan line, tens of thousands of times as a window is drawn.
inline uint8_t CrtStatusBits(const CrtTiming& timing, int64_t ns) {
  const bool vertical = InVerticalRetrace(timing, ns);
  const bool horizontal = ns % timing.line_ns >= timing.line_ns - timing.horizontal_blank_ns;
  return static_cast<uint8_t>(((vertical || horizontal) ? 0x01 : 0) | (vertical ? 0x08 : 0));
}

}  // namespace quillbex::pc
