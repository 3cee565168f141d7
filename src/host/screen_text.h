#pragma once

#include <string>

#include "pc/peripherals.h"

namespace quillbex::host {

// How a screen is written to a file. kText: one line per screen row, code page 437 as UTF-8,
// trailing blanks removed. kCells: one line per row of all its cells, each as four upper-case
// hexadecimal digits, character then attribute ('A' in 1Eh is 411E), separated by blanks.
// Each line ends with a line feed.
enum class ScreenFormat { kText, kCells };

std::string ScreenText(const pc::Frame& frame, ScreenFormat format = ScreenFormat::kText);

// A transcript entry: "=== KIND YYYY-MM-DD HH:MM:SS cursor ROW,COL" (the DOS date and time,
// the cursor counted from 1), then ScreenText.
std::string TranscriptEntry(const pc::Frame& frame, const std::string& kind,
                            ScreenFormat format = ScreenFormat::kText);

}  // namespace quillbex::host
