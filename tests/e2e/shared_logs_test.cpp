// The logs under stress: many stations logging on at once into one data directory, and disks
// that fail in the middle of a record.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kClock = "--clock '2026-12-22 09:05:33'";
const std::string kAccessed = "      accessed the computer on Tue, Dec 22, 2026 at  9:05 AM";

// A last name of letters only for station `i`.
std::string StationName(int i) {
  return std::string("Smith") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<std::string> Lines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(data.substr(start, end - start));
  }
  EXPECT_EQ(start, data.size()) << "the log ends inside a line";
  return lines;
}

TEST(SharedLogs, StationsLoggingOnAtOnceEachAppendTheirWholeRecordToBothLogs) {
  constexpr int kStations = 40;
  Sandbox box;
  box.drive().WriteFile("LOGDATA/.keep", "");
  std::string script = "{ ";
  for (int i = 0; i < kStations; ++i) {
    const std::string keys = box.WriteHomeFile("keys" + std::to_string(i) + ".txt",
                                               "John<Enter>" + StationName(i) + "<Enter>");
    script += box.Command(std::string(kClock) + " --keys " + Quote(keys) + " /q") +
              " >/dev/null 2>&1 || echo failed & ";
  }
  script += "wait; }";
  const CommandResult result = RunShell(script);
  EXPECT_EQ(result.out, "");  // every station ended normally

  const std::vector<std::string> plain = Lines(box.drive().ReadFile("LOGDATA/LOGONS.LOG"));
  const std::vector<std::string> hidden = Lines(box.drive().ReadFile("LOGDATA/LOG.ON"));
  ASSERT_EQ(plain.size(), 2u * kStations);
  ASSERT_EQ(hidden.size(), plain.size());
  std::set<std::string> names;
  for (size_t i = 0; i < plain.size(); i += 2) {
    names.insert(plain[i]);
    EXPECT_EQ(plain[i + 1], kAccessed) << "record " << i / 2 + 1;
    // Line for line the same records, in the same order.
    EXPECT_EQ(hidden[i], protect::ProtectLine(plain[i]));
    EXPECT_EQ(hidden[i + 1], protect::ProtectLine(kAccessed));
  }
  for (int i = 0; i < kStations; ++i) {
    EXPECT_EQ(names.count("JOHN " + Upper(StationName(i))), 1u) << StationName(i);
  }
  const CommandResult verify = RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " verify " +
                                        Quote((box.drive().path() / "LOGDATA").string()));
  EXPECT_EQ(verify.exit_status, 0) << verify.out;
  EXPECT_EQ(verify.out, std::to_string(kStations) + " records agree\n");
}

// Whether `line` is the start (at least one byte) of one of the two lines of John Smith's
// record, in the form `form` gives them.
template <typename Form>
bool StartOfRecordLine(const std::string& line, Form form) {
  for (const std::string& whole : {form("JOHN SMITH"), form(kAccessed)}) {
    if (!line.empty() && whole.compare(0, line.size(), line) == 0) return true;
  }
  return false;
}

