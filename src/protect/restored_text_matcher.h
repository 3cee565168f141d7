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

  // The first of `lines` (lines of a protected file, each followed by CR LF) whose verdict is
  // kMatch or kCorrupt, and where it ends, just after its CR LF; kOther and the size of `lines`
  // when there is none. Bytes after the last CR LF make no line and are passed over.
  struct Found {
    Verdict verdict;
    std::size_t end;
  };
  Found FindInLines(std::string_view lines);

 private:
  Verdict CheckShortLine(std::string_view line) const;
  bool PlainlyOther(std::string_view line) const;

  std::string text_;
  int first_byte_;        // -1 for the empty text
  std::string restored_;  // reused for the rare long line
};

}  // namespace quillbex::protect
