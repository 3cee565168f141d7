/*
 * Builds the whole HTML report in memory and returns it as one string, leaving the writing to the
 * caller. ReportPage writes the head, the summary and the table itself and calls PerDayChart and
 * HeatMap, which draw inline SVG into the same stream between the headings. All three read the
 * same UsageCounts and change nothing in it. Source names, people and periods pass through Html on
 * their way into the page; numbers, dates and weekday names are written directly.
 */
#include "admin/report_page.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "admin/table_output.h"

namespace quillbex::admin {

namespace {

// Text for the page: printable ASCII only (as every command shows bytes), and the characters
// HTML gives a meaning escaped.
std::string Html(std::string_view text) {
  // Built in a single pass over the text, so the & of an entity just written is not escaped again:
  // <b> becomes &lt;b&gt;. With both kinds of quote escaped, the result also fits inside an
  // attribute value.
  std::string escaped;
  for (const char c : Printable(text)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Adds a plain s for every count but 1, so 0 gives "0 logons"; a word with an irregular plural,
// such as person, needs its own code.
std::string Plural(std::size_t count, std::string_view one) {
  return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

// The selectors repeat the class names written by the functions below, so a class renamed in one
// place must be renamed in the other.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em auto; max-width: 60em; color: #222; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 2em; }
.summary { color: #555; }
svg { width: 100%; height: auto; display: block; }
svg text { font-size: 11px; fill: #444; }
rect.day { fill: #2f6fb3; }
rect.cell { stroke: #fff; stroke-width: 1; }
table { border-collapse: collapse; margin-top: 0.5em; }
th, td { padding: 0.25em 0.9em; border-bottom: 1px solid #ddd; text-align: left; }
td.logons, td.total { text-align: right; font-variant-numeric: tabular-nums; }
tfoot th, tfoot td { font-weight: bold; border-top: 2px solid #888; }
)";

void PerDayChart(std::ostream& page, const UsageCounts& counts,
                 const std::optional<DayRange>& range) {
  std::vector<std::pair<LogDate, std::size_t>> days;
  // Without a range the condition is false at once, so the 1, 1, 1 date is just a placeholder and
  // `days` stays empty. With one, each day is visited, and those missing from per_day get a 0,
  // which keeps the time axis even.
  for (LogDate day = range ? range->first : LogDate{1, 1, 1}; range && day <= range->last;
       day = NextDay(day)) {
    const auto found = counts.per_day.find(day);
    days.emplace_back(day, found == counts.per_day.end() ? 0 : found->second);
  }
  // Starting at 1 keeps the division below valid when no day has logons; the axis is then labelled
  // 1.
  std::size_t largest = 1;
  for (const auto& [day, logons] : days) largest = std::max(largest, logons);
  constexpr int kLeft = 40, kTop = 10, kHeight = 200, kBottom = 40;
  // The bars share about 720 units, held between 2 and 40 each: 30 days give 24, 10 days would
  // give 72 and get 40, and 400 days would give 1 and get 2. Long ranges therefore make the
  // drawing wider, and the viewBox scales it to the page. The inner max avoids dividing by zero
  // days.
  const int bar =
      std::max(2, std::min(40, 720 / static_cast<int>(std::max<std::size_t>(days.size(), 1))));
  const int width = kLeft + bar * static_cast<int>(days.size()) + 40;  // room for the last label
  page << "<svg id=\"per-day\" role=\"img\" aria-label=\"Logons per day\" viewBox=\"0 0 " << width
       << ' ' << kTop + kHeight + kBottom << "\" data-total=\"" << counts.total << "\">\n";
  page << "<line x1=\"" << kLeft << "\" y1=\"" << kTop + kHeight << "\" x2=\"" << width - 40
       << "\" y2=\"" << kTop + kHeight << "\" stroke=\"#888\"/>\n";
  page << "<text x=\"" << kLeft - 6 << "\" y=\"" << kTop + 8 << "\" text-anchor=\"end\">" << largest
       << "</text>\n";
  page << "<text x=\"" << kLeft - 6 << "\" y=\"" << kTop + kHeight << "\" text-anchor=\"end\">0"
       << "</text>\n";
  // Rounds up, so at most 8 dates are printed: 30 days give (30 + 7) / 8 = 4, which labels days 0,
  // 4 and so on to 28. The max keeps the step from being 0.
  const std::size_t label_every = std::max<std::size_t>(1, (days.size() + 7) / 8);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto& [day, logons] = days[i];
    const int x = kLeft + bar * static_cast<int>(i);
    // The 0.5 rounds to the nearest unit: 1 logon of a largest 3 gives 66.67 and so 67. SVG counts
    // y downwards, so that bar starts at 210 - 67 = 143 and ends on the base line.
    const int height = static_cast<int>(
        static_cast<double>(logons) * kHeight / static_cast<double>(largest) + 0.5);
    // Bars wider than 3 give up one unit on each side as a gap; thinner ones have none to spare
    // and touch.
    page << "<rect class=\"day\" data-day=\"" << IsoDate(day) << "\" data-logons=\"" << logons
         << "\" x=\"" << x + (bar > 3 ? 1 : 0) << "\" y=\"" << kTop + kHeight - height
         << "\" width=\"" << (bar > 3 ? bar - 2 : bar) << "\" height=\"" << height << "\"><title>"
         << IsoDate(day) << ": " << Plural(logons, "logon") << "</title></rect>\n";
    if (i % label_every == 0) {
      page << "<text x=\"" << x + bar / 2 << "\" y=\"" << kTop + kHeight + 16
           << "\" text-anchor=\"middle\">" << IsoDate(day) << "</text>\n";
    }
  }
  page << "</svg>\n";
}

void HeatMap(std::ostream& page, const UsageCounts& counts) {
  // As in the chart, 1 is the least divisor, so an empty map can still be drawn.
  std::size_t largest = 1;
  for (const auto& row : counts.per_hour) {
    for (const std::size_t logons : row) largest = std::max(largest, logons);
  }
  // The grid is 24 cells by 7 rows; with the margins the drawing measures 40 + 672 + 10 = 722 by
  // 20 + 168 + 10 = 198.
  constexpr int kLeft = 40, kTop = 20, kCell = 28, kRow = 24;
  page << "<svg id=\"heat-map\" role=\"img\" aria-label=\"Logons by weekday and hour\" "
          "viewBox=\"0 0 "
       << kLeft + 24 * kCell + 10 << ' ' << kTop + 7 * kRow + 10 << "\">\n";
  for (int hour = 0; hour < 24; ++hour) {
    page << "<text x=\"" << kLeft + hour * kCell + kCell / 2 << "\" y=\"" << kTop - 6
         << "\" text-anchor=\"middle\">" << hour << "</text>\n";
  }
  // The same index picks the row of per_hour and the name in kWeekdayNames, so both must start the
  // week on the same day.
  for (std::size_t weekday = 0; weekday < 7; ++weekday) {
    const int y = kTop + static_cast<int>(weekday) * kRow;
    page << "<text x=\"" << kLeft - 6 << "\" y=\"" << y + kRow / 2 + 4 << "\" text-anchor=\"end\">"
         << kWeekdayNames[weekday] << "</text>\n";
    for (std::size_t hour = 0; hour < 24; ++hour) {
      const std::size_t logons = counts.per_hour[weekday][hour];
      // The share sets the opacity from 0.15 up to 1: with a largest of 20, 5 logons give 0.15 +
      // 0.85 * 0.25 = 0.3625. The floor keeps a single logon visible beside a large count, while
      // cells without logons are solid grey.
      const double share = static_cast<double>(logons) / static_cast<double>(largest);
      const int x = kLeft + static_cast<int>(hour) * kCell;
      page << "<rect class=\"cell\" data-weekday=\"" << kWeekdayNames[weekday] << "\" data-hour=\""
           << hour << "\" data-logons=\"" << logons << "\" x=\"" << x << "\" y=\"" << y
           << "\" width=\"" << kCell << "\" height=\"" << kRow << "\" fill=\""
           << (logons == 0 ? "#f0f0f0" : "#2f6fb3") << "\" fill-opacity=\""
           << (logons == 0 ? 1.0 : 0.15 + 0.85 * share) << "\"><title>" << kWeekdayNames[weekday]
           << ' ' << hour << ":00-" << hour << ":59: " << Plural(logons, "logon")
           << "</title></rect>\n";
    }
  }
  page << "</svg>\n";
}

std::string PeriodWord(Period period) {
  switch (period) {
    case Period::kDay:
      return "day";
    case Period::kWeek:
      return "week";
    case Period::kMonth:
      return "month";
  }
  // Reached when the value is none of the enumerators; it gives the compiler a return on every
  // path.
  return "day";
}

}  // namespace

std::string ReportPage(const UsageCounts& counts, const std::vector<std::string>& sources,
                       const std::optional<DayRange>& days) {
  std::ostringstream page;
  std::set<std::string> people;
  // per_person has an entry for each period and name, so a person seen in three periods appears
  // three times; the set counts that person once.
  for (const auto& [key, logons] : counts.per_person) people.insert(key.second);
  std::string source_list;
  for (const std::string& source : sources) {
    source_list += (source_list.empty() ? "" : ", ") + Html(source);
  }
  page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       // Nothing but the page's own style: no script runs, nothing is fetched.
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "style-src 'unsafe-inline'\">\n"
       << "<title>Logons: " << source_list << "</title>\n<style>" << kStyle
       << "</style>\n</head>\n<body>\n<h1>Logons</h1>\n<p class=\"summary\">"
       << Plural(counts.total, "logon") << " by "
       << (people.size() == 1 ? std::string("1 person") : std::to_string(people.size()) + " people")
       << (days ? ", " + IsoDate(days->first) + " to " + IsoDate(days->last) : "") << " ("
       << source_list << ")</p>\n";
  page << "<h2>Logons per day</h2>\n";
  PerDayChart(page, counts, days);
  page << "<h2>Logons by weekday and hour</h2>\n";
  HeatMap(page, counts);
  page << "<h2>Logons per person and " << PeriodWord(counts.period) << "</h2>\n"
       << "<table id=\"usage\">\n<thead><tr><th>"
       << "Period</th><th>Name</th><th>Logons</th>"
       << "</tr></thead>\n<tbody>\n";
  // Rows keep the order in which per_person yields them; nothing is sorted here.
  for (const auto& [key, logons] : counts.per_person) {
    page << "<tr><td>" << Html(key.first) << "</td><td>" << Html(key.second)
         << "</td><td class=\"logons\">" << logons << "</td></tr>\n";
  }
  page << "</tbody>\n<tfoot><tr><th colspan=\"2\">Total</th><td class=\"total\">" << counts.total
       << "</td></tr></tfoot>\n</table>\n</body>\n</html>\n";
  return page.str();
}

}  // namespace quillbex::admin