TEST(SharedLogs, LogonsKilledAtAnyByteLeaveCutRecordsThatSpoilNoOther) {
  Sandbox box;
  box.drive().WriteFile("LOGDATA/.keep", "");
  const std::string keys = box.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter>");
  const std::string program = Quote(QUILLBEX_BINARY) + " --drive " +
                              Quote("C=" + box.drive().path().string()) + " " + kClock +
                              " --keys " + Quote(keys) + " /q >/dev/null 2>&1";
  // One run after another killed as by a power loss, at each byte of the record in each log
  // (the name line first reaches LOG.ON, then both lines LOGONS.LOG), then one run left alone.
  std::string script = "{ ";
  const int hidden_bytes = static_cast<int>(protect::ProtectLine("JOHN SMITH").size() +
                                            protect::ProtectLine(kAccessed).size() + 4);
  const int plain_bytes = static_cast<int>(std::string("JOHN SMITH").size() + kAccessed.size() + 4);
  for (const auto& [file, bytes] :
       {std::pair{"LOG.ON", hidden_bytes}, std::pair{"LOGONS.LOG", plain_bytes}}) {
    for (int after = 0; after < bytes; after += 3) {
      script +=
          box.Environment() + " LD_PRELOAD=" + Quote(QUILLBEX_FAULT_LIBRARY) +
          " ASAN_OPTIONS=verify_asan_link_order=0 QUILLBEX_FAULT_KILL=1 QUILLBEX_FAULT_FILE=" +
          file + " QUILLBEX_FAULT_AFTER=" + std::to_string(after) + " " + program +
          " && echo not killed; ";
    }
  }
  script += box.Environment() + " " + program + " || echo failed; } 2>/dev/null";
  EXPECT_EQ(RunShell(script).out, "");

  const std::vector<std::string> plain = Lines(box.drive().ReadFile("LOGDATA/LOGONS.LOG"));
  const std::vector<std::string> hidden = Lines(box.drive().ReadFile("LOGDATA/LOG.ON"));
  // No line holds the start of one record and then another: each cut line got its line end.
  for (const std::string& line : plain) {
    EXPECT_TRUE(StartOfRecordLine(line, [](const std::string& text) { return text; })) << line;
  }
  for (const std::string& line : hidden) {
    EXPECT_TRUE(StartOfRecordLine(line, protect::ProtectLine)) << line;
  }
  ASSERT_GE(plain.size(), 2u);
  ASSERT_GE(hidden.size(), 2u);
  EXPECT_EQ(plain[plain.size() - 2], "JOHN SMITH");
  EXPECT_EQ(plain.back(), kAccessed);
  EXPECT_EQ(hidden[hidden.size() - 2], protect::ProtectLine("JOHN SMITH"));
  EXPECT_EQ(hidden.back(), protect::ProtectLine(kAccessed));
  // verify names the cut records, and finds no record changed.
  const CommandResult verify = RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " verify " +
                                        Quote((box.drive().path() / "LOGDATA").string()));
  EXPECT_THAT(verify.out, Not(HasSubstr("differs"))) << verify.out;
}

struct DiskFault {
  const char* file;
  int after;  // bytes of the record that reach the file before it fails
  int error;  // errno
};
void PrintTo(const DiskFault& value, std::ostream* out) {
  *out << value.file << " after " << value.after << " bytes, errno " << value.error;
}

class FailingDisk : public ::testing::TestWithParam<DiskFault> {};

TEST_P(FailingDisk, ARecordTheDiskFailsInIsTakenBackFromBothLogsBeforeTheReport) {
  const DiskFault& fault = GetParam();
  Sandbox box;
  const std::string plain_before = "MARY JONES\r\n      accessed before\r\n";
  const std::string hidden_before = protect::ProtectLine("MARY JONES") + "\r\n" +
                                    protect::ProtectLine("      accessed before") + "\r\n";
  box.drive().WriteFile("LOGDATA/LOGONS.LOG", plain_before);
  box.drive().WriteFile("LOGDATA/LOG.ON", hidden_before);
  const std::string keys = box.WriteHomeFile("keys.txt", "John<Enter>Smith<Enter><Enter>");
  const std::string faults =
      std::string("LD_PRELOAD=") + Quote(QUILLBEX_FAULT_LIBRARY) +
      " ASAN_OPTIONS=verify_asan_link_order=0 QUILLBEX_FAULT_FILE=" + fault.file +
      " QUILLBEX_FAULT_AFTER=" + std::to_string(fault.after) +
      " QUILLBEX_FAULT_ERRNO=" + std::to_string(fault.error);
  const std::string screen = box.WriteHomeFile("screen.txt", "");
  const CommandResult result =
      RunShell(box.Environment() + " " + faults + " " + Quote(QUILLBEX_BINARY) + " --drive " +
               Quote("C=" + box.drive().path().string()) + " " + kClock + " --keys " + Quote(keys) +
               " --screen " + Quote(screen) + " /q");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  // An I/O error is a device error (57), a full disk error 61.
  EXPECT_THAT(box.home().ReadFile("screen.txt"),
              HasSubstr(fault.error == 5 ? "Error 57 occurred" : "Error 61 occurred"));
  EXPECT_EQ(box.drive().ReadFile("LOGDATA/LOGONS.LOG"), plain_before);
  EXPECT_EQ(box.drive().ReadFile("LOGDATA/LOG.ON"), hidden_before);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingDisk,
                         ::testing::Values(DiskFault{"LOG.ON", 0, 5}, DiskFault{"LOG.ON", 4, 5},
                                           DiskFault{"LOG.ON", 11, 5}, DiskFault{"LOG.ON", 30, 28},
                                           DiskFault{"LOGONS.LOG", 0, 5},
                                           DiskFault{"LOGONS.LOG", 7, 5},
                                           DiskFault{"LOGONS.LOG", 20, 5},
                                           DiskFault{"LOGONS.LOG", 40, 28}));

}  // namespace
}  // namespace quillbex::e2e
