// log --follow beside real logons: each record shown as it is appended, also across a rotation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

constexpr const char* kClock = "--clock '2026-12-22 09:05:33'";

// A quillbex-admin run in the background, stopped when this goes.
class Background {
 public:
  Background(const std::string& arguments, const std::string& out) {
    const CommandResult started = RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " " + arguments + " >" +
                                           Quote(out) + " 2>&1 </dev/null & echo $!");
    pid_ = std::stoi(started.out);
  }
  ~Background() { ::kill(pid_, SIGTERM); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  pid_t pid_ = -1;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

class LogFollow : public ::testing::Test {
 protected:
  LogFollow() { box_.drive().WriteFile("LOGDATA/.keep", ""); }

  void LogOn(const std::string& first, const std::string& last) {
    const std::string keys = box_.WriteHomeFile("keys.txt", first + "<Enter>" + last + "<Enter>");
    ASSERT_EQ(RunShell(box_.Command(std::string(kClock) + " --keys " + Quote(keys) +
                                    " /q >/dev/null 2>&1"))
                  .exit_status,
              0);
  }

  // The follower's output once it has `count` lines (or what it has when it has waited long
  // past any logon's time for them).
  std::vector<std::string> OutputOnce(const std::string& name, std::size_t count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> lines;
    while ((lines = Lines(box_.home().ReadFile(name))).size() < count &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
  }

  std::string Data() const { return (box_.drive().path() / "LOGDATA").string(); }
  std::string Out(const std::string& name) const { return (box_.home().path() / name).string(); }

  Sandbox box_;
};

TEST_F(LogFollow, ShowsEachRecordAsLogonsAppendItAndGoesOnAcrossARotation) {
  LogOn("Ann", "Lee");
  LogOn("Bob", "Brown");
  box_.WriteHomeFile("text.out", "");
  box_.WriteHomeFile("json.out", "");
  const Background text("log --follow " + Quote(Data()), Out("text.out"));
  const Background json(
      "log -f -n 1 --plain --format json " + Quote(Data()) + " 'mary jones' 'Bob Brown'",
      Out("json.out"));
  // The records there at the start, oldest first; the newest one only with -n 1.
  ASSERT_EQ(OutputOnce("text.out", 2).size(), 2u);
  ASSERT_EQ(OutputOnce("json.out", 1).size(), 1u);

  LogOn("Mary", "Jones");
  EXPECT_EQ(OutputOnce("text.out", 3).size(), 3u);
  const CommandResult rotated =
      RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " rotate --compress " + Quote(Data()));
  ASSERT_EQ(rotated.exit_status, 0) << rotated.err;
  LogOn("John", "Smith");
  LogOn("Mary", "Jones");

  const std::string stamp = "  Tue 2026-12-22 09:05";
  EXPECT_THAT(OutputOnce("text.out", 5),
              ::testing::ElementsAre("ANN LEE" + stamp, "BOB BROWN" + stamp, "MARY JONES" + stamp,
                                     "JOHN SMITH" + stamp, "MARY JONES" + stamp));
  const auto object = [](const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "weekday": "Tue", "date": "2026-12-22", "time": "09:05", )"
           R"("timestamp": "2026-12-22T09:05:00", "cut": null})";
  };
  // Only the names asked for, from either side of the rotation.
  EXPECT_THAT(
      OutputOnce("json.out", 3),
      ::testing::ElementsAre(object("BOB BROWN"), object("MARY JONES"), object("MARY JONES")));
}

TEST_F(LogFollow, WaitsForALogThatIsNotThereYet) {
  // A data directory with its access list, before the first logon.
  box_.drive().WriteFile("LOGDATA/ACC.ESS", protect::ProtectLine("Ann Lee") + "\r\n");
  box_.WriteHomeFile("text.out", "");
  const Background text("log -f " + Quote(Data()), Out("text.out"));
  // The follower is watching once it has shown the (empty) start; give it that moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  LogOn("Ann", "Lee");
  EXPECT_THAT(OutputOnce("text.out", 1), ::testing::ElementsAre("ANN LEE  Tue 2026-12-22 09:05"));
}

}  // namespace
}  // namespace quillbex::e2e
