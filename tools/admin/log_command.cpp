#include "admin/log_command.h"

#include <algorithm>
#include <map>

#include "admin/access_command.h"
#include "admin/admin_error.h"
#include "admin/gzip_file.h"
#include "admin/host_files.h"
#include "admin/log_generations.h"
#include "admin/log_records.h"
#include "logon/data_file_names.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kAccessList;
using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

// A record as it is shown: its name, its date and time, and what is wrong with it.
struct ShownRecord {
  std::optional<std::string> name;  // the name line, when the record has one that reads
  std::optional<LogStamp> stamp;    // from the accessed line, when there is one that reads
  std::string cut;                  // what is wrong with the record; empty when it is whole
  bool Whole() const { return cut.empty(); }
};

ShownRecord Shown(const LogRecord& record) {
  ShownRecord shown;
  std::vector<std::string> faults;
  if (record.name) {
    shown.name = record.name->text;
    if (!shown.name) faults.push_back(record.accessed ? "corrupt name line" : "corrupt line");
  }
  if (record.accessed) {
    if (record.accessed->text) shown.stamp = ParseAccessedLine(*record.accessed->text);
    if (!record.name) faults.push_back("no name line");
    if (!shown.stamp) {
      faults.push_back(record.accessed->text ? "unreadable accessed line" : "corrupt line");
    }
  } else if (record.name && shown.name) {
    faults.push_back("no accessed line");
  }
  const RecordLine& last = record.accessed ? *record.accessed : *record.name;
  if (!last.ended) faults.push_back("no line end");
  for (const std::string& fault : faults) {
    shown.cut += (shown.cut.empty() ? "" : ", ") + fault;
  }
  return shown;
}

struct LoadedLog {
  fs::path path;
  std::vector<ShownRecord> records;  // oldest first; empty when there is no log yet
  bool present = false;
};

// The log itself, or the log of that name in a data directory (found as DOS finds names).
LoadedLog LoadLog(const fs::path& source, bool plain) {
  const std::string_view name = plain ? kPlainLog : kHiddenLog;
  LoadedLog log;
  std::error_code error;
  if (fs::is_directory(source, error)) {
    const auto found = FindDosName(source, name);
    log.path = found.value_or(source / name);
    if (!found) return log;
  } else {
    log.path = ResolveDosFile(source);
    // A log named as a file is read in its own form: the plain log's lines are no protected
    // lines, and the hidden log's no text.
    const std::string file_name = protect::AsciiUpper(log.path.filename().string());
    if (file_name == kPlainLog || ParseGenerationName(file_name, kPlainLog)) plain = true;
    if (file_name == kHiddenLog && plain) {
      throw AdminError(kExitUsage, log.path.string() +
                                       " is the hidden log: --plain reads the plain log " +
                                       std::string(kPlainLog));
    }
  }
  std::string data = ReadExistingFile(log.path);
  if (IsGzipData(data)) data = DecompressGzip(data, log.path.string());
  log.present = true;
  for (const LogRecord& record : plain ? PlainLogRecords(data) : HiddenLogRecords(data)) {
    log.records.push_back(Shown(record));
  }
  return log;
}

// Says how many records are not whole; the exit status for the log.
int ReportCutRecords(const Io& io, const LoadedLog& log) {
  const auto cut = static_cast<std::size_t>(std::count_if(
      log.records.begin(), log.records.end(), [](const ShownRecord& r) { return !r.Whole(); }));
  if (cut == 0) return kExitSuccess;
  io.Warning(log.path.string() + " holds " + std::to_string(cut) +
             (cut == 1 ? " record that is not whole" : " records that are not whole") +
             " (shown marked as cut)");
  return kExitRefused;
}

void ReportNoLog(const Io& io, const LoadedLog& log) {
  io.Message("no logon recorded yet: there is no " + log.path.string());
}

bool Selected(const ShownRecord& record, const LogQuery& query,
              const std::vector<std::string>& upper_names) {
  if (query.since || query.until) {
    if (!record.stamp) return false;
    if (query.since && record.stamp->date < *query.since) return false;
    if (query.until && record.stamp->date > *query.until) return false;
  }
  if (!upper_names.empty()) {
    if (!record.name) return false;
    if (std::find(upper_names.begin(), upper_names.end(), protect::AsciiUpper(*record.name)) ==
        upper_names.end()) {
      return false;
    }
  }
  return true;
}

