#include "admin/log_arguments.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "admin/admin_error.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

// Whether a word can be a name filter: letters and blanks only, as names are.
bool LooksLikeName(const std::string& word) {
  return !word.empty() && word.front() != ' ' && std::all_of(word.begin(), word.end(), [](char c) {
    return protect::IsAsciiLetter(c) || c == ' ';
  });
}

}  // namespace

// The sources lead; the first word that names no file and reads as a name begins the names.
void SplitSourcesAndNames(const std::string& command, const std::vector<std::string>& words,
                          std::vector<std::string>& sources, std::vector<std::string>& names) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::error_code error;
    if (names.empty() &&
        (i == 0 || !LooksLikeName(words[i]) || fs::exists(fs::symlink_status(words[i], error)))) {
      sources.push_back(words[i]);
    } else if (LooksLikeName(words[i])) {
      names.push_back(words[i]);
    } else {
      throw AdminError(kExitUsage, command + ": " + words[i] +
                                       " follows the names: give the sources (data directories "
                                       "and log files) first, then the names");
    }
  }
}

NameFilter::NameFilter(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : protect::AsciiUpper(name) + " ") {
      if (c != ' ') {
        part += c;
      } else if (!part.empty()) {
        parts.push_back(std::exchange(part, {}));
      }
    }
    if (parts.size() == 1) {
      words.insert(parts[0]);
    } else if (!parts.empty()) {
      std::string joined = parts[0];
      for (std::size_t i = 1; i < parts.size(); ++i) joined += " " + parts[i];
      whole.push_back(joined);
    }
  }
}

bool NameFilter::Matches(const std::string& name) const {
  const std::string upper = protect::AsciiUpper(name);
  if (std::find(whole.begin(), whole.end(), upper) != whole.end()) return true;
  const std::size_t blank = upper.find(' ');
  if (blank == std::string::npos) return words.contains(upper);
  return words.contains(upper.substr(0, blank)) || words.contains(upper.substr(blank + 1));
}

std::optional<Moment> BoundOption(const Io& io, const std::string& command,
                                  const std::string& option, const std::string& text,
                                  BoundSide side, const Moment& now, bool& bad) {
  if (text.empty()) return std::nullopt;
  const auto bound = ParseTimeBound(text, side, now);
  if (!bound) {
    io.Message(command + ": " + option + " " + text + " is not a time: give " +
               std::string(kTimeBoundForms));
    bad = true;
  }
  return bound;
}

}  // namespace quillbex::admin
