#include "pc/kernel/host_attributes.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quillbex::pc {

namespace {

using State = StoredDosAttributes::State;

constexpr StoredDosAttributes kUnreadable{State::kUnreadable, 0};

uint32_t Little32(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t Little16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// "0x" and hex digits; the attributes are the low byte of the number.
StoredDosAttributes ParseText(std::span<const uint8_t> text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return kUnreadable;
  const char* begin = reinterpret_cast<const char*>(text.data()) + 2;
  const char* end = reinterpret_cast<const char*>(text.data()) + text.size();
  uint32_t parsed = 0;
  const auto [rest, error] = std::from_chars(begin, end, parsed, 16);
  if (error != std::errc() || rest != end) return kUnreadable;
  return {State::kStored, static_cast<uint8_t>(parsed & 0xFF)};
}

// Where each record version keeps its attribute word, counted from the record's start, and
// how long the record is at least.
struct RecordLayout {
  std::size_t valid_bits_at;  // kNoValidBits when the version has none
  std::size_t attribute_at;
  std::size_t length;
};
constexpr std::size_t kNoValidBits = SIZE_MAX;
constexpr uint32_t kAttributeWordValid = 0x1;

std::optional<RecordLayout> LayoutOf(uint16_t version) {
  switch (version) {
    case 1:
      return RecordLayout{kNoValidBits, 0, 40};  // attributes, EA size, 2 sizes, 2 times
    case 2:
      return RecordLayout{kNoValidBits, 4, 52};  // flags first, then as 1 and a time
    case 3:
      return RecordLayout{0, 4, 44};  // valid bits, then as 1
    case 4:
      return RecordLayout{0, 4, 24};  // valid bits, attributes, 2 times
    case 5:
      return RecordLayout{0, 4, 16};  // valid bits, attributes, 1 time
    default:
      return std::nullopt;
  }
}

constexpr std::size_t AlignUp(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

StoredDosAttributes ParseRecord(std::span<const uint8_t> value, std::size_t text_end) {
  std::size_t at = AlignUp(text_end + 1, 2);
  if (at + 4 > value.size()) return kUnreadable;
  const uint16_t version = Little16(value, at);
  if (Little16(value, at + 2) != version) return kUnreadable;
  const std::optional<RecordLayout> layout = LayoutOf(version);
  if (!layout) return kUnreadable;
  at = AlignUp(at + 4, 4);
  if (value.size() < at || value.size() - at < layout->length) return kUnreadable;
  if (layout->valid_bits_at != kNoValidBits &&
      (Little32(value, at + layout->valid_bits_at) & kAttributeWordValid) == 0) {
    return {State::kNone, 0};
  }
  return {State::kStored, static_cast<uint8_t>(Little32(value, at + layout->attribute_at) & 0xFF)};
}

}  // namespace

StoredDosAttributes ParseDosAttributeValue(std::span<const uint8_t> value) {
  const auto nul = std::find(value.begin(), value.end(), uint8_t{0});
  const std::size_t text_end = static_cast<std::size_t>(nul - value.begin());
  // A text value may be followed by NUL bytes (some writers count the terminator); a record
  // always has a nonzero version after its text.
  if (std::all_of(nul, value.end(), [](uint8_t byte) { return byte == 0; })) {
    return ParseText(value.first(text_end));
  }
  return ParseRecord(value, text_end);
}

StoredDosAttributes ReadStoredDosAttributes(const std::filesystem::path& path) {
  // Records are a few dozen bytes; a larger value is read at its own size.
  std::array<uint8_t, 256> buffer;
  ssize_t size = getxattr(path.c_str(), kDosAttributeName, buffer.data(), buffer.size());
  if (size >= 0) return ParseDosAttributeValue(std::span(buffer).first(static_cast<size_t>(size)));
  // A file that is gone (removed by another station since it was looked up, or a link to
  // nothing) holds no value; that is not a value that cannot be read.
  if (errno == ENODATA || errno == ENOTSUP || errno == ENOENT) return {};
  if (errno != ERANGE) return kUnreadable;
  for (int attempt = 0; attempt < 3; ++attempt) {  // the value may change between the calls
    size = getxattr(path.c_str(), kDosAttributeName, nullptr, 0);
    if (size < 0) break;
    std::vector<uint8_t> large(static_cast<size_t>(size));
    size = getxattr(path.c_str(), kDosAttributeName, large.data(), large.size());
    if (size >= 0) return ParseDosAttributeValue(std::span(large).first(static_cast<size_t>(size)));
    if (errno != ERANGE) break;
  }
  return errno == ENODATA ? StoredDosAttributes{} : kUnreadable;
}

std::optional<uint8_t> ReadHostAttributes(const std::filesystem::path& path) {
  const StoredDosAttributes stored = ReadStoredDosAttributes(path);
  if (!stored.stored()) return std::nullopt;
  return stored.value;
}

std::error_code WriteHostAttributes(const std::filesystem::path& path, uint8_t attributes) {
  char value[8];
  const int length = std::snprintf(value, sizeof value, "0x%x", attributes);
  if (setxattr(path.c_str(), kDosAttributeName, value, static_cast<size_t>(length), 0) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

std::error_code WriteHostAttributes(int fd, uint8_t attributes) {
  char value[8];
  const int length = std::snprintf(value, sizeof value, "0x%x", attributes);
  if (fsetxattr(fd, kDosAttributeName, value, static_cast<size_t>(length), 0) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

std::error_code CheckAttributeSupport(const std::filesystem::path& directory) {
  constexpr uint8_t kProbeAttributes = 0x20;
  // The probe is a file without a name (O_TMPFILE): nothing appears in the directory, not even
  // when the program is killed during the probe.
  const int probe = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe >= 0) {
    std::error_code result = WriteHostAttributes(probe, kProbeAttributes);
    if (!result) {
      std::array<uint8_t, 32> stored;
      const ssize_t size = fgetxattr(probe, kDosAttributeName, stored.data(), stored.size());
      const StoredDosAttributes read =
          size < 0 ? kUnreadable
                   : ParseDosAttributeValue(std::span(stored).first(static_cast<size_t>(size)));
      if (!read.stored() || read.value != kProbeAttributes) {
        result = std::make_error_code(std::errc::not_supported);
      }
    }
    close(probe);
    return result;
  }
  // A filesystem without unnamed files is asked about the directory's own attribute instead,
  // which only reading needs: one without user attributes refuses the question.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return {errno, std::generic_category()};
  }
  char value[32];
  if (getxattr(directory.c_str(), kDosAttributeName, value, sizeof value) >= 0 ||
      errno == ENODATA || errno == ERANGE) {
    return {};
  }
  return {errno, std::generic_category()};
}

}  // namespace quillbex::pc
