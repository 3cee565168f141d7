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

// Where in its scan line and in its frame the beam is.
struct BeamPlace {
  int64_t in_line = 0;
  int64_t in_frame = 0;
};

class CrtBeam {
 public:
  // Advances the beam by one read, or to `clock_ns` when the clock is ahead, and returns the
  // beam's time.
  int64_t Read(int64_t clock_ns) {
    time_ns_ = time_ns_ + kStatusReadNs > clock_ns ? time_ns_ + kStatusReadNs : clock_ns;
    return time_ns_;
  }
  int64_t time_ns() const { return time_ns_; }

  // The beam's place at time `ns`. Worked out from the place last asked for when the beam has
  // moved on by less than a line since, as it does read by read: a retrace wait asks tens of
  // thousands of times as a window is drawn, and two divisions each time would cost more than
  // all the rest of a read.
  BeamPlace PlaceAt(const CrtTiming& timing, int64_t ns) {
    const int64_t frame_ns = timing.line_ns * timing.lines_per_frame;
    const int64_t moved = ns - place_ns_;
    if (place_known_ && moved >= 0 && moved < timing.line_ns && timing.line_ns == place_line_ns_ &&
        frame_ns == place_frame_ns_) {
      place_.in_line += moved;
      if (place_.in_line >= timing.line_ns) place_.in_line -= timing.line_ns;
      place_.in_frame += moved;
      if (place_.in_frame >= frame_ns) place_.in_frame -= frame_ns;
    } else {
      place_ = BeamPlace{ns % timing.line_ns, ns % frame_ns};
      place_line_ns_ = timing.line_ns;
      place_frame_ns_ = frame_ns;
      place_known_ = true;
    }
    place_ns_ = ns;
    return place_;
  }

 private:
  int64_t time_ns_ = 0;
  bool place_known_ = false;
  int64_t place_ns_ = 0;
  int64_t place_line_ns_ = 0;
  int64_t place_frame_ns_ = 0;
  BeamPlace place_;
};

// Whether the vertical sync of a Hercules-type card is on at the place.
inline bool InVerticalRetrace(const CrtTiming& timing, BeamPlace place) {
  return place.in_frame >= timing.line_ns * timing.displayed_lines;
}

// The status bits 0 and 3 at the place.
inline uint8_t CrtStatusBits(const CrtTiming& timing, BeamPlace place) {
  const bool vertical = InVerticalRetrace(timing, place);
  const bool horizontal = place.in_line >= timing.line_ns - timing.horizontal_blank_ns;
  return static_cast<uint8_t>(((vertical || horizontal) ? 0x01 : 0) | (vertical ? 0x08 : 0));
}

}  // namespace quillbex::pc
