/*
 * Reads logon records from one or more sources, counts them per person and period, and writes the
 * counts as a text table, CSV, JSON or an HTML page. The command's action turns the parsed words
 * into a ReportQuery, and RunReport streams each log through ShowRecord, the time bounds and the
 * name filter into one UsageCounts. Output starts after the last record has been read, because
 * column widths, bar lengths and the chart's days depend on the whole set. Damage in a source does
 * not stop the report; it shows in the exit status.
 */
#include "admin/report_command.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/log_reader.h"
#include "admin/report_page.h"
#include "admin/shown_record.h"

namespace quillbex::admin {

namespace {

constexpr int kWidestTable = 80;
constexpr int kNarrowestBar = 10;

// A text wider than the column comes back whole. The comparison comes before the subtraction
// because the sizes are unsigned and a negative difference would wrap to a huge padding.
std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Goes over the counts twice: the first pass finds the column widths and the largest count, the
// second prints rows that fit them. A terminal_width of 0 means the output is no terminal and
// turns the bars off.
void WriteTextReport(const Io& io, const UsageCounts& counts, int terminal_width) {
  std::size_t period_width = std::string("Period").size();
  std::size_t name_width = std::string("Name").size();
  std::size_t count_width = std::string("Logons").size();
  std::size_t largest = 0;
  for (const auto& [key, logons] : counts.per_person) {
    period_width = std::max(period_width, key.first.size());
    // Measured on the Printable form, since that is what the row prints; it can differ in length
    // from the raw name, and the padding in `line` subtracts the printed size from this width.
    name_width = std::max(name_width, Printable(key.second).size());
    largest = std::max(largest, logons);
  }
  count_width = std::max(count_width, std::to_string(counts.total).size());
  const int width = terminal_width > 0 ? std::min(terminal_width, kWidestTable) : 0;
  // The 6 is three gaps of two spaces, and the last 1 keeps the final column free. With width 80
  // and columns of 10, 20 and 6, the bars get 80 - 42 - 1 = 37. The sum is cast to int so that a
  // narrow terminal gives a negative room, which fails the test below, and not a wrapped one.
  const int bar_room = width - static_cast<int>(period_width + name_width + count_width + 6) - 1;
  // The test for largest also guards the division that scales the bars.
  const bool bars = width > 0 && bar_room >= kNarrowestBar && largest > 0;
  const auto line = [&](const std::string& period, const std::string& name,
                        const std::string& logons, std::size_t bar) {
    std::string text = period + std::string(period_width - period.size() + 2, ' ') + name +
                       std::string(name_width - name.size() + 2, ' ') +
                       RightAligned(logons, count_width);
    if (bar > 0) text += "  " + std::string(bar, '#');
    io.out << text << '\n';
  };
  line("Period", "Name", "Logons", 0);
  for (const auto& [key, logons] : counts.per_person) {
    std::size_t bar = 0;
    if (bars) {
      // Every row that has logons shows at least a mark.
      bar = std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(static_cast<double>(logons) * bar_room /
                                                  static_cast<double>(largest))));
    }
    line(key.first, Printable(key.second), std::to_string(logons), bar);
  }
  line("Total", "", std::to_string(counts.total), 0);
}

