#pragma once

// Steps of the run whose own units are not part of the program yet. Each stands in its place
// in the run and does only what the run needs from it until then; the comments say what.

#include <cstdint>

#include "logon/program_context.h"

namespace quillbex::logon {

// The title window: nothing is shown yet.
void ShowTitleWindow(ProgramContext& context);

// The display adapter class: 3, a VGA-class BIOS, which sets neither the monochrome colours
// nor the waiting screen copy.
int16_t DetectAdapter(ProgramContext& context);

// Saving (mode 1) and restoring (any other mode) the user's screen: nothing is kept yet.
void SaveRestoreScreen(ProgramContext& context, int16_t mode);

}  // namespace quillbex::logon
