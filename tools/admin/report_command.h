#pragma once

// The usage report: who used the machine how much.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin/command_table.h"
#include "admin/io.h"
#include "admin/log_arguments.h"
#include "admin/log_sources.h"
#include "admin/log_stamp.h"
#include "admin/table_output.h"
#include "admin/usage_counts.h"

namespace quillbex::admin {

struct ReportQuery {
  std::vector<std::string> sources;  // data directories and log files, "-" standard input
  NameFilter names{{}};              // only these people
  SourceForm form = SourceForm::kRecognised;
  std::optional<Moment> since;
  std::optional<Moment> until;
  Period period = Period::kDay;
  OutputFormat format = OutputFormat::kText;
  std::optional<std::filesystem::path> html;  // the page written there instead ("-": out)
  int terminal_width = 0;                     // the terminal's width when the output is one, else 0
};

// Logons per person and period, oldest period first and by name within one. Text: a table,
// in a terminal with a bar per row scaled to the largest, within 80 columns (or the
// terminal's, when it is narrower), and a total; CSV and JSON: one row (object) per person and
// period with the fields name, period and logons. kExitRefused when a source holds a record
// that is not whole (left out of the counts, and said), kExitSuccess otherwise.
int RunReport(const Io& io, const ReportQuery& query);

// report.
void AddReportCommand(CommandTable& table);

}  // namespace quillbex::admin
