/*
 * Runs the report command on logs made from tables of logons and compares its output with counts
 * made here. An Entry becomes the two lines of a record through AccessedLine and PlainLog, is
 * written to a plain, hidden or compressed log, and is counted again in a std::map keyed by period
 * and then name. That key order is also the order of the report's rows, so expected JSON or CSV
 * can be written straight from the map. One test runs the tool in a pseudo-terminal to see its
 * bars, and the last goes through refused arguments and a record cut short.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "admin_runner.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::HasSubstr;

// One logon, with the periods it falls in as a calendar gives them.
struct Entry {
  std::string name;
  // Month counts from 1 and hour runs from 0 to 23. The tables fill the members by position, so
  // their order here must not change.
  int year, month, day, hour, minute;
  // Written by hand and not derived from the date, so a new entry must be given the right one.
  const char* weekday;  // of the date
  // Also written by hand, which keeps the expected weeks independent of any calendar code. Only
  // the test of the kinds of period reads it.
  const char* iso_week;
};

// Around the turns of the year, where ISO weeks and years part: 2026 has a week 53, which
// 2027-01-01 still belongs to; 2024-12-30 is in 2025-W01.
const std::vector<Entry> kEntries{
    {"JOHN SMITH", 2024, 12, 30, 0, 5, "Mon", "2025-W01"},
    {"JOHN SMITH", 2025, 1, 5, 23, 59, "Sun", "2025-W01"},
    {"MARY JONES", 2025, 1, 6, 12, 0, "Mon", "2025-W02"},
    {"MARY JONES", 2026, 12, 31, 9, 5, "Thu", "2026-W53"},
    {"JOHN SMITH", 2027, 1, 1, 13, 30, "Fri", "2026-W53"},
    {"ANN LEE", 2027, 1, 4, 8, 15, "Mon", "2027-W01"},
    {"JOHN SMITH", 2027, 1, 4, 8, 45, "Mon", "2027-W01"},
};

// The second line of a record, as the log holds it but without its line end. The month picks from
// kMonths by month - 1, so it must lie between 1 and 12.
std::string AccessedLine(const Entry& e) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[96];
  // Hours 0 and 12 both print as 12: 0:05 becomes 12:05 AM, 12:00 becomes 12:00 PM and 13:30
  // becomes 1:30 PM.
  const int hour = e.hour % 12 == 0 ? 12 : e.hour % 12;
  // The logon program prints the hour as a number, after the blank of its sign.
  std::snprintf(text, sizeof text, "      accessed the computer on %s, %s %d, %d at  %d:%02d %s",
                e.weekday, kMonths[e.month - 1], e.day, e.year, hour, e.minute,
                e.hour < 12 ? "AM" : "PM");
  return text;
}

std::string PlainLog(const std::vector<Entry>& entries) {
  std::string data;
  for (const Entry& e : entries) data += e.name + "\r\n" + AccessedLine(e) + "\r\n";
  return data;
}

// Zero-padded to a fixed width, so that comparing the texts compares the dates, and the first
// seven characters are the month's period, such as 2027-01.
std::string Date(const Entry& e) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", e.year, e.month, e.day);
  return text;
}

// The JSON that the report gives for these counts: objects in period order, then name order.
std::string Json(const std::map<std::pair<std::string, std::string>, int>& counts) {
  // Names go in unescaped, so the entries must hold no quote or backslash.
  std::string json = "[";
  for (const auto& [key, logons] : counts) {
    // A size of 1 means only the opening bracket is there, so the first object gets no comma
    // before it.
    json += std::string(json.size() > 1 ? ",\n " : "\n ") + "{\"name\": \"" + key.second +
            "\", \"period\": \"" + key.first + "\", \"logons\": " + std::to_string(logons) + "}";
  }
  // No counts give "[]" on one line; otherwise the closing bracket stands on a line of its own.
  return json + (counts.empty() ? "]\n" : "\n]\n");
}

class ReportTest : public AdminToolTest {};

TEST_F(ReportTest, CountsPerPersonForEachKindOfPeriod) {
  WriteFile("LOGONS.LOG", PlainLog(kEntries));
  // Checks the helper against a line written out in full, so a slip in its format shows here and
  // not as a puzzling count below.
  ASSERT_EQ(AccessedLine(kEntries[3]),
            "      accessed the computer on Thu, Dec 31, 2026 at  9:05 AM");
  for (const std::string by : {"day", "week", "month"}) {
    SCOPED_TRACE(by);
    std::map<std::pair<std::string, std::string>, int> expected;
    for (const Entry& e : kEntries) {
      const std::string date = Date(e);
      // By week, JOHN SMITH's logons of 2024-12-30 and 2025-01-05 share the key 2025-W01 and count
      // 2; by month they fall in 2024-12 and 2025-01 and count 1 each.
      ++expected[{by == "day" ? date : by == "week" ? e.iso_week : date.substr(0, 7), e.name}];
    }
    const RunResult result = Run({"report", "--by", by, "--format", "json", "LOGONS.LOG"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Json(expected));
  }
}

TEST_F(ReportTest, SourcesTogetherWithDatesAndNames) {
  // The hidden log and a compressed rotated generation of the plain one, counted together.
  std::vector<std::string> hidden_lines;
  // The first four entries go to the hidden log and the other three to the compressed one, so no
  // logon is in both and the counts simply add up.
  for (const Entry& e : std::vector<Entry>(kEntries.begin(), kEntries.begin() + 4)) {
    hidden_lines.insert(hidden_lines.end(), {e.name, AccessedLine(e)});
  }
  WriteFile("LOG.ON", ProtectedFile(hidden_lines));
  WriteFile("old.log", PlainLog({kEntries.begin() + 4, kEntries.end()}));
  ASSERT_EQ(
      std::system(("gzip -c " + Path("old.log").string() + " > " + Path("LOGONS.LOG.1.gz").string())
                      .c_str()),
      0);
  RunResult result = Run({"report", "--by", "month", "--format", "csv", ".", "LOGONS.LOG.1.gz"});
  EXPECT_EQ(result.status, 0) << result.err;
  // old.log still lies in the directory given as ".". JOHN SMITH's 2 for 2027-01 shows it is not
  // read as well, for then it would be 4.
  EXPECT_EQ(result.out,
            "name,period,logons\nJOHN SMITH,2024-12,1\nJOHN SMITH,2025-01,1\nMARY JONES,2025-01,1\n"
            "MARY JONES,2026-12,1\nANN LEE,2027-01,1\nJOHN SMITH,2027-01,2\n");

  // One word is a first or a last name, in any case; a whole name is compared whole.
  result = Run({"report", "--by", "month", "--format", "csv", "--since", "2025-01-06", ".",
                "LOGONS.LOG.1.gz", "smith", "Ann Lee"});
  // The date drops JOHN SMITH's first two logons, and the names leave out MARY JONES. His logons
  // of 2027-01-01 and 2027-01-04 remain, with ANN LEE's one.
  EXPECT_EQ(result.out, "name,period,logons\nANN LEE,2027-01,1\nJOHN SMITH,2027-01,2\n");
  result = Run({"report", "--format", "csv", "--until", "2024-12-31", "LOG.ON", "john"});
  // Without --by the period is the day. JOHN SMITH's next logon, on 2025-01-05, falls after
  // --until.
  EXPECT_EQ(result.out, "name,period,logons\nJOHN SMITH,2024-12-30,1\n");
  // A time back from now, as log takes it: the logons of the last week, by the host's clock.
  result = Run({"report", "--format", "csv", "--since", "-7d", ".", "LOGONS.LOG.1.gz"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::time_t week_ago = std::time(nullptr) - 7 * 24 * 3600;
  std::tm cutoff{};
  ::localtime_r(&week_ago, &cutoff);
  char since[32];
  // The same form as the entries' times below, cut to the minute, so the two can be compared as
  // text.
  std::strftime(since, sizeof since, "%Y-%m-%d %H:%M", &cutoff);
  std::map<std::pair<std::string, std::string>, int> recent;
  for (const Entry& e : kEntries) {
    char at[32];
    std::snprintf(at, sizeof at, "%s %02d:%02d", Date(e).c_str(), e.hour, e.minute);
    // There is a lower bound only: an entry dated later than the present counts too. What is
    // expected thus depends on the day the test runs, and may be the header alone.
    if (std::string(at) >= since) ++recent[{Date(e), e.name}];
  }
  std::string expected = "name,period,logons\n";
  for (const auto& [key, logons] : recent) {
    expected += key.second + "," + key.first + "," + std::to_string(logons) + "\n";
  }
  EXPECT_EQ(result.out, expected);
}

TEST_F(ReportTest, BarsInATerminalScaleToTheLargestWithin80Columns) {
  std::vector<Entry> entries;
  // With a fixed seed the generator gives the same numbers on every run, so the three counts do
  // not change.
  std::mt19937 random(7);
  // The third name is 39 characters long and takes nearly half of the 80 columns, which leaves the
  // bars little room.
  const std::vector<std::string> names{"JOHN SMITH", "MARY JONES",
                                       "MAXIMILIANUSABCD WOLFESCHLEGELSTEINHAUS"};
  std::map<std::string, int> expected;
  for (int i = 0; i < 60; ++i) {
    const std::string& name = names[random() % 3];
    // All on one day, so the report has a single row for each name.
    entries.push_back({name, 2026, 12, 22, 9, 5, "Tue", ""});
    ++expected[name];
  }
  WriteFile("LOGONS.LOG", PlainLog(entries));
  // A terminal for the tool's output, 200 columns wide.
  const std::string command = "cd " + Path("").string() +
                              " && script -qec 'stty cols 200 rows 50; " + QUILLBEX_ADMIN_BINARY +
                              " report LOGONS.LOG' /dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The -e option makes script return the status of the command it ran, so a report that fails in
  // the terminal fails here.
  ASSERT_EQ(::pclose(pipe), 0) << out;

  // Period, name, count and bar. The name is matched lazily so that its padding stays out of it,
  // and a line without a bar, such as a heading, does not match.
  const std::regex row(R"((\S+)  (.+?) +(\d+)  (#+)\r?)");
  std::map<std::string, std::size_t> bars;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 81u) << line;  // 80 and the terminal's CR
    std::smatch match;
    // Lines that are no rows are skipped only after their width has been checked.
    if (!std::regex_match(line, match, row)) continue;
    EXPECT_EQ(std::stoi(match[3]), expected[match[2]]) << line;
    bars[match[2]] = match[4].length();
  }
  ASSERT_EQ(bars.size(), 3u) << out;
  int largest = 0;
  for (const auto& [name, count] : expected) largest = std::max(largest, count);
  // Compares columns per logon, not lengths. Both maps hold the same three names, so begin() is
  // JOHN SMITH in each and serves as the yardstick; the tolerance of 0.1 leaves room for bars
  // rounded to whole characters.
  for (const auto& [name, count] : expected) {
    // In proportion to the largest count, which fills the room left in 80 columns.
    EXPECT_NEAR(static_cast<double>(bars[name]) / static_cast<double>(count),
                static_cast<double>(bars.begin()->second) / expected.begin()->second, 0.1)
        << name;
  }
  EXPECT_THAT(out, HasSubstr("Total"));

  // Not a terminal: the plain table, without bars.
  const RunResult plain = Run({"report", "LOGONS.LOG"});
  EXPECT_EQ(plain.out.find('#'), std::string::npos) << plain.out;
  EXPECT_THAT(plain.out, HasSubstr("2026-12-22  JOHN SMITH"));
  // The output ends with the sum of all 60 entries.
  EXPECT_THAT(plain.out, ::testing::EndsWith(" 60\n"));
}

TEST_F(ReportTest, MistakesAndRecordsThatAreNotWhole) {
  // With this file the test's directory passes as a data directory though it holds no log, so "."
  // gives a bare header and status 0, while the empty "root" is refused.
  WriteFile("ACC.ESS", "");
  std::filesystem::create_directory(Path("root"));
  // One whole record, then a name whose access line is missing. The first is still counted, the
  // second is reported, and the status is 1.
  WriteFile("cut.log", PlainLog({kEntries[0]}) + "MARY JONES\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"report", "root"}, 2, "", "root: no data directory"},
      {{"report", "missing"}, 2, "", "missing: cannot open: No such file or directory"},
      {{"report", "--since", "2026-02-30", "."}, 2, "", "--since 2026-02-30 is not a time"},
      {{"report", "--by", "year", "."}, 2, "", "--by"},
      {{"report", "--format", "csv", "."}, 0, "name,period,logons\n", ""},
      {{"report", "--format", "csv", "cut.log"},
       1,
       "name,period,logons\nJOHN SMITH,2024-12-30,1\n",
       "1 record that is not whole was left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    // Standard output must match to the byte; of the error stream only a part is looked for.
    EXPECT_EQ(result.out, c.out);
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
}

}  // namespace
}  // namespace quillbex::admin::testing
