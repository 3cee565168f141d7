// Every command reads a log of any length in bounded memory: its peak on a large log stays
// under a bound that a command keeping the log (some 650 bytes a record) would pass many
// times over. A test of memory, not of time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protect/protected_line.h"
#include "support/large_logs.h"

namespace quillbex::admin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecords = 400000;  // kept whole, some 260 MB
constexpr long kBoundKb = 16 * 1024;

class MemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = fs::temp_directory_path() / ("quillbex-memory-" + std::to_string(::getpid()));
    fs::create_directories(directory_ / "LOGDATA");
    testing::WriteLargeLogs(directory_ / "LOGDATA", kRecords, 200);
    std::ofstream list(directory_ / "LOGDATA" / "ACC.ESS", std::ios::binary);
    for (const std::string& name : testing::LargeLogNames(200)) {
      list << protect::ProtectLine(name) << "\r\n";
    }
    list.close();
    // A rotated generation, compressed.
    std::ifstream plain(directory_ / "LOGDATA" / "LOGONS.LOG", std::ios::binary);
    gzFile compressed = gzopen((directory_ / "LOGONS.LOG.1.gz").c_str(), "wb1");
    char buffer[65536];
    while (plain.read(buffer, sizeof buffer) || plain.gcount() > 0) {
      gzwrite(compressed, buffer, static_cast<unsigned>(plain.gcount()));
    }
    gzclose(compressed);
  }
  static void TearDownTestSuite() { fs::remove_all(directory_); }

  void SetUp() override {
#ifdef QUILLBEX_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
  }

  // The command's exit status and peak memory in KB.
  static std::pair<int, long> Peak(const std::vector<std::string>& args) {
    std::string command = std::string(QUILLBEX_PEAK_MEMORY_BINARY) + " " + QUILLBEX_ADMIN_BINARY;
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>/dev/null";
    std::FILE* output = ::popen(command.c_str(), "r");
    int status = -2;
    long peak = 0;
    if (output == nullptr || std::fscanf(output, "%d %ld", &status, &peak) != 2) status = -2;
    if (output != nullptr) ::pclose(output);
    return {status, peak};
  }

  static fs::path directory_;
};

fs::path MemoryTest::directory_;

TEST_F(MemoryTest, EveryCommandStaysWithinItsBoundOnALargeLog) {
  const std::string data = (directory_ / "LOGDATA").string();
  const std::string gz = (directory_ / "LOGONS.LOG.1.gz").string();
  const std::vector<std::vector<std::string>> commands{
      {"log", data},
      {"log", "--plain", data},
      {"log", "-n", "20", data},
      {"log", "--format", "json", data, "smith"},
      {"log", "--since", "2025-06-01", "--until", "2026-01-01 12:00", data},
      {"log", "--format", "csv", data, gz},
      {"lastlog", data},
      {"lastlog", "--plain", data},
      {"verify", data},
  };
  for (const auto& args : commands) {
    const auto [status, peak] = Peak(args);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(args);
    EXPECT_GT(peak, 0) << ::testing::PrintToString(args);
    EXPECT_LE(peak, kBoundKb) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace quillbex::admin
