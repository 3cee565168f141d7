#pragma once

// The title screen: a light grey screen, a framed window that grows out of its centre, the
// title line in it, the credit line under it, and a pause of three seconds that any key ends.
// The console colours are left at 0 on 7 and the cursor at row 1, column 1; the screen stays
// until the caller's next output covers it.

#include <cstdint>

#include "console/console.h"
#include "console/text.h"

namespace quillbex::console {

// The colour pairs the title screen is drawn in (foreground on background, PC colour numbers).
struct TitleColours {
  int16_t normal_foreground = 11;  // the title line, blinking and bright
  int16_t normal_background = 6;
  int16_t window_foreground = 11;  // frame and body of the window
  int16_t window_background = 6;
  int16_t notice_foreground = 4;  // the credit line, on light grey
};

inline constexpr std::string_view kTitleLine = "The Quillbex Version 6.1";

// The credit line, 24 characters, as it is shown: turned back from its scrambled form at
// every call, so that the plain text exists only while the screen is drawn.
Text CreditLine();

void ShowTitleWindow(Console& console, const TitleColours& colours);

}  // namespace quillbex::console