// JSON writes the logons as a number, which the table's cells are not.
std::string JsonText(std::string_view text) {
  std::string quoted = "\"";
  // Printable runs first, so the quote and the backslash are what is left to escape, including a
  // backslash that Printable itself may put in.
  for (const char c : Printable(text)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Serves the two machine formats; RunReport sends kText elsewhere, so whatever is not CSV here is
// written as JSON.
void WriteRows(const Io& io, const UsageCounts& counts, OutputFormat format) {
  if (format == OutputFormat::kCsv) {
    Table table{{"name", "period", "logons"}, {}, false};
    for (const auto& [key, logons] : counts.per_person) {
      table.rows.push_back({key.second, key.first, std::to_string(logons)});
    }
    WriteTable(io.out, format, table);
    return;
  }
  io.out << "[";
  bool first = true;
  for (const auto& [key, logons] : counts.per_person) {
    // The separator goes before each object, which leaves no comma after the last one. With no
    // rows `first` stays true and the output is an empty array, [] on one line.
    io.out << (first ? "\n " : ",\n ") << "{\"name\": " << JsonText(key.second)
           << ", \"period\": " << JsonText(key.first) << ", \"logons\": " << logons << "}";
    first = false;
  }
  io.out << (first ? "]\n" : "\n]\n");
}

}  // namespace

int RunReport(const Io& io, const ReportQuery& query) {
  UsageCounts counts;
  // Set before the first Add, which is handed a name and a stamp but no period.
  counts.period = query.period;
  std::optional<LogDate> first;
  std::optional<LogDate> last;
  const OpenedSources opened = OpenLogSources(io, query.sources, query.form);
  std::size_t not_whole = 0;
  for (const LogFile& log : opened.logs) {
    RecordsOldestFirst records(log);
    LogRecord record;
    while (records.Next(record)) {
      const ShownRecord shown = ShowRecord(record);
      // This test comes before the time bounds and the names, so a damaged record raises the
      // warning and the exit status even when the query would have left it out.
      if (!shown.Whole() || !shown.name || !shown.stamp) {
        ++not_whole;
        continue;
      }
      const Moment at = MomentOf(*shown.stamp);
      // Both bounds are inclusive: a logon at exactly `since` or `until` is counted.
      if ((query.since && at < *query.since) || (query.until && at > *query.until)) continue;
      if (!query.names.Empty() && !query.names.Matches(*shown.name)) continue;
      counts.Add({*shown.name, *shown.stamp});
      const LogDate& date = shown.stamp->date;
      // Tracked as a minimum and a maximum, because records are ordered within one log but several
      // sources may overlap or come in any order.
      if (!first || date < *first) first = date;
      if (!last || date > *last) last = date;
    }
  }

  if (query.html) {
    // The chart spans the period asked for, or else the days that have logons.
    const std::optional<LogDate> from = query.since ? query.since->date : first;
    const std::optional<LogDate> to = query.until ? query.until->date : last;
    std::optional<DayRange> days;
    // With --since 2026-03-01, no --until and a last logon on 9 March, the chart runs from 1 to 9
    // March. It gets no days when an end is unknown, as when nothing was counted and a bound is
    // lacking, or when the ends are the wrong way round.
    if (from && to && *from <= *to) days = DayRange{*from, *to};
    const std::string page = ReportPage(counts, query.sources, days);
    if (*query.html == "-") {
      io.out << page;
    } else {
      ReplaceFile(*query.html, page, {ModeToKeep(*query.html), std::nullopt});
    }
  } else if (query.format == OutputFormat::kText) {
    WriteTextReport(io, counts, query.terminal_width);
  } else {
    WriteRows(io, counts, query.format);
  }
  const bool damaged = LogDamage(opened.logs);
  // By now the report has been written; kExitRefused tells a script that the counts may be
  // incomplete, not that there is no output.
  if (not_whole == 0) return damaged ? kExitRefused : kExitSuccess;
  io.Warning(
      std::to_string(not_whole) +
      (not_whole == 1 ? " record that is not whole was" : " records that are not whole were") +
      " left out of the counts");
  return kExitRefused;
}

}  // namespace quillbex::admin

