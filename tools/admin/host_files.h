#pragma once

// Reading and replacing the host files the tool works on. Failures throw AdminError with
// exit status kExitUsage and a message naming the file.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/kernel/dos_kernel.h"

namespace quillbex::admin {

// The DOS attributes the logon program leaves on its protected files: read-only, hidden,
// system.
inline constexpr uint8_t kProtectedFileAttributes =
    pc::attr::kReadOnly | pc::attr::kHidden | pc::attr::kSystem;
// Owner only: the protected form hides nothing from anyone who can read the file.
inline constexpr mode_t kProtectedFileMode = 0600;

struct Replacement {
  mode_t mode = kProtectedFileMode;
  std::optional<uint8_t> dos_attributes;  // stored as user.DOSATTRIB when set
};

// Replaces the file whole: the data goes to a new file in the same directory, which gets the
// mode, the old file's owner and group (where this account may give them) and the attributes,
// is synced and only then given the file's name (renamed over the old one), and the directory
// is synced. The new file has no name until it is complete (O_TMPFILE) where the filesystem
// allows; elsewhere it has a temporary name, which a run killed meanwhile leaves behind and
// the next replacement of the file removes. So a run that is interrupted leaves the old file
// or the new one and nothing else. A failed directory sync is an error (the data is written,
// but may not last).
void ReplaceFile(const std::filesystem::path& path, std::string_view data,
                 const Replacement& replacement);

// The permission bits of an existing file, or those a new file would get under the umask.
mode_t ModeToKeep(const std::filesystem::path& path);

// The host file that the DOS name in `path` stands for, as the logon program would open it:
// the entry of that name when there is one, else the directory's entry whose name matches
// without regard to case, else `path` as given (a file still to be made); behind a symbolic
// link, the file the link points to.
std::filesystem::path ResolveDosFile(const std::filesystem::path& path);

// For a command that rewrites the file `path` names: throws AdminError (kExitUsage) when the
// entry it stands for, as ResolveDosFile finds it, is a symbolic link. Writing through it would
// replace a file elsewhere, chosen by whoever made the link, and perhaps one the logon program
// never reads (it follows no link off its drive).
void RefuseToWriteThroughLink(const std::filesystem::path& path);

// The pass-names are secrets: no command but passnames opens their file, and that one never
// shows them. Throws AdminError (kExitRefused) when `file` is named PASS.WRD.
void RefuseToShowPassNames(const std::filesystem::path& file);

// The entry of the directory whose name equals `dos_name` without regard to ASCII case, as
// DOS matches names; std::nullopt when none does. Two entries that both match are an error.
std::optional<std::filesystem::path> FindDosName(const std::filesystem::path& directory,
                                                 std::string_view dos_name);

}  // namespace quillbex::admin
