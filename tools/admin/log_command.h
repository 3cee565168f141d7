#pragma once

// Reading the logs as an administrator reads a host's logon records: each logon newest first,
// and each name of the access list with its latest logon.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin/io.h"
#include "admin/log_records.h"
#include "admin/log_stamp.h"
#include "admin/table_output.h"

namespace quillbex::admin {

struct LogQuery {
  bool plain = false;                // LOGONS.LOG instead of LOG.ON
  std::optional<std::size_t> limit;  // at most this many records, the newest
  std::optional<LogDate> since;      // recorded on this day or later
  std::optional<LogDate> until;      // recorded on this day or earlier
  std::vector<std::string> names;    // only these names ("John Smith"), without regard to case
  OutputFormat format = OutputFormat::kText;
};

// One line per record of the log, newest first: name, weekday, date (YYYY-MM-DD), time (HH:MM,
// 24-hour), and for a record that is not whole what is wrong with it. `source` is the log
// file or a data directory holding it. A record whose date cannot be read is left out by
// `since` and `until`; one without a name by `names`. kExitRefused when the log holds a record
// that is not whole (all are shown, marked), kExitSuccess otherwise.
int RunLog(const Io& io, const std::filesystem::path& source, const LogQuery& query);

// The row of cells that RunLog shows for the record in the query's format (columns
// LogColumns()), or std::nullopt when the query leaves it out; `whole` tells whether the
// record is whole. The query's limit is not applied.
std::optional<std::vector<std::optional<std::string>>> LogRow(const LogRecord& record,
                                                              const LogQuery& query, bool& whole);
const std::vector<std::string>& LogColumns();

// For each name key of the data directory's access list, in the list's order, its latest
// logon or "never". Without an access list, every name of the log. Exit status as RunLog.
int RunLastlog(const Io& io, const std::filesystem::path& directory, bool plain,
               OutputFormat format);

}  // namespace quillbex::admin
