#include "admin/report_command.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/report_page.h"

namespace quillbex::admin {

namespace {

constexpr int kWidestTable = 80;
constexpr int kNarrowestBar = 10;

std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

void WriteTextReport(const Io& io, const UsageCounts& counts, int terminal_width) {
  std::size_t period_width = std::string("Period").size();
  std::size_t name_width = std::string("Name").size();
  std::size_t count_width = std::string("Logons").size();
  std::size_t largest = 0;
  for (const auto& [key, logons] : counts.per_person) {
    period_width = std::max(period_width, key.first.size());
    name_width = std::max(name_width, Printable(key.second).size());
    largest = std::max(largest, logons);
  }
  count_width = std::max(count_width, std::to_string(counts.total).size());
  const int width = terminal_width > 0 ? std::min(terminal_width, kWidestTable) : 0;
  const int bar_room = width - static_cast<int>(period_width + name_width + count_width + 6) - 1;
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
  for (const char c : Printable(text)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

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
    io.out << (first ? "\n " : ",\n ") << "{\"name\": " << JsonText(key.second)
           << ", \"period\": " << JsonText(key.first) << ", \"logons\": " << logons << "}";
    first = false;
  }
  io.out << (first ? "]\n" : "\n]\n");
}

}  // namespace

int RunReport(const Io& io, const ReportQuery& query) {
  UsageCounts counts;
  counts.period = query.period;
  std::optional<LogDate> first;
  std::optional<LogDate> last;
  const SourceTotals totals = ForEachLogon(io, query.sources, query.plain, [&](const Logon& logon) {
    const LogDate& date = logon.stamp.date;
    if ((query.since && date < *query.since) || (query.until && date > *query.until)) return;
    if (!NamePasses(logon.name, query.names)) return;
    counts.Add(logon);
    if (!first || date < *first) first = date;
    if (!last || date > *last) last = date;
  });

  if (query.html) {
    // The chart spans the period asked for, or else the days that have logons.
    const std::optional<LogDate> from = query.since ? query.since : first;
    const std::optional<LogDate> to = query.until ? query.until : last;
    std::optional<DayRange> days;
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
  if (totals.not_whole == 0) return kExitSuccess;
  io.Warning(std::to_string(totals.not_whole) +
             (totals.not_whole == 1 ? " record that is not whole was"
                                    : " records that are not whole were") +
             " left out of the counts");
  return kExitRefused;
}

}  // namespace quillbex::admin
