#pragma once

// DOS attributes of a host file, kept in its extended attribute user.DOSATTRIB as "0x" and
// hex digits (written as "0x%x"), the way file servers share them with DOS clients.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quillbex::pc {

inline constexpr const char* kDosAttributeName = "user.DOSATTRIB";

// The attributes stored on the file; std::nullopt when none are stored (the caller then
// derives them: archive for a file, directory for a directory) or the value is unreadable.
std::optional<uint8_t> ReadHostAttributes(const std::filesystem::path& path);

// Stores the attributes; an error when the filesystem refuses extended attributes.
std::error_code WriteHostAttributes(const std::filesystem::path& path, uint8_t attributes);

// Whether the directory's filesystem keeps user extended attributes (tried on a probe file).
std::error_code CheckAttributeSupport(const std::filesystem::path& directory);

}  // namespace quillbex::pc
