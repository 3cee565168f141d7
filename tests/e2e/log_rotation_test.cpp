// Rotating the logs while stations log on: every record whole in one generation of both logs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "protect/protected_line.h"

namespace quillbex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClock = "--clock '2026-12-22 09:05:33'";

std::vector<std::string> Lines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(data.substr(start, end - start));
  }
  EXPECT_EQ(start, data.size()) << "a log ends inside a line";
  return lines;
}

// The generation a file of the data directory is of the log `log` ("" for the log itself,
// "3" for LOG.ON.3 or LOG.ON.3.gz), or std::nullopt.
std::optional<std::string> GenerationOf(const std::string& file, const std::string& log) {
  if (file == log) return "";
  if (!file.starts_with(log + ".")) return std::nullopt;
  std::string rest = file.substr(log.size() + 1);
  if (rest.ends_with(".gz")) rest.resize(rest.size() - 3);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), ::isdigit)) return std::nullopt;
  return rest;
}

// Every generation of the log, decompressed by the system's own gzip.
std::map<std::string, std::string> Generations(const fs::path& directory, const std::string& log) {
  std::map<std::string, std::string> generations;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const auto generation = GenerationOf(entry.path().filename().string(), log);
    if (!generation) continue;
    const CommandResult read = RunShell("zcat -f " + Quote(entry.path().string()));
    EXPECT_EQ(read.exit_status, 0) << entry.path();
    EXPECT_TRUE(generations.emplace(*generation, read.out).second) << "two of " << entry.path();
  }
  return generations;
}

TEST(LogRotation, RotationsDuringFortyLogonsKeepEveryRecordWholeInOneGenerationOfBothLogs) {
  constexpr int kStations = 40;
  Sandbox box;
  // The logs as a rotation leaves them, empty; the first logons are the first records.
  box.drive().WriteFile("LOGDATA/LOGONS.LOG", "");
  box.drive().WriteFile("LOGDATA/LOG.ON", "");
  const fs::path data = box.drive().path() / "LOGDATA";
  const std::string errors = box.WriteHomeFile("rotate-errors.txt", "");
  std::string script = "{ stations=; ";
  for (int i = 0; i < kStations; ++i) {
    const std::string last =
        std::string("Smith") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
    const std::string keys =
        box.WriteHomeFile("keys" + std::to_string(i) + ".txt", "John<Enter>" + last + "<Enter>");
    // Started over a few tenths of a second, so that rotations fall between their records.
    script += "{ sleep 0." + std::to_string(10 + i * 2) + "; " +
              box.Command(std::string(kClock) + " --keys " + Quote(keys) + " /q") +
              " >/dev/null 2>&1 || echo station failed; } & stations=\"$stations $!\"; ";
  }
  // Rotations one after another, compressed and not, none removed, as long as any station
  // runs.
  script +=
      "running() { for p in $stations; do kill -0 $p 2>/dev/null && return 0; done; "
      "return 1; }; i=0; while running; do i=$((i + 1)); " +
      Quote(QUILLBEX_ADMIN_BINARY) +
      " rotate --keep 999 $([ $((i % 2)) = 1 ] && echo "
      "--compress) " +
      Quote(data.string()) + " >/dev/null 2>>" + Quote(errors) +
      " || echo rotation failed; done; wait; }";
  EXPECT_EQ(RunShell(script).out, "") << box.home().ReadFile("rotate-errors.txt");

  const auto plain = Generations(data, "LOGONS.LOG");
  const auto hidden = Generations(data, "LOG.ON");
  std::multiset<std::string> names;
  int holding_records = 0;
  for (const auto& [generation, plain_data] : plain) {
    SCOPED_TRACE("generation " + generation);
    ASSERT_EQ(hidden.count(generation), 1u);
    const std::vector<std::string> plain_lines = Lines(plain_data);
    const std::vector<std::string> hidden_lines = Lines(hidden.at(generation));
    // The same records in both logs of a generation, line for line.
    ASSERT_EQ(plain_lines.size(), hidden_lines.size());
    ASSERT_EQ(plain_lines.size() % 2, 0u);
    for (size_t i = 0; i < plain_lines.size(); ++i) {
      EXPECT_EQ(hidden_lines[i], protect::ProtectLine(plain_lines[i]));
      if (i % 2 == 0) names.insert(plain_lines[i]);
    }
    if (!plain_lines.empty()) ++holding_records;
  }
  EXPECT_EQ(plain.size(), hidden.size());
  EXPECT_EQ(names.size(), static_cast<size_t>(kStations));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // The rotations came between the logons, not all before or after them.
  EXPECT_GE(holding_records, 2);

  char attributes[16] = {};
  const ssize_t size =
      getxattr((data / "LOG.ON").c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
  EXPECT_EQ(std::string(attributes, size > 0 ? static_cast<size_t>(size) : 0), "0x7");

  const CommandResult verify =
      RunShell(Quote(QUILLBEX_ADMIN_BINARY) + " verify --all " + Quote(data.string()));
  EXPECT_EQ(verify.exit_status, 0) << verify.out;
  EXPECT_EQ(verify.out, std::to_string(kStations) + " records agree\n");
}

}  // namespace
}  // namespace quillbex::e2e
