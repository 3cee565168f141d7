#pragma once

// The logs a command is given: data directories and log files, mixed ("-" for standard
// input), each opened as log_file.h opens it; and their records merged, newest first.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/io.h"
#include "admin/log_file.h"
#include "admin/log_reader.h"
#include "admin/shown_record.h"
#include "admin/time_bounds.h"

namespace quillbex::admin {

// Which form a log file is read in; which log of a data directory is read.
enum class SourceForm {
  kRecognised,  // a file in the form of its bytes; LOG.ON of a data directory
  kPlain,       // a file read as LOGONS.LOG; LOGONS.LOG of a data directory
  kProtected,   // a file read as LOG.ON; LOG.ON of a data directory
};

struct OpenedSources {
  std::vector<LogFile> logs;
  // A data directory whose log is not there yet (its other data files are): named on the
  // error stream as "no logon recorded yet".
  bool some_not_recorded_yet = false;
};

// Opens every source; throws AdminError for the first that cannot be read, that is no data
// directory, or whose log is missing although the other log is there. Warns of a compressed
// log cut short (the command's status is then kExitRefused: see LogDamage).
OpenedSources OpenLogSources(const Io& io, const std::vector<std::string>& sources,
                             SourceForm form);

// Whether any log could not be read to its end.
bool LogDamage(const std::vector<LogFile>& logs);

struct SourcedRecord {
  LogRecord record;
  ShownRecord shown;
  std::size_t source = 0;  // index into the logs
};

// The records of all the logs, newest first by their date and time; a record without one
// stays after the record that came after it in its own log.
class MergedNewestFirst {
 public:
  explicit MergedNewestFirst(const std::vector<LogFile>& logs);
  bool Next(SourcedRecord& record);
  // The same without a copy: the record stays valid until the next call; nullptr at the end.
  const SourcedRecord* Next();

 private:
  struct Head {
    std::unique_ptr<RecordsNewestFirst> records;
    std::optional<SourcedRecord> next;
    std::optional<Moment> order;  // the moment it is merged by; none: before every other
  };
  void Advance(std::size_t source);
  std::vector<Head> heads_;
  std::optional<std::size_t> given_;  // the head whose record Next() gave: read on at the next
};

}  // namespace quillbex::admin
