#pragma once

// The usage report as one self-contained HTML page: a chart of the logons per day, a heat map
// of the logons per weekday and hour, and the table of logons per person and period. It loads
// nothing (no script, no font, no image from elsewhere) and runs no script.

#include <optional>
#include <string>
#include <vector>

#include "admin/usage_counts.h"

namespace quillbex::admin {

struct DayRange {
  LogDate first;
  LogDate last;
};

// `sources` are named in the page's heading; `days` are the chart's (every day of the range,
// those without logons included; none when std::nullopt).
std::string ReportPage(const UsageCounts& counts, const std::vector<std::string>& sources,
                       const std::optional<DayRange>& days);

}  // namespace quillbex::admin
