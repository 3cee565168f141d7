#pragma once

// A directory named as a data directory, and what it holds of the logon program's data
// files, so that a command pointed at the wrong directory (the drive's root, say) says so
// instead of giving an empty answer.

#include <filesystem>
#include <optional>
#include <string>

namespace quillbex::admin {

struct DataDirectory {
  std::filesystem::path path;
  std::optional<std::filesystem::path> access_list;  // each as DOS finds its name
  std::optional<std::filesystem::path> pass_names;
  std::optional<std::filesystem::path> plain_log;
  std::optional<std::filesystem::path> hidden_log;
  bool HoldsAnyDataFile() const { return access_list || pass_names || plain_log || hidden_log; }
};

// Whether `path` is a directory; throws AdminError (kExitUsage) naming why it cannot be used:
// no such directory, not a directory, permission denied.
void RequireDirectory(const std::filesystem::path& path);

// The directory's data files; throws as RequireDirectory, and when it holds none of them,
// naming what is missing (and a directory below it that holds them, when there is one).
DataDirectory OpenDataDirectory(const std::filesystem::path& path);

}  // namespace quillbex::admin
