#pragma once

// The start-up's and the end's screen steps, each in its own program unit for the error
// report: the adapter class, the user's screen kept and put back, the title window.

#include <cstdint>

#include "console/screen_save.h"
#include "logon/program_context.h"

namespace quillbex::logon {

// The display adapter class (console/adapter_detection.h).
int16_t DetectAdapter(ProgramContext& context);

// console::kSaveScreen saves ScreenRows rows and the cursor; any other mode puts them back.
// FastScreenCopy decides whether the copy may skip the retrace waits.
void SaveRestoreScreen(ProgramContext& context, int16_t mode);

// The title screen in the colour pairs of the shared state.
void ShowTitleWindow(ProgramContext& context);

}  // namespace quillbex::logon
