#pragma once

// Protected files (the access list, the pass-name file, the hidden log): a plain sequence of
// protected lines, each followed by CR LF, with no header, count or checksum. Since a
// protected line may hold any byte, such a file is split only at the two bytes CR LF.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::protect {

// The lines of a protected file's bytes: each ends only at CR LF, and every other byte (0x00,
// a lone 0x0D or 0x0A, 0x1A) stays in its line. A last line without CR LF still counts; a 0x1A
// that is the very last byte of the data is dropped first. Empty data holds no line.
std::vector<std::string> SplitProtectedLines(std::string_view data);

// The bytes of a protected file holding these protected lines: each followed by CR LF.
std::string JoinProtectedLines(std::span<const std::string> lines);

// What becomes of a text written to a protected file as one line and read back.
enum class LineFate {
  kKept,     // read back as the same text
  kChanged,  // its protected form restores to another text, or reads as corrupt
  kSplit,    // its protected form holds CR LF, so it reads back as two or more lines
};

// kChanged for texts longer than 32767 bytes.
LineFate FateInProtectedFile(std::string_view text);

// Whether a text written as a line of a protected file is read back unchanged.
inline bool SurvivesProtection(std::string_view text) {
  return FateInProtectedFile(text) == LineFate::kKept;
}

}  // namespace quillbex::protect
