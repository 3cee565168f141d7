#pragma once

// A protected line: a text with its blanks compressed, its bytes reversed, rotated left by one
// byte twice and scrambled. It is never longer than the text, and any byte value can occur in
// it. In a file each protected line is followed by CR LF (see protect/protected_file.h).

#include <optional>
#include <string>
#include <string_view>

namespace quillbex::protect {

// The protected form of a text of 0 to 32767 bytes; a longer text throws std::length_error.
std::string ProtectLine(std::string_view text);

// As above, into `line`, whose capacity is reused: no allocation once it has held a line as
// long. `text` must not share bytes with `line`.
void ProtectLineInto(std::string_view text, std::string& line);

// The text a protected line (without its CR LF) stands for, or std::nullopt when the line is
// corrupt, that is when its compressed form ends in a run marker without a count byte or
// expands to a negative length. A line damaged in any other way restores to some other text.
std::optional<std::string> RestoreLine(std::string_view line);

// As above, into `text`, whose capacity is reused; false when the line is corrupt (`text` is
// then left as it was). No allocation but `text`'s own for lines of up to kShortLine bytes.
// `line` must not share bytes with `text`.
inline constexpr std::size_t kShortLine = 512;
[[nodiscard]] bool RestoreLineInto(std::string_view line, std::string& text);

}  // namespace quillbex::protect
