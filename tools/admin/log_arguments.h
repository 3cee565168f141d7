#pragma once

// The arguments that the commands reading logs share: SOURCE... then NAMES..., the name
// filter, and the times of --since and --until.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "admin/io.h"
#include "admin/time_bounds.h"

namespace quillbex::admin {

// The sources lead; the first word after them that names no file and reads as a name begins
// the names. `command` names the command in messages.
void SplitSourcesAndNames(const std::string& command, const std::vector<std::string>& words,
                          std::vector<std::string>& sources, std::vector<std::string>& names);

// A name filter: one word matches a first or a last name, several the whole name, without
// regard to case.
struct NameFilter {
  std::vector<std::string> whole;  // upper case, words one blank apart
  std::set<std::string> words;

  explicit NameFilter(const std::vector<std::string>& names);
  bool Empty() const { return whole.empty() && words.empty(); }
  bool Matches(const std::string& name) const;
};

// The moment the text of --since or --until names; std::nullopt when the option was not given.
// A text that names none is said on the error stream and sets `bad`.
std::optional<Moment> BoundOption(const Io& io, const std::string& command,
                                  const std::string& option, const std::string& text,
                                  BoundSide side, const Moment& now, bool& bad);

}  // namespace quillbex::admin
