#pragma once

// The screen a DOS user has when the program starts: the prompt of the current drive and
// directory with the command that started the program, and the cursor at the start of the
// row below. The host writes it into a machine that is about to run the program; the rest of
// the screen stays as the machine was switched on.

#include <string>
#include <string_view>

#include "pc/machine.h"

namespace quillbex::pc {

// The name the program is started by at the DOS prompt.
inline constexpr std::string_view kProgramCommand = "QUILLBEX";

// "C:\>QUILLBEX /Q": the prompt of `drive` and `directory` ("\\" or "\\DIR\\SUB"), the
// program's command, and the tail (as typed, code page 437) after a blank when there is one.
std::string StartCommandLine(char drive, std::string_view directory, std::string_view tail);

// Writes `command_line` from the top left of the active text page in light grey on black,
// continuing on the next row at the right edge, and puts the cursor where the Enter that ended
// the command left it: at the start of the row below (two below a line that fills its last
// row), or on the last row when the screen has no more.
void WriteStartScreen(Machine& machine, std::string_view command_line);

}  // namespace quillbex::pc
