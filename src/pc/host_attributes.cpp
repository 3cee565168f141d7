/*
 * Converts between an attribute byte and its hex text in a host extended attribute, and tests a
 * directory by a round trip of the two on a temporary file.
 */
#include "pc/host_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

namespace quillbex::pc {

std::optional<uint8_t> ReadHostAttributes(const std::filesystem::path& path) {
  char value[32];
  const ssize_t size = getxattr(path.c_str(), kDosAttributeName, value, sizeof value);
  // A failed read gives -1 and is caught by the size test too. The prefix is checked by hand
  // because from_chars does not accept it.
  if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
  unsigned parsed = 0;
  const char* end = value + size;
  while (end > value + 2 && end[-1] == '\0') --end;  // some writers count the terminator
  const auto [rest, error] = std::from_chars(value + 2, end, parsed, 16);
  if (error != std::errc() || rest != end) return std::nullopt;
  // Wider values keep their low byte: "0x120" reads as 20h.
  return static_cast<uint8_t>(parsed & 0xFF);
}

std::error_code WriteHostAttributes(const std::filesystem::path& path, uint8_t attributes) {
  char value[8];
  const int length = std::snprintf(value, sizeof value, "0x%x", attributes);
  if (setxattr(path.c_str(), kDosAttributeName, value, static_cast<size_t>(length), 0) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

std::error_code CheckAttributeSupport(const std::filesystem::path& directory) {
  const std::filesystem::path probe =
      directory / (".quillbex-xattr-probe-" + std::to_string(getpid()));
  {
    // The inner scope closes the file before its attribute is set.
    std::ofstream create(probe);
    if (!create) return {errno ? errno : EACCES, std::generic_category()};
  }
  std::error_code result = WriteHostAttributes(probe, 0x20);
  // An empty result also differs from 0x20, so a value that cannot be read back counts as
  // unsupported.
  if (!result && ReadHostAttributes(probe) != uint8_t{0x20}) {
    result = std::make_error_code(std::errc::not_supported);
  }
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);
  return result;
}

}  // namespace quillbex::pc
