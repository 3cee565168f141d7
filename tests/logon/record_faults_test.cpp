// A record that cannot be written whole leaves both logs as they were; one cut short by a
// crash never spoils the next.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "logon_fixture.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kPlainLog = "LOGDATA/LOGONS.LOG";
constexpr const char* kHiddenLog = "LOGDATA/LOG.ON";
const std::string kAccessed = "      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM";

std::string PlainRecords(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "MARY JONES\r\n      accessed before\r\n";
  return bytes;
}

std::string HiddenRecords(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += ProtectedFile({"MARY JONES", "      accessed before"});
  return bytes;
}

// A file size limit stands in for a full disk: the host takes no byte beyond it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

struct FullDiskCase {
  const char* name;
  std::optional<std::string> plain_before;  // std::nullopt: no such file yet
  std::optional<std::string> hidden_before;
  std::string plain_after;  // after the record, when it is written
  std::string hidden_after;
};
void PrintTo(const FullDiskCase& value, std::ostream* out) { *out << value.name; }

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// Every limit from the larger log's size (a disk holds what it holds) to past its record: the
// disk fills at each byte of the record's lines in the larger log, and across the cases in each
// line of either log.
TEST_P(FullDiskTest, ARecordIsWrittenWholeOrLeavesBothLogsAsTheyWere) {
  const FullDiskCase& c = GetParam();
  const size_t largest =
      std::max(c.plain_before.value_or("").size(), c.hidden_before.value_or("").size());
  int written = 0;
  int refused = 0;
  for (size_t limit = largest; limit < largest + 90; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    TestMachine machine(Options("john<Enter>smith<Enter><Enter>"));
    PrepareDrive(machine);
    if (c.plain_before) machine.drive_c().WriteFile(kPlainLog, *c.plain_before);
    if (c.hidden_before) {
      machine.drive_c().WriteFile(kHiddenLog, *c.hidden_before);
      SetAttributes(machine, kHiddenLog, 7);
    }
    std::optional<int> status;
    {
      FileSizeLimit full(limit);
      status = RunLogon(machine).status;
    }
    ASSERT_TRUE(status == 0 || status == 1);
    if (status == 0) {
      ++written;
      EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog), c.plain_after);
      EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog), c.hidden_after);
    } else {
      ++refused;
      EXPECT_NE(machine.Screen().find("Error 61 occurred"), std::string::npos);
      EXPECT_EQ(machine.drive_c().Exists(kPlainLog), c.plain_before.has_value());
      EXPECT_EQ(machine.drive_c().Exists(kHiddenLog), c.hidden_before.has_value());
      if (c.plain_before) {
        EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog), *c.plain_before);
      }
      if (c.hidden_before) {
        EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog), *c.hidden_before);
      }
    }
    if (machine.drive_c().Exists(kHiddenLog)) {
      EXPECT_EQ(Attributes(machine, kHiddenLog), 7);
    }
  }
  EXPECT_GT(written, 0);
  EXPECT_GT(refused, 0);
}

const std::string kNewPlain = "JOHN SMITH\r\n" + kAccessed + "\r\n";
const std::string kNewHidden = ProtectedFile({"JOHN SMITH", kAccessed});

INSTANTIATE_TEST_SUITE_P(
    Logs, FullDiskTest,
    ::testing::Values(
        // The plain log's end mark is cut off when it is opened, and put back.
        FullDiskCase{"PlainLogLongerWithEndMark", PlainRecords(3) + "\x1A", HiddenRecords(1),
                     PlainRecords(3) + kNewPlain, HiddenRecords(1) + kNewHidden},
        // The line ends given to cut lines are taken back with the record.
        FullDiskCase{"HiddenLogLongerBothCut", PlainRecords(1) + "JOHN SM",
                     HiddenRecords(3) + Protected("JOHN SMITH").substr(0, 4),
                     PlainRecords(1) + "JOHN SM\r\n" + kNewPlain,
                     HiddenRecords(3) + Protected("JOHN SMITH").substr(0, 4) + "\r\n" + kNewHidden},
        // Logs the record made are deleted again.
        FullDiskCase{"NoLogsYet", std::nullopt, std::nullopt, kNewPlain, kNewHidden}),
    [](const ::testing::TestParamInfo<FullDiskCase>& param_info) { return param_info.param.name; });

struct CutCase {
  const char* name;
  std::string plain_before;
  std::string hidden_before;
  std::string plain_after;
  std::string hidden_after;
};
void PrintTo(const CutCase& value, std::ostream* out) { *out << value.name; }

class CutRecordTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutRecordTest, ALogWhoseLastLineWasCutGetsItsLineEndBeforeTheNextRecord) {
  const CutCase& c = GetParam();
  TestMachine machine(Options("john<Enter>smith<Enter>"));
  PrepareDrive(machine);
  machine.drive_c().WriteFile(kPlainLog, c.plain_before);
  machine.drive_c().WriteFile(kHiddenLog, c.hidden_before);
  SetAttributes(machine, kHiddenLog, 7);
  ASSERT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(machine.drive_c().ReadFile(kPlainLog), c.plain_after + kNewPlain);
  EXPECT_EQ(machine.drive_c().ReadFile(kHiddenLog), c.hidden_after + kNewHidden);
}

const std::string kMaryName = Protected("MARY JONES");

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutRecordTest,
    ::testing::Values(CutCase{"InTheNameLine", "MARY JO", kMaryName.substr(0, 4), "MARY JO\r\n",
                              kMaryName.substr(0, 4) + "\r\n"},
                      CutCase{"BeforeTheAccessedLine", "MARY JONES\r\n", kMaryName + "\r\n",
                              "MARY JONES\r\n", kMaryName + "\r\n"},
                      CutCase{"BetweenCarriageReturnAndLineFeed", "MARY JONES\r", kMaryName + "\r",
                              "MARY JONES\r\n", kMaryName + "\r\n"}),
    [](const ::testing::TestParamInfo<CutCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace quillbex::logon::testing
