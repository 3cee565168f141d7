#pragma once

// DOS attributes of a host file, kept in its extended attribute user.DOSATTRIB, where file
// servers keep them to share them with DOS and Windows clients. Two forms are stored there:
//  - text: "0x" and hex digits, possibly followed by NUL bytes. This is what we write.
//  - the file server's binary record: a NUL-ended text (usually empty, in old records the same
//    "0x.." text), then at the next even offset a 16-bit little-endian version and the same
//    number again, then at the next four-byte boundary the record of that version. Versions 1
//    to 5 hold the 32-bit attribute word: first in version 1, after a 32-bit flags word in
//    version 2, after a 32-bit word of valid-field bits in versions 3 to 5 (bit 0 set when the
//    attribute word is valid). The rest of the record (times, sizes) is not ours to read.
// Rewriting the attributes writes the text form, which replaces a binary record whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

namespace quillbex::pc {

inline constexpr const char* kDosAttributeName = "user.DOSATTRIB";

// What a file's user.DOSATTRIB says.
struct StoredDosAttributes {
  enum class State : uint8_t {
    kNone,        // nothing stored, or a record without a valid attribute word
    kStored,      // `value` holds the attributes
    kUnreadable,  // a value in neither form, or one that cannot be read
  };
  State state = State::kNone;
  uint8_t value = 0;  // the low byte of the attribute word, when kStored

  bool stored() const { return state == State::kStored; }
  bool unreadable() const { return state == State::kUnreadable; }
};

// Reads a user.DOSATTRIB value in either form.
StoredDosAttributes ParseDosAttributeValue(std::span<const uint8_t> value);

// The attributes stored on the file at `path` (links followed).
StoredDosAttributes ReadStoredDosAttributes(const std::filesystem::path& path);

// The attributes stored on the file; std::nullopt when none are stored or the value cannot be
// read (the caller then derives them: archive for a file, directory for a directory).
std::optional<uint8_t> ReadHostAttributes(const std::filesystem::path& path);

// Stores the attributes in the text form; an error when the filesystem refuses extended
// attributes.
std::error_code WriteHostAttributes(const std::filesystem::path& path, uint8_t attributes);
// The same for an open file (one without a name, say).
std::error_code WriteHostAttributes(int fd, uint8_t attributes);

// Whether the directory's filesystem keeps user extended attributes. The probe leaves nothing
// behind in the directory, not even when the program is killed during it.
std::error_code CheckAttributeSupport(const std::filesystem::path& directory);

}  // namespace quillbex::pc
