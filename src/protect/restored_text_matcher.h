#pragma once

// Tells whether protected lines restore to one given text, with RestoreLine's own verdict on
// every line, but without restoring a line that cannot match: the access list is scanned this
// way, one line after another, with no allocation per line.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbex::protect {

class RestoredTextMatcher {
 public:
  enum class Verdict {
    kMatch,    // RestoreLine(line) gives the text
    kOther,    // RestoreLine(line) gives some other text
    kCorrupt,  // RestoreLine(line) reports the line corrupt
  };

  explicit RestoredTextMatcher(std::string_view text);

  // The verdict RestoreLine would give on `line` (without its CR LF), exactly.
  Verdict Check(std::string_view line);

 private:
  Verdict CheckShortLine(std::string_view line) const;

  std::string text_;
  std::string restored_;  // reused for the rare long line
};

}  // namespace quillbex::protect
