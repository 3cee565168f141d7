#include "admin/log_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "admin/log_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {
namespace {

namespace fs = std::filesystem;

class LogReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("quillbex-log-reader-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove(path_); }

  LogFile Open(const std::string& data, LogForm form) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
    return OpenLogFile(path_, form);
  }

  fs::path path_;
};

// A record as a comparable text: each line's text (or its fault), line end, and byte range.
std::string Describe(const LogRecord& record) {
  const auto line = [](const std::optional<RecordLine>& l) -> std::string {
    if (!l) return "-";
    std::string text = l->too_long ? "<long>" : l->text ? "[" + *l->text + "]" : "<corrupt>";
    return text + (l->ended ? "" : "<open>");
  };
  return line(record.name) + " / " + line(record.accessed) + " @" + std::to_string(record.begin) +
         "-" + std::to_string(record.end);
}

std::vector<std::string> Forward(const LogFile& log) {
  std::vector<std::string> records;
  RecordsOldestFirst reader(log);
  LogRecord record;
  while (reader.Next(record)) records.push_back(Describe(record));
  return records;
}

std::vector<std::string> Backward(const LogFile& log) {
  std::vector<std::string> records;
  RecordsNewestFirst reader(log);
  LogRecord record;
  while (reader.Next(record)) records.push_back(Describe(record));
  std::reverse(records.begin(), records.end());
  return records;
}

TEST_F(LogReaderTest, GroupsLinesIntoRecords) {
  const std::string accessed = "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM";
  // A whole record, a name line whose accessed line never came, an accessed line alone, and
  // a name line holding a digit after a name (a cut accessed line), last without its end.
  const std::string data = "JOHN SMITH\r\n" + accessed + "\r\nMARY JONES\r\nANN LEE\r\n" +
                           accessed + "\r\n" + accessed + "\r\nBOB STONE\r\n9:05 AM";
  const LogFile log = Open(data, LogForm::kPlain);
  const auto at = [](std::size_t begin, std::size_t end) {
    return " @" + std::to_string(begin) + "-" + std::to_string(end);
  };
  const std::size_t a = accessed.size() + 2;
  const std::vector<std::string> expected{
      "[JOHN SMITH] / [" + accessed + "]" + at(0, 12 + a),
      "[MARY JONES] / -" + at(12 + a, 24 + a),
      "[ANN LEE] / [" + accessed + "]" + at(24 + a, 33 + 2 * a),
      "- / [" + accessed + "]" + at(33 + 2 * a, 33 + 3 * a),
      "[BOB STONE] / [9:05 AM]<open>" + at(33 + 3 * a, 33 + 3 * a + 18),
  };
  EXPECT_EQ(Forward(log), expected);
  EXPECT_EQ(Backward(log), expected);
}

// Both directions split the same bytes into the same records, whatever the bytes: lines of
// every kind, line ends of every kind, lines across the reader's chunks and too long ones.
TEST_F(LogReaderTest, BothDirectionsAgreeOnAnyBytes) {
  std::mt19937 random(17);
  const std::vector<std::string> pieces{"A",  "JO", "A1",   " x",   "9",    "\r\n",
                                        "\r", "\n", "\r\n", "\r\n", "\x1A", ""};
  for (int round = 0; round < 400; ++round) {
    std::string data;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      data += pieces[random() % pieces.size()];
      // Now and then a long line: across a chunk, or too long to keep.
      if (random() % 40 == 0) data += std::string(random() % 2 ? 70000 : 32767, 'B');
    }
    for (const LogForm form : {LogForm::kPlain, LogForm::kProtected}) {
      const LogFile log = Open(data, form);
      const std::vector<std::string> forward = Forward(log);
      ASSERT_EQ(Backward(log), forward) << "round " << round << " form " << int(form);
    }
  }
}

TEST_F(LogReaderTest, LinesLongerThanAnyLogHoldsAreNamedAndPassedOver) {
  const std::string accessed = "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM";
  const std::string data = "JOHN SMITH\r\n" + std::string(32768, 'x') + "\r\nANN LEE\r\n" +
                           accessed + "\r\n" + std::string(200000, 'y');
  const LogFile log = Open(data, LogForm::kPlain);
  const std::vector<std::string> records = Forward(log);
  ASSERT_EQ(records.size(), 3u);
  const std::size_t second = 12 + 32768 + 2;
  const std::size_t third = second + 9 + accessed.size() + 2;
  EXPECT_EQ(records[0], "[JOHN SMITH] / <long> @0-" + std::to_string(second));
  EXPECT_EQ(records[1], "[ANN LEE] / [" + accessed + "] @" + std::to_string(second) + "-" +
                            std::to_string(third));
  EXPECT_EQ(records[2],
            "- / <long><open> @" + std::to_string(third) + "-" + std::to_string(third + 200000));
  EXPECT_EQ(Backward(log), records);
}

TEST_F(LogReaderTest, TheDataEndsWhereTheRecorderAppends) {
  // LOGONS.LOG: at a 0x1A in its last 128 bytes; LOG.ON: before a 0x1A that is its last byte.
  EXPECT_EQ(Forward(Open("ANN LEE\r\n\x1A junk", LogForm::kPlain)),
            std::vector<std::string>{"[ANN LEE] / - @0-9"});
  const std::string far = "ANN\x1A" + std::string(200, 'x') + "\r\n";
  EXPECT_EQ(Forward(Open(far, LogForm::kPlain)).size(), 1u);
  const std::string hidden = protect::ProtectLine("ANN LEE") + "\r\n\x1A";
  EXPECT_EQ(Forward(Open(hidden, LogForm::kProtected)),
            std::vector<std::string>{"[ANN LEE] / - @0-" + std::to_string(hidden.size() - 1)});
}

TEST_F(LogReaderTest, RecognisesTheFormOfTheBytes) {
  const std::vector<std::string> lines{
      "JOHN SMITH", "      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM"};
  std::string plain;
  std::string hidden;
  for (const std::string& line : lines) {
    plain += line + "\r\n";
    hidden += protect::ProtectLine(line) + "\r\n";
  }
  EXPECT_EQ(RecogniseLogForm(plain), LogForm::kPlain);
  EXPECT_EQ(RecogniseLogForm(hidden), LogForm::kProtected);
  EXPECT_EQ(RecogniseLogForm(plain.substr(0, plain.size() - 2)), LogForm::kPlain);
  EXPECT_EQ(RecogniseLogForm("hello\r\nworld\r\n"), std::nullopt);
}

}  // namespace
}  // namespace quillbex::admin
