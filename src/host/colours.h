#pragma once

// How a text-mode attribute byte looks on a terminal: the PC's sixteen colours where the
// terminal has them, else eight colours with bold for intensity; blinking (attribute bit 7)
// as the terminal's blink, or, when the adapter shows bit 7 as a bright background, a bright
// background on a terminal with sixteen colours and the blink attribute elsewhere (the Linux
// console shows it as a bright background). A monochrome display shows underline, reverse,
// bright and invisible instead of colours.

#include <cstdint>

namespace quillbex::host {

enum class DisplayKind { kColour, kMonochrome };

struct CellLook {
  int foreground = 7;  // curses colour number (0-15), -1 for the terminal's own
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // drawn as a blank
  bool operator==(const CellLook&) const = default;
};

// `blink_enabled`: attribute bit 7 blinks (else it brightens the background).
// `terminal_colours`: the terminal's number of colours (COLORS); below 8, no colours at all.
CellLook LookOf(uint8_t attribute, bool blink_enabled, DisplayKind display, int terminal_colours);

// The curses colour number of a PC colour number 0-7 (the PC counts blue first, curses red).
int CursesColour(int pc_colour);

}  // namespace quillbex::host
