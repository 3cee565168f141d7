#pragma once

// The one reader of the logs' records, used by every command that reads a log. A record is a
// name line, then an accessed line; a crash or a full disk in the middle of a logon may leave
// a name line without its accessed line, or a line cut short. Records are read from a
// LogFile (log_file.h) oldest first or newest first, in memory bounded by the longest line,
// whatever the log's length; both directions group the same lines into the same records.
//
//   LogFile log = OpenLogFile(path, std::nullopt);     // or OpenDataDirectoryLogs(dir)
//   RecordsNewestFirst records(log);                    // or RecordsOldestFirst
//   LogRecord record;
//   while (records.Next(record)) { ... record.name->text ... record.begin, record.end ... }
//
// After a name line, a line that cannot begin a record (one beginning with a blank, as
// accessed lines do, or a corrupt or too long one), one holding a digit (the end of a cut
// protected accessed line) or the last line without its line end is that record's accessed
// line; elsewhere a line that cannot begin a record is a record of its own.

#include <cstdint>
#include <optional>
#include <string>

#include "admin/log_file.h"
#include "admin/log_lines.h"

namespace quillbex::admin {

// One line of either log in both forms.
struct RecordLine {
  std::optional<std::string> text;  // std::nullopt: corrupt (LOG.ON) or too long to read
  std::string protected_form;       // as LOG.ON holds it, when asked for (ReadOptions)
  bool ended = true;                // its line end follows it (the last line may lack one)
  bool too_long = false;            // longer than any line a log can hold
};

struct LogRecord {
  std::optional<RecordLine> name;
  std::optional<RecordLine> accessed;
  uint64_t begin = 0;  // the record's bytes in its file: [begin, end)
  uint64_t end = 0;
  bool whole() const { return name && accessed; }
};

struct ReadOptions {
  // The protected form of each line as well: LOG.ON's bytes, LOGONS.LOG's text protected.
  bool protected_forms = false;
};

// What a line read from a log is, in its log's form.
RecordLine MakeRecordLine(const RawLine& line, LogForm form, const ReadOptions& options);

class RecordsOldestFirst {
 public:
  explicit RecordsOldestFirst(const LogFile& log, ReadOptions options = {});
  // From `begin`, a record's start, up to `end` (both within the log's data).
  RecordsOldestFirst(const LogFile& log, uint64_t begin, uint64_t end, ReadOptions options = {});
  bool Next(LogRecord& record);

 private:
  bool Line(RecordLine& line, uint64_t& begin, uint64_t& end);
  ForwardLines lines_;
  RawLine raw_;  // its bytes' room kept from line to line
  LogForm form_;
  ReadOptions options_;
  std::optional<LogRecord> open_;    // a name line waiting for its accessed line
  std::optional<LogRecord> queued_;  // a record found while another was given
};

class RecordsNewestFirst {
 public:
  explicit RecordsNewestFirst(const LogFile& log, ReadOptions options = {});
  bool Next(LogRecord& record);

 private:
  struct Line {
    RecordLine line;
    uint64_t begin = 0;
    uint64_t end = 0;
  };
  std::optional<Line> Take();
  bool AmbiguousRunConsumes(bool& consumed);
  BackwardLines lines_;
  RawLine raw_;
  LogForm form_;
  ReadOptions options_;
  std::optional<Line> pending_;  // read, not yet grouped
  // Whether the next line, if it could both begin and complete a record, completes one: known
  // from the line after it.
  std::optional<bool> completes_hint_;
};

}  // namespace quillbex::admin
