/*
 * Turns the bytes of one input into keys, environment, arguments, options and drive entries, and
 * lays those entries out on the host. Parsing accepts whatever bytes come: a section with an
 * unknown word or name is passed over, and paths are taken as they stand. Paths and link targets
 * are judged only in LayOutDrive, which works in input order, so an earlier directory or link
 * shapes where later entries land.
 */
#include "support/run_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "logon/settings_block.h"
#include "protect/protected_line.h"
#include "support/scratch.h"

namespace quillbex::fuzz {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSeparator = "\n%%\n";
constexpr size_t kMaxEntries = 24;

// Gives at least one section, even for empty data, so ParseRunInput may take the front without
// asking. The views point into the caller's bytes.
std::vector<std::string_view> Sections(std::string_view data) {
  std::vector<std::string_view> sections;
  while (true) {
    const size_t end = data.find(kSeparator);
    sections.push_back(data.substr(0, end));
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + kSeparator.size());
  }
  return sections;
}

std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

// getline gives no extra line after a final newline, so "Ann\nBob" and "Ann\nBob\n" make the same
// two protected lines, and an empty body makes an empty file.
std::string ProtectedFile(std::string_view body) {
  std::string bytes;
  std::istringstream lines{std::string(body)};
  for (std::string line; std::getline(lines, line);) {
    bytes += protect::ProtectLine(line) + "\r\n";
  }
  return bytes;
}

// Names of letters that no one types by chance, each a protected line of 10 bytes with its CR LF.
std::string OtherNames() {
  std::string bytes;
  for (int i = 0; i < 4000; ++i) {
    std::string name = "Qxa Zzqqa";
    // Three letters count in base 26, so no two names are equal: i = 3999 gives 'v', 'x' and 'f',
    // that is "Qxv Zzqfx". Together the lines take 40000 bytes.
    name[2] = static_cast<char>('a' + i % 26);
    name[8] = static_cast<char>('a' + i / 26 % 26);
    name[7] = static_cast<char>('a' + i / 676);
    bytes += protect::ProtectLine(name) + "\r\n";
  }
  return bytes;
}

std::string ProgramFile(std::string_view body) {
  std::istringstream numbers{std::string(body)};
  int first = 15, last = 20, month = 1, day = 1, year = 2025;
  // Numbers left out keep their defaults: "10 12" leaves 1, 1 and 2025. A word that is no number
  // sets its own value to 0 and stops the reading there.
  numbers >> first >> last >> month >> day >> year;
  std::string bytes(512, '\0');
  // The casts keep the low bits, so a first length of 300 is written as 44.
  logon::settings_block::Write(
      bytes, {static_cast<uint8_t>(first), static_cast<uint8_t>(last), static_cast<uint8_t>(month),
              static_cast<uint8_t>(day), static_cast<int16_t>(year)});
  return bytes;
}

// Whether a drive-relative path of the harness names no parent, no root and no empty part.
bool PlainRelativePath(std::string_view path) {
  if (path.empty() || path.size() > 200 || path.find('\0') != std::string_view::npos) return false;
  for (const auto& part : fs::path(std::string(path))) {
    const std::string p = part.string();
    // A trailing slash makes an empty last part, so "A/" is refused.
    if (p.empty() || p == "." || p == ".." || p == "/") return false;
  }
  return path.front() != '/';
}

// Compares whole parts, so /s/ab is not within /s/a, while a path is within itself. It looks only
// at the spelling, so links must be resolved beforehand.
bool Within(const fs::path& path, const fs::path& root) {
  const auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return mismatch.first == root.end();
}

// A link target that can only lead into the sandbox from `directory` (free of links): relative,
// its ".." parts only at its front, so that links met on the way cannot be climbed out of.
bool ConfinedTarget(const std::string& target, const fs::path& directory, const fs::path& sandbox) {
  if (target.empty() || target.front() == '/' || target.find('\0') != std::string::npos) {
    return false;
  }
  bool climbing = true;
  for (const auto& part : fs::path(target)) {
    if (part == "..") {
      // In "B/../C" the part B may be a link, and the host would climb from where it leads, not
      // from `directory`. The normalized path below cannot show that.
      if (!climbing) return false;
    } else {
      climbing = false;
    }
  }
  // From /s/C/D with the sandbox /s, "../../x" comes to /s/x and passes, while "../../../x" comes
  // to /x and is refused.
  return Within((directory / target).lexically_normal(), sandbox);
}

}  // namespace

