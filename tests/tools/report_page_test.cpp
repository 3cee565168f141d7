// The report's HTML page as a browser shows it: headless chromium (scripts/setup.sh installs
// it) renders the page, and the figures in its DOM are checked against a count of our own.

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
using ::testing::Not;

struct Shown {
  int status = -1;
  std::string dom;
  std::string log;  // chromium's own log, console messages included
};

class ReportPageTest : public AdminToolTest {
 protected:
  void SetUp() override {
    AdminToolTest::SetUp();
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    }
  }

  // The page's DOM once chromium has loaded it, with a profile of its own for this run.
  Shown Render(const std::string& page) {
    // Its home, caches and profile in the test's own directory, so it leaves nothing behind.
    const std::string home = Path("home").string();
    const std::string command =
        "HOME=" + home + " XDG_CONFIG_HOME=" + home + " XDG_CACHE_HOME=" + home +
        " timeout 90 chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--user-data-dir=" +
        Path("profile").string() + " --enable-logging=stderr --v=0 --dump-dom file://" +
        Path(page).string() + " >" + Path("dom.txt").string() + " 2>" + Path("log.txt").string();
    Shown shown;
    shown.status = std::system(command.c_str());
    shown.dom = ReadFile("dom.txt");
    shown.log = ReadFile("log.txt");
    return shown;
  }
};

std::string Accessed(const std::tm& t) {
  char text[96];
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  std::strftime(text, sizeof text, "      accessed the computer on %a, %b ", &t);
  return std::string(text) + std::to_string(t.tm_mday) + ", " + std::to_string(t.tm_year + 1900) +
         " at  " + std::to_string(hour) + ":" + (t.tm_min < 10 ? "0" : "") +
         std::to_string(t.tm_min) + (t.tm_hour < 12 ? " AM" : " PM");
}

TEST_F(ReportPageTest, TheBrowserShowsTheChartsAndTableWithTheCountsOfTheLog) {
  const std::vector<std::string> names{"JOHN SMITH", "MARY JONES", "ANN LEE", "BOB <B>ROWN"};
  std::mt19937 random(17);
  std::map<std::string, int> per_day;
  std::map<std::pair<std::string, int>, int> per_hour;  // (weekday, hour)
  std::string log;
  constexpr int kLogons = 150;
  // December 2026, days 3 to 27: days without logons at the ends are still in the chart, as
  // --since and --until set it.
  std::time_t at = 1796256000;  // 2026-12-03 00:00 UTC
  for (int i = 0; i < kLogons; ++i) {
    at += static_cast<std::time_t>(random() % 14000);
    std::tm t{};
    ::gmtime_r(&at, &t);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &t);
    ++per_day[day];
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    ++per_hour[{kWeekdays[t.tm_wday], t.tm_hour}];
    log += names[random() % names.size()] + "\r\n" + Accessed(t) + "\r\n";
  }
  ASSERT_LE(per_day.rbegin()->first, "2026-12-30");
  WriteFile("LOGONS.LOG", log);
  const RunResult result = Run({"report", "--html", "page.html", "--since", "2026-12-01", "--until",
                                "2026-12-31", "--by", "week", "LOGONS.LOG"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string page = ReadFile("page.html");
  // Self-contained: nothing fetched, no script.
  for (const std::string loads : {"<script", "http:", "https:", "src=", "url("}) {
    EXPECT_EQ(page.find(loads), std::string::npos) << loads;
  }

  const Shown shown = Render("page.html");
  ASSERT_EQ(shown.status, 0) << shown.log;
  ASSERT_THAT(shown.dom, HasSubstr("</html>"));
  EXPECT_THAT(shown.log, Not(HasSubstr("CONSOLE"))) << shown.log;

  // The chart: a bar for every day of December, with the day's logons.
  const std::regex bar(R"re(<rect class="day" data-day="([0-9-]+)" data-logons="(\d+)")re");
  std::map<std::string, int> chart;
  for (std::sregex_iterator it(shown.dom.begin(), shown.dom.end(), bar), end; it != end; ++it) {
    chart[(*it)[1]] = std::stoi((*it)[2]);
  }
  EXPECT_EQ(chart.size(), 31u);
  int chart_total = 0;
  for (const auto& [day, logons] : chart) {
    chart_total += logons;
    EXPECT_EQ(logons, per_day.count(day) ? per_day[day] : 0) << day;
  }
  EXPECT_EQ(chart_total, kLogons);

  const std::regex cell(
      R"re(<rect class="cell" data-weekday="(\w+)" data-hour="(\d+)" data-logons="(\d+)")re");
  int cells = 0;
  for (std::sregex_iterator it(shown.dom.begin(), shown.dom.end(), cell), end; it != end; ++it) {
    ++cells;
    const auto key = std::pair{std::string((*it)[1]), std::stoi((*it)[2])};
    EXPECT_EQ(std::stoi((*it)[3]), per_hour.count(key) ? per_hour[key] : 0)
        << key.first << " " << key.second;
  }
  EXPECT_EQ(cells, 7 * 24);

  // The table beneath: its rows and its total agree with the chart.
  const std::regex row(R"re(<td class="logons">(\d+)</td>)re");
  int table_total = 0;
  for (std::sregex_iterator it(shown.dom.begin(), shown.dom.end(), row), end; it != end; ++it) {
    table_total += std::stoi((*it)[1]);
  }
  EXPECT_EQ(table_total, kLogons);
  EXPECT_THAT(shown.dom, HasSubstr("<td class=\"total\">" + std::to_string(kLogons) + "</td>"));
  // A name is text on the page, not markup.
  EXPECT_THAT(shown.dom, HasSubstr("BOB &lt;B&gt;ROWN"));
  EXPECT_THAT(shown.dom, HasSubstr("2026-W49"));

  // The console check sees what a page does wrong.
  WriteFile("faulty.html",
            "<!DOCTYPE html><html><body><script>console.error('seen')</script>"
            "</body></html>");
  EXPECT_THAT(Render("faulty.html").log, HasSubstr("CONSOLE"));
}

}  // namespace
}  // namespace quillbex::admin::testing
