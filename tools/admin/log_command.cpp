#include "admin/log_command.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "admin/access_command.h"
#include "admin/admin_error.h"
#include "admin/data_directory.h"
#include "admin/host_files.h"
#include "admin/log_arguments.h"
#include "admin/log_follow.h"
#include "admin/log_sources.h"
#include "admin/table_output.h"
#include "logon/data_file_names.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

struct LogArguments {
  std::vector<std::string> words;  // SOURCE... then NAMES...
  bool plain = false;
  bool protected_form = false;
  int limit = 0;
  std::string since;
  std::string until;
  std::string format = "text";
  std::string time_format = "short";
  std::string directory;  // lastlog's DIR
  bool follow = false;
};

struct LogQuery {
  std::optional<std::size_t> limit;
  std::optional<Moment> since;
  std::optional<Moment> until;
  NameFilter names{{}};
  OutputFormat format = OutputFormat::kText;
  bool iso_times = false;
};

bool Selected(const ShownRecord& record, const LogQuery& query) {
  if (query.since || query.until) {
    if (!record.stamp) return false;
    const Moment at = MomentOf(*record.stamp);
    if (query.since && at < *query.since) return false;
    if (query.until && at > *query.until) return false;
  }
  if (!query.names.Empty()) {
    if (!record.name || !query.names.Matches(*record.name)) return false;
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

// Says how many records of each log are not whole; the exit status for them.
int ReportCutRecords(const Io& io, const std::vector<LogFile>& logs,
                     const std::vector<std::size_t>& cut) {
  int status = kExitSuccess;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    if (cut[i] == 0) continue;
    io.Warning(logs[i].name + " holds " + std::to_string(cut[i]) +
               (cut[i] == 1 ? " record that is not whole" : " records that are not whole") +
               " (shown marked as cut)");
    status = kExitRefused;
  }
  return status;
}

std::vector<std::string> Columns(const LogQuery& query, bool several) {
  std::vector<std::string> columns{"name", "weekday", "date", "time"};
  if (query.format == OutputFormat::kJson) columns.push_back("timestamp");
  if (several && query.format != OutputFormat::kText) columns.push_back("source");
  columns.push_back("cut");
  return columns;
}

// The record's row, into `cells` (one for each column: their room is kept from row to row);
// `source` named in it when there are several.
void FillRow(const ShownRecord& record, const LogQuery& query, const std::string* source,
             Cells& cells) {
  const bool text = query.format == OutputFormat::kText;
  std::size_t cell = 0;
  const auto set = [&](const std::optional<std::string>& value) { cells[cell++] = value; };
  if (text) {
    // Text reads as `last` does: the name, then "Tue 2026-12-22 09:05" as one column.
    set(record.name ? record.name : "?");
    if (!record.stamp) {
      set(std::nullopt);
    } else {
      set(query.iso_times ? IsoTimestamp(*record.stamp) : StampText(*record.stamp));
    }
  } else {
    set(record.name);
    if (record.stamp) {
      set(record.stamp->weekday);
      set(IsoDate(record.stamp->date));
      set(ClockTime(*record.stamp));
    } else {
      set(std::nullopt);
      set(std::nullopt);
      set(std::nullopt);
    }
    if (query.format == OutputFormat::kJson) {
      set(record.stamp ? std::optional(IsoTimestamp(*record.stamp)) : std::nullopt);
    }
    if (source) set(*source);
  }
  if (record.Whole()) {
    set(std::nullopt);
  } else {
    set(text ? "(cut: " + record.cut + ")" : record.cut);
  }
  cells.resize(cell);
}

int RunLog(const Io& io, const std::vector<std::string>& sources, SourceForm form,
           const LogQuery& query) {
  const OpenedSources opened = OpenLogSources(io, sources, form);
  const bool several = sources.size() > 1;
  const std::vector<std::string> columns = Columns(query, several);
  if (opened.logs.empty()) {
    if (query.format != OutputFormat::kText) TableWriter(io.out, query.format, columns).Finish();
    return kExitSuccess;
  }
  TableWriter table(io.out, query.format, columns);
  std::vector<std::size_t> cut(opened.logs.size(), 0);
  MergedNewestFirst records(opened.logs);
  // One row's cells, their room kept from row to row.
  Cells cells(columns.size());
  const SourcedRecord* next = nullptr;
  while (!(query.limit && table.Rows() >= *query.limit) && (next = records.Next()) != nullptr) {
    const SourcedRecord& sourced = *next;
    const ShownRecord& record = sourced.shown;
    if (!record.Whole()) ++cut[sourced.source];
    if (!Selected(record, query)) continue;
    FillRow(record, query, several ? &opened.logs[sourced.source].name : nullptr, cells);
    table.Add(cells);
  }
  table.Finish();
  const int status = ReportCutRecords(io, opened.logs, cut);
  return LogDamage(opened.logs) ? kExitRefused : status;
}

// The newest records (the limit, kFollowedAtStart without one), then each one as it comes.
int RunFollow(const Io& io, const std::vector<std::string>& sources, SourceForm form,
              const LogQuery& query) {
  if (sources.size() != 1 || sources.front() == "-") {
    throw AdminError(kExitUsage, "log: --follow follows one data directory or log file");
  }
  const std::vector<std::string> columns = Columns(query, false);
  FollowedWriter writer(io.out, query.format, columns);
  bool warned = false;
  FollowLog(
      io, sources.front(), form, query.limit.value_or(kFollowedAtStart),
      [&](const ShownRecord& record) { return Selected(record, query); },
      [&](const ShownRecord& record, const std::string& log_name) {
        if (!record.Whole() && !warned) {
          warned = true;
          io.Warning(log_name + " holds records that are not whole (shown marked as cut)");
        }
        Cells cells(columns.size());
        FillRow(record, query, nullptr, cells);
        writer.Add(std::move(cells));
      });
  return kExitSuccess;
}

int RunLastlog(const Io& io, const fs::path& path, bool plain, OutputFormat format) {
  const DataDirectory directory = OpenDataDirectory(path);
  std::vector<std::string> names;
  // The latest stamp of each name, by its upper-case form as the logs hold it: of the names
  // listed, or without a list of every name of the log.
  std::unordered_map<std::string, std::optional<LogStamp>> latest;
  if (directory.access_list) {
    names = ReadAccessKeys(*directory.access_list);
    for (const std::string& name : names) latest.try_emplace(protect::AsciiUpper(name));
  } else {
    io.Message("no access list in " + path.string() +
               " (every name passes): showing the names in the log");
  }

  const OpenedSources opened =
      OpenLogSources(io, {path.string()}, plain ? SourceForm::kPlain : SourceForm::kProtected);
  std::vector<std::size_t> cut(opened.logs.size(), 0);
  if (!opened.logs.empty()) {
    RecordsOldestFirst records(opened.logs.front());
    LogRecord record;
    std::string key;
    while (records.Next(record)) {
      const ShownRecord shown = ShowRecord(record);
      if (!shown.Whole()) ++cut[0];
      if (!shown.name || !shown.stamp) continue;
      key.assign(*shown.name);
      for (char& c : key) c = protect::AsciiUpper(c);
      if (directory.access_list) {
        if (const auto found = latest.find(key); found != latest.end()) found->second = shown.stamp;
      } else {
        latest[key] = shown.stamp;
      }
    }
  }
  if (!directory.access_list) {
    for (const auto& [name, stamp] : latest) names.push_back(name);
    std::sort(names.begin(), names.end());
  }

  const bool text = format == OutputFormat::kText;
  TableWriter table(io.out, format,
                    text ? std::vector<std::string>{"Name", "Latest logon"}
                         : std::vector<std::string>{"name", "weekday", "date", "time"},
                    text);
  for (const std::string& name : names) {
    const auto found = latest.find(protect::AsciiUpper(name));
    const std::optional<LogStamp> stamp = found == latest.end() ? std::nullopt : found->second;
    Cells cells{name};
    if (text) {
      cells.push_back(stamp ? StampText(*stamp) : "never");
    } else {
      AddStampCells(cells, stamp);
    }
    table.Add(std::move(cells));
  }
  table.Finish();
  const int status = ReportCutRecords(io, opened.logs, cut);
  return LogDamage(opened.logs) ? kExitRefused : status;
}

}  // namespace

