#pragma once

// Opening the logs for reading. A log is read up to the length it had when it was opened:
// that length is taken under a shared record lock on the log (on LOGONS.LOG, then LOG.ON, for
// the pair of a data directory), the lock the recorder's exclusive one pairs with, so that a
// record being written is seen whole in both logs or not at all. The lock is let go at once:
// the recorder only appends, and the bytes before that length stay as they are, so no logon
// waits for a reader. A compressed log (gzip) and standard input are first copied to a
// temporary file without a name, so that they too can be read from the end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "admin/descriptor.h"
#include "admin/log_lines.h"

namespace quillbex::admin {

struct LogFile {
  std::string name;  // for messages: the path, or "standard input"
  Descriptor fd;     // the log's bytes (a temporary copy of a compressed log or of standard input)
  uint64_t data_end = 0;  // the records are in [0, data_end)
  uint64_t size = 0;      // the file's length when opened (data_end, and any end mark)
  LogForm form = LogForm::kProtected;
  bool compressed = false;
  std::string damage;  // what could not be read (a compressed log cut short); empty when none
};

// The form the bytes of a log are in: LOG.ON's protected lines or LOGONS.LOG's text, judged
// from the lines at its start; std::nullopt when they read as neither.
std::optional<LogForm> RecogniseLogForm(std::string_view start);

// The log at `path` ("-": standard input), in `form` when given, else in the form its bytes
// are in (a log whose form cannot be told is an error). Throws AdminError.
LogFile OpenLogFile(const std::filesystem::path& path, std::optional<LogForm> form);

struct DataDirectoryLogs {
  std::filesystem::path plain_path;   // LOGONS.LOG, as found (or where it would be)
  std::filesystem::path hidden_path;  // LOG.ON
  std::optional<LogFile> plain;       // std::nullopt when there is no such file
  std::optional<LogFile> hidden;
};

// Both logs of a data directory (found as DOS finds names), their lengths taken together.
DataDirectoryLogs OpenDataDirectoryLogs(const std::filesystem::path& directory);

}  // namespace quillbex::admin