using Cells = std::vector<std::optional<std::string>>;

void AddStampCells(Cells& cells, const std::optional<LogStamp>& stamp) {
  if (stamp) {
    cells.insert(cells.end(), {stamp->weekday, IsoDate(stamp->date), ClockTime(*stamp)});
  } else {
    cells.insert(cells.end(), {std::nullopt, std::nullopt, std::nullopt});
  }
}

// Text reads as `last` does: the name, then "Tue 2026-12-22 09:05" as one column.
Cells RowOf(const ShownRecord& record, OutputFormat format) {
  const bool text = format == OutputFormat::kText;
  Cells cells{record.name};
  std::optional<std::string> cut;
  if (!record.Whole()) cut = text ? "(cut: " + record.cut + ")" : record.cut;
  if (text) {
    if (!record.name) cells[0] = "?";
    cells.push_back(record.stamp ? StampText(*record.stamp) : std::optional<std::string>());
  } else {
    AddStampCells(cells, record.stamp);
  }
  cells.push_back(cut);
  return cells;
}

}  // namespace

const std::vector<std::string>& LogColumns() {
  static const std::vector<std::string> columns{"name", "weekday", "date", "time", "cut"};
  return columns;
}

std::optional<std::vector<std::optional<std::string>>> LogRow(const LogRecord& record,
                                                              const LogQuery& query, bool& whole) {
  std::vector<std::string> upper_names;
  for (const std::string& name : query.names) upper_names.push_back(protect::AsciiUpper(name));
  const ShownRecord shown = Shown(record);
  whole = shown.Whole();
  if (!Selected(shown, query, upper_names)) return std::nullopt;
  return RowOf(shown, query.format);
}

int RunLog(const Io& io, const fs::path& source, const LogQuery& query) {
  const LoadedLog log = LoadLog(source, query.plain);
  if (!log.present) {
    ReportNoLog(io, log);
    return kExitSuccess;
  }
  std::vector<std::string> upper_names;
  for (const std::string& name : query.names) upper_names.push_back(protect::AsciiUpper(name));

  Table table{LogColumns(), {}, false};
  for (auto record = log.records.rbegin(); record != log.records.rend(); ++record) {
    if (query.limit && table.rows.size() >= *query.limit) break;
    if (!Selected(*record, query, upper_names)) continue;
    table.rows.push_back(RowOf(*record, query.format));
  }
  WriteTable(io.out, query.format, table);
  return ReportCutRecords(io, log);
}

int RunLastlog(const Io& io, const fs::path& directory, bool plain, OutputFormat format) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw AdminError(kExitUsage, directory.string() + ": no such directory");
  }
  const LoadedLog log = LoadLog(directory, plain);
  // Said, so that "never" is not taken for the log's word when the log is missing.
  if (!log.present) ReportNoLog(io, log);

  // The latest stamp of each name, by its upper-case form as the logs hold it.
  std::map<std::string, LogStamp> latest;
  for (const ShownRecord& record : log.records) {
    if (record.name && record.stamp) latest[protect::AsciiUpper(*record.name)] = *record.stamp;
  }
  std::vector<std::string> names;
  const auto list = FindDosName(directory, kAccessList);
  if (list) {
    names = ReadAccessKeys(*list);
  } else {
    io.Message("no access list in " + directory.string() +
               " (every name passes): showing the names in the log");
    for (const auto& [name, stamp] : latest) names.push_back(name);
  }

  const bool text = format == OutputFormat::kText;
  Table table{{"name", "weekday", "date", "time"}, {}, text};
  if (text) table.columns = {"Name", "Latest logon"};
  for (const std::string& name : names) {
    const auto found = latest.find(protect::AsciiUpper(name));
    Cells cells{name};
    if (text) {
      cells.push_back(found == latest.end() ? "never" : StampText(found->second));
    } else {
      AddStampCells(cells,
                    found == latest.end() ? std::nullopt : std::optional<LogStamp>(found->second));
    }
    table.rows.push_back(std::move(cells));
  }
  WriteTable(io.out, format, table);
  return log.present ? ReportCutRecords(io, log) : kExitSuccess;
}

}  // namespace quillbex::admin