RunInput ParseRunInput(std::string_view data) {
  RunInput input;
  const std::vector<std::string_view> sections = Sections(data);
  input.keys = std::string(sections.front());
  static const std::set<std::string> kEnvironment = {"LOGDIR", "LOGCARD", "COMSPEC"};
  static const std::set<std::string> kOptions = {"machine", "keyboard", "adapter", "ega-switches",
                                                 "mode",    "rows",     "cwd",     "clock"};
  for (size_t i = 1; i < sections.size(); ++i) {
    const std::string_view section = sections[i];
    const size_t line_end = section.find('\n');
    const std::string header(section.substr(0, line_end));
    const std::string_view body =
        line_end == std::string_view::npos ? std::string_view() : section.substr(line_end + 1);
    const size_t blank = header.find(' ');
    const std::string word = header.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : header.substr(blank + 1);
    using Kind = DriveEntry::Kind;
    // Ends the whole parse, so environment, tail and option sections after the last entry allowed
    // are dropped too.
    if (input.entries.size() >= kMaxEntries) break;
    if (word == "file") {
      input.entries.push_back({Kind::kFile, argument, std::string(body)});
    } else if (word == "protected") {
      input.entries.push_back({Kind::kFile, argument, ProtectedFile(body)});
    } else if (word == "long") {
      // Built once and kept, since coding 4000 lines for every such section would slow each run.
      static const std::string other_names = OtherNames();
      input.entries.push_back({Kind::kFile, argument, other_names + ProtectedFile(body)});
    } else if (word == "program") {
      input.entries.push_back({Kind::kFile, argument, ProgramFile(body)});
    } else if (word == "dir") {
      input.entries.push_back({Kind::kDirectory, argument, {}});
    } else if (word == "link") {
      input.entries.push_back({Kind::kLink, argument, FirstLine(body)});
    } else if (word == "env" && kEnvironment.contains(argument)) {
      // A later section for the same variable replaces the earlier one, whereas repeated options
      // are all kept in order.
      input.environment[argument] = FirstLine(body);
    } else if (word == "tail") {
      std::istringstream words{std::string(body)};
      for (std::string w; words >> w;) input.tail.push_back(w);
    } else if (word == "option" && kOptions.contains(argument)) {
      input.options.push_back("--" + argument);
      // Name and value go in as two arguments: the section "option rows" with the body "50" adds
      // "--rows" and "50".
      input.options.push_back(FirstLine(body));
    }
  }
  return input;
}

// The sandbox must be given as a canonical path, because it is compared part by part with resolved
// directories.
void LayOutDrive(const RunInput& input, const fs::path& drive, const fs::path& sandbox) {
  for (const DriveEntry& entry : input.entries) {
    if (!PlainRelativePath(entry.path)) continue;
    const fs::path path = drive / entry.path;
    std::error_code error;
    // The real directory the entry lands in, with every link on the way resolved.
    fs::create_directories(path.parent_path(), error);
    const fs::path directory = fs::weakly_canonical(path.parent_path(), error);
    if (error || !Within(directory, sandbox)) continue;
    const fs::path target = directory / path.filename();
    struct stat info {};
    // lstat does not follow links, so even a dangling link counts as taken. With stat, a later
    // file of that name would be written through the link.
    if (lstat(target.c_str(), &info) == 0) continue;  // the first entry of a name wins
    switch (entry.kind) {
      case DriveEntry::Kind::kFile:
        WriteHostFile(target, entry.bytes);
        break;
      case DriveEntry::Kind::kDirectory:
        fs::create_directory(target, error);
        break;
      case DriveEntry::Kind::kLink:
        // For a link the bytes hold the target's text. The resolved directory is passed, not the
        // entry's own path, because the ".." parts are counted from there.
        if (ConfinedTarget(entry.bytes, directory, sandbox)) {
          fs::create_symlink(entry.bytes, target, error);
        }
        break;
    }
  }
}

}  // namespace quillbex::fuzz
