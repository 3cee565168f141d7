#include "admin/data_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/input_file.h"
#include "logon/data_file_names.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

namespace names = logon::data_file;

DataDirectory Inspect(const fs::path& path) {
  DataDirectory directory{path, FindDosName(path, names::kAccessList),
                          FindDosName(path, names::kPassNames), FindDosName(path, names::kPlainLog),
                          FindDosName(path, names::kHiddenLog)};
  return directory;
}

// A directory just below `path` that holds data files: where the administrator likely meant.
std::optional<fs::path> DataDirectoryBelow(const fs::path& path) {
  std::error_code error;
  fs::directory_iterator entries(path, error);
  if (error) return std::nullopt;
  for (const fs::directory_entry& entry : entries) {
    std::error_code entry_error;
    if (!entry.is_directory(entry_error)) continue;
    try {
      if (Inspect(entry.path()).HoldsAnyDataFile()) return entry.path();
    } catch (const AdminError&) {
      // A directory that cannot be read is no answer.
    }
  }
  return std::nullopt;
}

}  // namespace

void RequireDirectory(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) throw AdminError(kExitUsage, path.string() + ": no such directory");
    FailOnFile(path.string(), "cannot read", errno);
  }
  if (!S_ISDIR(status.st_mode)) throw AdminError(kExitUsage, path.string() + ": not a directory");
}

DataDirectory OpenDataDirectory(const fs::path& path) {
  RequireDirectory(path);
  DataDirectory directory = Inspect(path);
  if (directory.HoldsAnyDataFile()) return directory;
  std::string message = path.string() + ": no data directory: it holds none of " +
                        std::string(names::kHiddenLog) + ", " + std::string(names::kPlainLog) +
                        ", " + std::string(names::kAccessList) + " and " +
                        std::string(names::kPassNames);
  if (const auto below = DataDirectoryBelow(path)) {
    message += " (" + below->string() + " does: is that the data directory?)";
  }
  throw AdminError(kExitUsage, message);
}

}  // namespace quillbex::admin