std::vector<std::string> PrepareLogArguments(std::vector<std::string> args) {
  // report takes the times as log does, but no count.
  if (args.size() < 2 || (args[1] != "log" && args[1] != "report")) return args;
  const bool takes_count = args[1] == "log";
  std::vector<std::string> prepared(args.begin(), args.begin() + 2);
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      prepared.insert(prepared.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if ((arg == "--since" || arg == "--until") && i + 1 < args.size() &&
        args[i + 1].starts_with("-")) {
      prepared.push_back(arg + "=" + args[++i]);
      continue;
    }
    const bool count =
        arg.size() > 1 && arg[0] == '-' &&
        std::all_of(arg.begin() + 1, arg.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (count && takes_count) {
      prepared.push_back("-n");
      prepared.push_back(arg.substr(1));
      continue;
    }
    prepared.push_back(arg);
  }
  return prepared;
}

void AddLogCommands(CommandTable& table) {
  auto args = std::make_shared<LogArguments>();
  auto* log = AddCommand(
      table.App(), "log", "Show the logons of logs, newest first",
      "Shows one line per recorded logon, newest first: the name, the weekday, the date "
      "(YYYY-MM-DD) and the time (HH:MM, 24-hour). Each SOURCE is a data directory (its hidden "
      "log LOG.ON is read, or with --plain its plain log LOGONS.LOG) or a log file, - for "
      "standard input; the records of several are merged, newest first. A log file is read "
      "in the form its bytes are in (protected like LOG.ON, or plain like LOGONS.LOG; "
      "--protected and --plain force one), compressed (gzip) or not. NAMES follow the "
      "sources: a name \"First Last\" keeps only its logons, a single word the logons whose "
      "first or last name it is, without regard to case. A record that is not whole (a line "
      "missing, a last line without its line end, a corrupt, unreadable or too long line) is "
      "shown marked as cut, and the exit status is then 1; a record whose date cannot be read "
      "is left out by --since and --until. The JSON form has an ISO 8601 timestamp for each "
      "record, and with several sources CSV and JSON name each record's source.",
      "  quillbex-admin log /var/lib/quillbex/drive_c/LOGDATA\n"
      "  quillbex-admin log -20 --since -7d DIR smith\n"
      "  quillbex-admin log --since '2026-12-01 08:00' --until yesterday DIR \"John Smith\"\n"
      "  quillbex-admin log --plain DIR/LOGONS.LOG DIR/LOGONS.LOG.1.gz\n"
      "  zcat LOGONS.LOG.2.gz | quillbex-admin log -\n"
      "  quillbex-admin log --plain --format csv DIR > logons.csv");
  log->add_option("SOURCE", args->words,
                  "Data directories and log files (- for standard input), then the names")
      ->required()
      ->type_name("SOURCE... [NAMES...]");
  auto* plain = log->add_flag("--plain", args->plain,
                              "A data directory's plain log LOGONS.LOG; a file read as one");
  log->add_flag("--protected", args->protected_form, "Files read as protected logs like LOG.ON")
      ->excludes(plain);
  auto* limit =
      log->add_option("-n,--limit", args->limit, "Only the N newest logons shown (also written -N)")
          ->type_name("N")
          ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  log->add_option("--since", args->since, "Only logons at this time or later")->type_name("TIME");
  log->add_option("--until", args->until, "Only logons at this time or earlier")->type_name("TIME");
  log->add_flag(
      "-f,--follow", args->follow,
      "Show the newest logons (-n, or 10), oldest first, then each new one as it is recorded, "
      "also across a rotation, until stopped");
  log->add_option("--time-format", args->time_format,
                  "short (\"Tue 2026-12-22 09:05\", the default) or iso (2026-12-22T09:05:00)")
      ->check(CLI::IsMember({"short", "iso"}));
  AddFormatOption(*log, args->format);
  log->footer(std::string(log->get_footer()) + "\n\nTIME is " + std::string(kTimeBoundForms) +
              "; a day alone reaches from its "
              "first minute (--since) to its last (--until).");
  table.Add(log, [args, limit](const Io& io) {
    LogQuery query;
    bool bad = false;
    const Moment now = LocalNow();
    if (limit->count() > 0) query.limit = static_cast<std::size_t>(args->limit);
    query.since = BoundOption(io, "log", "--since", args->since, BoundSide::kSince, now, bad);
    query.until = BoundOption(io, "log", "--until", args->until, BoundSide::kUntil, now, bad);
    if (bad) return kExitUsage;
    std::vector<std::string> sources;
    std::vector<std::string> names;
    SplitSourcesAndNames("log", args->words, sources, names);
    query.names = NameFilter(names);
    query.format = ParseOutputFormat(args->format).value_or(OutputFormat::kText);
    query.iso_times = args->time_format == "iso";
    const SourceForm form = args->plain            ? SourceForm::kPlain
                            : args->protected_form ? SourceForm::kProtected
                                                   : SourceForm::kRecognised;
    if (args->follow) return RunFollow(io, sources, form, query);
    return RunLog(io, sources, form, query);
  });

  auto lastlog_args = std::make_shared<LogArguments>();
  auto* lastlog = AddCommand(
      table.App(), "lastlog", "Show each listed name's latest logon",
      "For each name key of the access list ACC.ESS in the data directory DIR, in the list's "
      "order, shows its latest logon in the hidden log (or with --plain the plain log), or "
      "never. Without an access list, every name of the log.",
      "  quillbex-admin lastlog /var/lib/quillbex/drive_c/LOGDATA\n"
      "  quillbex-admin lastlog --format json DIR");
  lastlog->add_option("DIR", lastlog_args->directory, "The data directory")->required();
  lastlog->add_flag("--plain", lastlog_args->plain, "Read the plain log LOGONS.LOG");
  AddFormatOption(*lastlog, lastlog_args->format);
  table.Add(lastlog, [lastlog_args](const Io& io) {
    return RunLastlog(io, lastlog_args->directory, lastlog_args->plain,
                      ParseOutputFormat(lastlog_args->format).value_or(OutputFormat::kText));
  });
}

}  // namespace quillbex::admin