namespace quillbex::admin {

namespace {

// Raw option values as the parser stores them; the action turns them into a ReportQuery. The
// defaults here are what a run without the options uses.
struct ReportArguments {
  std::vector<std::string> words;  // SOURCE... then NAMES...
  bool plain = false;
  bool protected_form = false;
  std::string since;
  std::string until;
  std::string period = "day";
  std::string format = "text";
  std::string html;
};

}  // namespace

void AddReportCommand(CommandTable& table) {
  // The options write into this object when the command line is parsed, after this function has
  // returned, so the action's lambda shares its ownership.
  auto args = std::make_shared<ReportArguments>();
  auto* report = AddCommand(
      table.App(), "report", "Count the logons per person and period",
      "Counts the whole records of the sources per person and per period (--by day, the "
      "default, week or month; weeks are ISO weeks, \"2026-W52\") and shows them oldest period "
      "first, by name within one. Each SOURCE is a data directory (its hidden log LOG.ON, or "
      "with --plain its plain log LOGONS.LOG), a log file in either form, compressed or not "
      "(a rotated generation), or - for standard input; several are counted together. NAMES "
      "follow the sources: only those people are counted (a whole name, or one word that is a "
      "first or a last name, without regard to case). In a terminal each row has a bar scaled "
      "to the largest, within 80 columns; elsewhere the table is plain text. --format csv or "
      "json gives one row (object) per person and period with the fields name, period and "
      "logons. --html FILE writes one self-contained page instead (nothing loaded from "
      "elsewhere, no script; - for standard output): a chart of the logons per day, a heat map "
      "of the logons per weekday and hour, and the table. Records that are not whole are left "
      "out and counted in a warning (exit status 1).",
      "  quillbex-admin report /var/lib/quillbex/drive_c/LOGDATA\n"
      "  quillbex-admin report --by month --since 2026-01-01 DIR DIR/LOG.ON.1.gz smith\n"
      "  quillbex-admin report --html usage.html --since -30d DIR");
  report
      ->add_option("SOURCE", args->words,
                   "Data directories and log files (- for standard input), then the names")
      ->required()
      ->type_name("SOURCE... [NAMES...]");
  auto* plain = report->add_flag("--plain", args->plain,
                                 "A data directory's plain log LOGONS.LOG; a file read as one");
  report->add_flag("--protected", args->protected_form, "Files read as protected logs like LOG.ON")
      ->excludes(plain);
  report->add_option("--since", args->since, "Only logons at this time or later")
      ->type_name("TIME");
  report->add_option("--until", args->until, "Only logons at this time or earlier")
      ->type_name("TIME");
  report->add_option("--by", args->period, "day (the default), week or month")
      ->check(CLI::IsMember({"day", "week", "month"}));
  AddFormatOption(*report, args->format);
  auto* html = report->add_option("--html", args->html, "Write the report as an HTML page")
                   ->type_name("FILE");
  // Appends to the footer already there, so it must come after AddCommand, and the old text is
  // read before it is replaced.
  report->footer(std::string(report->get_footer()) + "\n\nTIME is " + std::string(kTimeBoundForms) +
                 ".");
  table.Add(report, [args, html](const Io& io) {
    ReportQuery query;
    bool bad = false;
    // Taken once, so that relative times in both bounds count from the same moment.
    const Moment now = LocalNow();
    query.since = BoundOption(io, "report", "--since", args->since, BoundSide::kSince, now, bad);
    query.until = BoundOption(io, "report", "--until", args->until, BoundSide::kUntil, now, bad);
    // Looked at after both options have been parsed, so that mistakes in both can be told in one
    // run.
    if (bad) return kExitUsage;
    std::vector<std::string> names;
    SplitSourcesAndNames("report", args->words, query.sources, names);
    query.names = NameFilter(names);
    query.form = args->plain            ? SourceForm::kPlain
                 : args->protected_form ? SourceForm::kProtected
                                        : SourceForm::kRecognised;
    query.period = ParsePeriod(args->period).value_or(Period::kDay);
    query.format = ParseOutputFormat(args->format).value_or(OutputFormat::kText);
    if (html->count() > 0) {
      // Checked before the sources are opened, so a refused target costs no reading. The name -
      // means standard output and has no file to check.
      if (args->html != "-") RefuseToWriteThroughLink(args->html);
      query.html = args->html;
    }
    query.terminal_width = io.terminal_width;
    return RunReport(io, query);
  });
}

}  // namespace quillbex::admin
