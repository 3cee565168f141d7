#pragma once

// The display adapter's class, through the video BIOS and, in video modes 7 and 8, by probing
// the monochrome card's ports.
//
// Classes:
//   0     mode 7 or 8, no Hercules-type card: a plain monochrome adapter
//   128+  mode 7 or 8, a Hercules-type card: 128 + (3BAh AND 70h), so 128 Graphics Card,
//         144 Graphics Card Plus, 208 InColor
//   3     display combination function, active display code below 0Ah: a VGA-class BIOS
//   2     display combination function, active display code 0Ah or more: MCGA (or FFh,
//         a display the BIOS cannot name)
//   1     no display combination; an EGA driving a colour or enhanced colour display
//   -1    no display combination and no EGA (CGA and older), or an EGA with a monochrome
//         display

#include <cstdint>

#include "pc/machine.h"

namespace quillbex::console {

// Looks for a Hercules-type card: the vertical sync in bit 7 of port 3BAh changes on one, and
// stays on a plain monochrome adapter. A card found is remembered for the run; a search that
// found none is made again next time.
class HerculesProbe {
 public:
  // 0, or 128 plus the card's identification bits (128 to 240). When a card answers, its
  // second display page is switched off (bit 1 of port 3BFh cleared, the other bits kept).
  uint8_t Probe(pc::Machine& machine);

 private:
  uint8_t remembered_ = 0;
};

struct EgaAnswer {
  int16_t entry = 0;      // the switch table's entry: -1 colour, 1 enhanced, 0 monochrome
  int16_t memory_kb = 0;  // 64 to 256; 0 when no EGA answered
};

// INT 10h AH = 12h, BL = 10h, and the switch setting's entry in the table.
EgaAnswer EgaInfo(pc::Machine& machine);

// The two classes the start-up acts on: a plain monochrome adapter takes the monochrome
// colours, and a CGA or older, or an EGA on a monochrome display, has the screen copied only
// during the retrace.
inline constexpr int16_t kPlainMonochromeAdapter = 0;
inline constexpr int16_t kCgaOrMonochromeEga = -1;

int16_t DetectAdapter(pc::Machine& machine, HerculesProbe& probe);

// Whether the display can show the 80-column text mode with `rows` rows, asked of the video
// BIOS without changing anything: 25 rows everywhere; 43 (the 8x8 font on 350 lines) on a VGA
// and on an EGA that drives an enhanced or monochrome display; 50 (400 lines) on a VGA only.
bool DisplayShowsRows(pc::Machine& machine, int rows);

}  // namespace quillbex::console
