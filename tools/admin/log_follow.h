#pragma once

// Following a log as the stations append to it: `log --follow`.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "admin/io.h"
#include "admin/log_sources.h"
#include "admin/shown_record.h"
#include "admin/table_output.h"

namespace quillbex::admin {

inline constexpr std::size_t kFollowedAtStart = 10;

using RecordTest = std::function<bool(const ShownRecord&)>;
using RecordShow = std::function<void(const ShownRecord& record, const std::string& log_name)>;

// Shows the `initial` newest records of the log that `source` names (a data directory's log
// in `form`, or a log file) that pass `selected`, oldest first, then each new one that passes
// as a station appends it, until the tool is stopped. The log is watched by its name
// (inotify on its directory, no polling): when it is rotated or replaced, the rest of the old
// file is shown and then the new one from its start; a log that is not there yet is waited
// for. Its length is taken under the stations' record lock, shared, so that every record is
// seen whole. Returns only by throwing AdminError.
[[noreturn]] void FollowLog(const Io& io, const std::string& source, SourceForm form,
                            std::size_t initial, const RecordTest& selected,
                            const RecordShow& show);

// Rows written one at a time as they come, each at once: text a line per row, CSV its header
// first and then a line per row, JSON an object per line.
class FollowedWriter {
 public:
  FollowedWriter(std::ostream& out, OutputFormat format, std::vector<std::string> columns)
      : out_(out), format_(format), columns_(std::move(columns)) {}
  void Add(std::vector<std::optional<std::string>> row);

 private:
  std::ostream& out_;
  OutputFormat format_;
  std::vector<std::string> columns_;
  bool header_written_ = false;
};

}  // namespace quillbex::admin
