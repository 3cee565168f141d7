#pragma once

// Tells whether protected lines restore to one given text, with RestoreLine's own verdict on
// every line, but without restoring any: the access list is scanned this way, with no copy or
// allocation per line, and most lines are judged by two of their bytes. The line ends are found
// with the widest vectors of the codec path in use.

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
  Verdict Check(std::string_view line) const;

  // The first of `lines` (lines of a protected file, each followed by CR LF) whose verdict is
  // kMatch or kCorrupt, and where it ends, just after its CR LF; kOther and the size of `lines`
  // when there is none. Bytes after the last CR LF make no line and are passed over.
  struct Found {
    Verdict verdict;
    std::size_t end;
  };
  Found FindInLines(std::string_view lines) const;

 private:
  bool PlainlyOther(std::string_view line) const;

  std::string text_;
  int first_byte_;  // -1 for the empty text
};

}  // namespace quillbex::protect
