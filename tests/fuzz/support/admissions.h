#pragma once

// The door's rule seen from the host: a logon is recorded only for a name that the access list
// of its data directory admits, and without a list only when the directory holds no entry of
// that name at all.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbex::fuzz {

// What each directory below a drive held under the DOS name ACC.ESS before a run: nothing
// (no entry), the restored lines of a readable list, or std::nullopt for an entry that can
// be no list (a link out of the drive, a directory, a file that cannot be read).
struct AccessLists {
  std::map<std::filesystem::path, std::optional<std::vector<std::string>>> by_directory;
};
AccessLists FindAccessLists(const std::filesystem::path& drive);

// The plain logs below a drive (LOGONS.LOG by its DOS name) and their bytes.
std::map<std::filesystem::path, std::string> FindPlainLogs(const std::filesystem::path& drive);

// The name lines a run added to a plain log that the access list of the log's directory
// (as it was before the run) does not admit.
std::vector<std::string> UnlistedLogons(const AccessLists& lists,
                                        const std::map<std::filesystem::path, std::string>& before,
                                        const std::map<std::filesystem::path, std::string>& after);

}  // namespace quillbex::fuzz
