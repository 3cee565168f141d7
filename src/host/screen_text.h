#pragma once

#include <string>

#include "pc/peripherals.h"

namespace quillbex::host {

// One line per screen row, code page 437 as UTF-8, trailing blanks removed; each line ends
// with a line feed.
std::string ScreenText(const pc::Frame& frame);

// A transcript entry: "=== KIND YYYY-MM-DD HH:MM:SS cursor ROW,COL" (the DOS date and time,
// the cursor counted from 1), then ScreenText.
std::string TranscriptEntry(const pc::Frame& frame, const std::string& kind);

}  // namespace quillbex::host
