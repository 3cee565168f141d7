/*
 * Records, for each real directory of a drive, the entry DOS would open under a name, as access
 * lists and as plain logs, and then tells which logged names no list admits. The maps share
 * directory paths as keys, so all must be gathered with the same spelling of the drive. The lists
 * and the first logs must be taken before the run and the second logs after it, because
 * UnlistedLogons judges only what the run added.
 */
#include "support/admissions.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pc/kernel/dos_path.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::fuzz {
namespace fs = std::filesystem;

namespace {

// The host entry of `directory` that DOS sees as `dos_name`, chosen as the DOS lookup chooses:
// the exact name first, then the first in host name order.
std::optional<fs::path> EntryNamed(const fs::path& directory, const std::string& dos_name) {
  std::optional<fs::path> chosen;
  std::error_code error;
  // A directory that cannot be opened gives an end iterator, so the answer is then std::nullopt.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string host_name = entry.path().filename().string();
    if (pc::DosNameOfHostEntry(host_name) != dos_name) continue;
    if (host_name == dos_name) return entry.path();
    // Directory iteration has no set order, so the smallest host name is kept: of Acc.ess and
    // acc.ess, Acc.ess wins, as 'A' sorts before 'a'.
    if (!chosen || host_name < chosen->filename().string()) chosen = entry.path();
  }
  return chosen;
}

std::optional<std::string> ReadRegularFile(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Every real directory of the drive, the root first; links are not followed.
std::vector<fs::path> Directories(const fs::path& drive) {
  std::vector<fs::path> directories = {drive};
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(drive, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_directory follows a link, so a link to a directory passes it and needs the second test.
    if (it->is_directory(error) && !it->is_symlink(error)) directories.push_back(it->path());
  }
  return directories;
}

}  // namespace

AccessLists FindAccessLists(const fs::path& drive) {
  AccessLists lists;
  const fs::path root = fs::canonical(drive);
  for (const fs::path& directory : Directories(drive)) {
    const std::optional<fs::path> entry = EntryNamed(directory, "ACC.ESS");
    if (!entry) continue;
    std::error_code error;
    const fs::path target = fs::canonical(*entry, error);
    std::optional<std::string> bytes;
    // Both paths are canonical here, so a link is judged by where it really ends.
    if (!error && pc::IsWithin(target, root)) bytes = ReadRegularFile(target);
    std::optional<std::vector<std::string>> names;
    if (bytes) {
      names.emplace();
      for (const std::string& line : protect::SplitProtectedLines(*bytes)) {
        // A corrupt line restores to no name and so admits no one.
        if (auto restored = protect::RestoreLine(line)) names->push_back(std::move(*restored));
      }
    }
    // The key is stored even without names: a missing key admits everyone, a std::nullopt list no
    // one.
    lists.by_directory[directory] = std::move(names);
  }
  return lists;
}

std::map<fs::path, std::string> FindPlainLogs(const fs::path& drive) {
  std::map<fs::path, std::string> logs;
  for (const fs::path& directory : Directories(drive)) {
    if (const std::optional<fs::path> entry = EntryNamed(directory, "LOGONS.LOG")) {
      if (auto bytes = ReadRegularFile(*entry)) logs[directory] = std::move(*bytes);
    }
  }
  return logs;
}

std::vector<std::string> UnlistedLogons(const AccessLists& lists,
                                        const std::map<fs::path, std::string>& before,
                                        const std::map<fs::path, std::string>& after) {
  std::vector<std::string> unlisted;
  for (const auto& [directory, bytes] : after) {
    const auto list = lists.by_directory.find(directory);
    if (list == lists.by_directory.end()) continue;  // no list: every name is admitted
    const auto old = before.find(directory);
    const std::string_view was = old == before.end() ? std::string_view() : old->second;
    // What the run added: all after the bytes the log kept (a 1Ah mark at its end is cut away).
    const auto kept = std::mismatch(was.begin(), was.end(), bytes.begin(), bytes.end());
    // With "A\r\n\x1A" before and "A\r\nBOB\r\n" after, the two part at offset 3 and "BOB\r\n" is
    // what was added.
    const std::string_view added =
        std::string_view(bytes).substr(static_cast<size_t>(kept.second - bytes.begin()));
    std::istringstream lines{std::string(added)};
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == ' ') continue;  // the accessed line, a line end
      bool listed = false;
      // Without a readable list `listed` stays false, so each name added there is reported.
      if (list->second) {
        for (const std::string& name : *list->second) listed = listed || Upper(name) == line;
      }
      if (!listed) unlisted.push_back(directory.string() + ": " + line);
    }
  }
  return unlisted;
}

}  // namespace quillbex::fuzz
