/*
 * Under tmux, gives curses a copy of the terminal's compiled description that claims erasing fills
 * with the background colour. The ErasingDescription constructor finds the entry for TERM, sets
 * that flag, writes the result to a new temporary directory and points TERMINFO at it; the
 * destructor puts the variable back and deletes the directory. The object must therefore exist
 * before curses loads its description. When a step fails, the constructor returns with TERMINFO
 * unchanged and directory_ empty, which tells the destructor to do nothing. WithoutPadding is
 * separate and strips delay marks from capability strings.
 */
#include "host/terminal_description.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace quillbex::host {
namespace {

namespace fs = std::filesystem;

// The compiled format: six little-endian 16-bit counts (magic, names size, booleans, numbers,
// strings, string table), the names, then one byte per boolean capability.
constexpr size_t kHeaderSize = 12;
constexpr unsigned kLegacyMagic = 0432;
// This format widens the numbers section, which comes after the booleans, so the offset of a
// boolean is the same in both formats.
constexpr unsigned kWideNumbersMagic = 01036;
constexpr size_t kBackColorEraseIndex = 28;

// The casts keep bytes above 127 from sign-extending: 1A 01 gives 011Ah, the legacy magic. The
// caller must make sure that at + 1 is inside the string.
unsigned Short(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A variable that is set but empty gives the empty string, not the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// The directories curses looks in, in its order.
std::vector<fs::path> DescriptionDirectories() {
  std::vector<fs::path> out;
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr && *terminfo != '\0') {
    out.emplace_back(terminfo);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    out.push_back(fs::path(home) / ".terminfo");
  }
  const std::string system = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
  std::string list = EnvOr("TERMINFO_DIRS", "");
  list = list.empty() ? system : list;
  std::stringstream entries(list);
  for (std::string entry; std::getline(entries, entry, ':');) {
    // An empty entry stands for the system directories: ":/opt/ti" gives those three and then
    // /opt/ti.
    if (entry.empty()) {
      std::stringstream defaults(system);
      for (std::string d; std::getline(defaults, d, ':');) out.emplace_back(d);
    } else {
      out.emplace_back(entry);
    }
  }
  return out;
}

// An entry lies in a subdirectory named by its first character or by that character's hexadecimal
// code, so "tmux" is looked for in t and then 74. The first file that opens is taken. The name
// must not be empty.
std::optional<std::string> ReadDescription(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name[0]);
  const std::string letter(1, name[0]);
  const std::string hex = {kHex[first >> 4], kHex[first & 0x0F]};
  for (const fs::path& directory : DescriptionDirectories()) {
    for (const std::string& sub : {letter, hex}) {
      std::ifstream in(directory / sub / name, std::ios::binary);
      if (!in) continue;
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return std::nullopt;
}

}  // namespace

// Sets one byte in place and leaves the length alone. With a names section of 20 bytes, the flag
// is at 12 + 20 + 28 = 60.
std::optional<std::string> WithBackgroundErase(std::string entry) {
  if (entry.size() < kHeaderSize) return std::nullopt;
  const unsigned magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kWideNumbersMagic) return std::nullopt;
  const size_t names = Short(entry, 2);
  const size_t booleans = Short(entry, 4);
  const size_t at = kHeaderSize + names + kBackColorEraseIndex;
  // An entry may store fewer booleans than the index needs; there is then no byte to set, and
  // adding one would shift the sections behind it.
  if (booleans <= kBackColorEraseIndex || at >= entry.size()) return std::nullopt;
  entry[at] = 1;
  return entry;
}

bool IsTmux(std::string_view term, const char* tmux) {
  return term.starts_with("tmux") || (tmux != nullptr && *tmux != '\0');
}

ErasingDescription::ErasingDescription() {
  const std::string term = EnvOr("TERM", "");
  // A TERM with a slash would name a file outside the copy's directory.
  if (term.empty() || term.find('/') != std::string::npos) return;
  if (!IsTmux(term, std::getenv("TMUX"))) return;
  const std::optional<std::string> entry = ReadDescription(term);
  if (!entry) return;
  std::optional<std::string> erasing = WithBackgroundErase(*entry);
  // An entry that already has the flag needs no copy.
  if (!erasing || *erasing == *entry) return;
  // Inside tmux a TERM of another family (tmux's default, "screen", has 8 colours, so that
  // bright ones take a bold attribute and more bytes) still talks to tmux: its own
  // description, where there is one, says what the pane understands.
  if (!term.starts_with("tmux")) {
    if (const std::optional<std::string> own = ReadDescription("tmux-256color")) {
      if (std::optional<std::string> own_erasing = WithBackgroundErase(*own)) {
        // Only the contents are replaced; the file below keeps TERM's name, under which curses
        // looks it up.
        erasing = std::move(own_erasing);
      }
    }
  }

  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "quillbex-terminfo-XXXXXX").string();
  // mkdtemp writes the name it made over the X's, so pattern holds the real directory afterwards.
  if (error || mkdtemp(pattern.data()) == nullptr) return;
  const fs::path directory = pattern;
  fs::create_directory(directory / term.substr(0, 1), error);
  std::ofstream out(directory / term.substr(0, 1) / term, std::ios::binary);
  out << *erasing;
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (error || !out) {
    fs::remove_all(directory, error);
    return;
  }
  directory_ = directory;
  // Left without a value when TERMINFO was not set, so that the destructor can tell unset from
  // empty.
  if (const char* before = std::getenv("TERMINFO")) terminfo_before_ = before;
  setenv("TERMINFO", directory_.c_str(), 1);
}

ErasingDescription::~ErasingDescription() {
  if (directory_.empty()) return;
  if (terminfo_before_) {
    setenv("TERMINFO", terminfo_before_->c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  std::error_code error;
  fs::remove_all(directory_, error);
}

std::string WithoutPadding(std::string_view capability) {
  std::string text;
  size_t i = 0;
  while (i < capability.size()) {
    if (capability.substr(i, 2) == "$<") {
      // $< digits, an optional decimal point and digit, then * and / in either order, >.
      size_t end = i + 2;
      while (end < capability.size() &&
             ((capability[end] >= '0' && capability[end] <= '9') || capability[end] == '.' ||
              capability[end] == '*' || capability[end] == '/')) {
        ++end;
      }
      if (end > i + 2 && end < capability.size() && capability[end] == '>') {
        i = end + 1;
        continue;
      }
    }
    text += capability[i];
    ++i;
  }
  return text;
}

}  // namespace quillbex::host
