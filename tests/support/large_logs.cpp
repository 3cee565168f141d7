/*
 * Generates a pair of logs with the same lines in the same order, LOGONS.LOG readable and LOG.ON
 * protected line by line. LargeLogNames supplies the people, and WriteLargeLogs goes through them
 * in turn, computing the times from the record number alone, so equal arguments give equal files.
 */
#include "support/large_logs.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "protect/protected_line.h"

namespace quillbex::testing {

namespace {

constexpr std::array<std::string_view, 16> kFirst{
    "JOHN", "MARY",   "ANN",   "PETER", "SUSAN", "TOM",   "LINDA", "PAUL",
    "EMMA", "GEORGE", "ALICE", "HENRY", "JANE",  "OSCAR", "RUTH",  "WALTER"};
constexpr std::array<std::string_view, 16> kLast{
    "SMITH", "JONES", "LEE",   "BROWN", "WHITE", "GREEN", "STONE",  "HILL",
    "KING",  "WOOD",  "BAKER", "CLARK", "YOUNG", "HALL",  "WRIGHT", "SCOTT"};

}  // namespace

std::vector<std::string> LargeLogNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string first(kFirst[i % kFirst.size()]);
    // The last name moves on after 16 first names: 0 is JOHN SMITH, 16 is JOHN JONES, 17 is MARY
    // JONES.
    std::string last(kLast[(i / kFirst.size()) % kLast.size()]);
    // Beyond 256 names a letter suffix keeps them apart.
    for (std::size_t rest = i / 256; rest > 0; rest /= 26) {
      // Base 26 digits, lowest first: name 256 is JOHN SMITHB, and 6656 is JOHN SMITHAB.
      last += static_cast<char>('A' + rest % 26);
    }
    names.push_back(first + " " + last);
  }
  return names;
}

// `names` must be at least 1 when there are records, since the record number is taken modulo the
// number of people.
void WriteLargeLogs(const std::filesystem::path& directory, std::size_t records,
                    std::size_t names) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::vector<std::string> people = LargeLogNames(names);
  std::ofstream plain(directory / "LOGONS.LOG", std::ios::binary);
  std::ofstream hidden(directory / "LOG.ON", std::ios::binary);
  if (!plain || !hidden) throw std::runtime_error("cannot write the logs in " + directory.string());
  const auto start = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1};
  std::string line;
  for (std::size_t i = 0; i < records; ++i) {
    // Record 206 falls at minute 1442, which is day 1 and minute 2: Tue, Jan 2, 2024 at 12:02 AM.
    const std::size_t minutes = i * 7;
    const auto day = start + std::chrono::days{minutes / 1440};
    const std::chrono::year_month_day date{day};
    // Counts from Sunday as 0, the order of kDays.
    const unsigned weekday = std::chrono::weekday{day}.c_encoding();
    const int hour = static_cast<int>(minutes % 1440 / 60);
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    char accessed[96];
    std::snprintf(accessed, sizeof accessed,
                  "      accessed the computer on %s, %s %u, %d at  %d:%02d %s", kDays[weekday],
                  kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()), shown,
                  static_cast<int>(minutes % 60), hour < 12 ? "AM" : "PM");
    const std::string& name = people[i % people.size()];
    for (const std::string_view text : {std::string_view(name), std::string_view(accessed)}) {
      plain << text << "\r\n";
      protect::ProtectLineInto(text, line);
      hidden << line << "\r\n";
    }
  }
  // Flushing brings out write errors, such as a full disk, that the destructors would swallow.
  if (!plain.flush() || !hidden.flush()) {
    throw std::runtime_error("cannot write the logs in " + directory.string());
  }
}

}  // namespace quillbex::testing
