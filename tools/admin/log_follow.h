#pragma once

// Following a log as it grows: `log --follow`.

#include <filesystem>

#include "admin/io.h"
#include "admin/log_command.h"

namespace quillbex::admin {

// Shows the newest records of the log (the query's limit, 10 without one), oldest first, then
// each record as a station appends it, until the tool is stopped. The log is watched by its
// name (inotify on its directory, no polling): when it is rotated or replaced, the rest of the
// old file is shown and then the new one from its start. A data directory whose log is not
// there yet is watched until it appears. Each read takes the stations' record lock, shared,
// so that every record is seen whole. Text shows a line per record, CSV its header once and
// then a line per record, JSON one object per line. Returns only on an error (AdminError).
int RunFollow(const Io& io, const std::filesystem::path& source, const LogQuery& query);

}  // namespace quillbex::admin
