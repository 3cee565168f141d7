#pragma once

// Output straight into text video memory, bypassing the console: texts at a row and column in
// one attribute byte, the window drawing and the title screen are built on it. Nothing here
// moves the console's cursor, changes its colours or scrolls.

#include <cstdint>

#include "console/text.h"
#include "pc/machine.h"

namespace quillbex::console {

// Waits for a new horizontal retrace: while bit 0 of the CRT status port reads 1, then while
// it reads 0, so that a retrace interval has just begun.
void WaitForNewRetrace(pc::Machine& machine, uint16_t status_port);

// Stores the text's bytes with the attribute's low byte from row and column (counted from 1)
// on: at B000h when the equipment word says monochrome (AND 30h = 30h) without waiting, else
// at B800h with interrupts disabled and a new retrace awaited before every character and
// every attribute byte. The offset ((row - 1) x columns + column - 1) x 2 is computed in 16
// bits from the columns at 0040:004A; nothing is clipped, so a long text runs on into the
// next row. An empty text stores nothing.
void VideoPrint(pc::Machine& machine, const Text& text, int16_t row, int16_t column,
                int16_t attribute);

// The attribute byte (0-255): foreground bits 0-2, intensity bit 3, background bits 4-6,
// blink bit 7. The bright bits of foreground and background (8-15) are dropped; only the low
// bit of intensity and blink counts.
int16_t MakeAttribute(int16_t foreground, int16_t background, int16_t intensity, int16_t blink);

}  // namespace quillbex::console
