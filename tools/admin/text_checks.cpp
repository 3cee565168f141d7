/*
 * Finds out whether a text survives the protected file and can be typed at a prompt, and words the
 * reason when it does not. ProtectionProblem takes its verdict from protect::FateInProtectedFile
 * and searches the text only for a cause to name. NameKeyProblem settles the shape of the key
 * first and then asks ProtectionProblem. The functions share no state, and std::nullopt means no
 * problem.
 */
#include "admin/text_checks.h"

#include <cstdio>

#include "protect/protected_file.h"

namespace quillbex::admin {

namespace {

constexpr std::size_t kMaxTextLength = 32767;
constexpr std::size_t kMaxRun = 127;
constexpr std::size_t kMaxTypedLength = 255;

std::string Hex(unsigned char byte) {
  // Five bytes hold "0x", two digits and the closing zero.
  char text[5];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string Column(std::size_t index) { return " at column " + std::to_string(index + 1); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string> ProtectionProblem(std::string_view text, bool show_position) {
  const protect::LineFate fate = protect::FateInProtectedFile(text);
  // The searches below only explain a verdict already made; if none of them finds a cause, the
  // general reason at the end is given.
  if (fate == protect::LineFate::kKept) return std::nullopt;
  if (text.size() > kMaxTextLength) {
    return "it is longer than " + std::to_string(kMaxTextLength) + " bytes";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      return show_position ? "it holds the byte " + Hex(byte) + Column(i) +
                                 ", and bytes of 0x80 and above do not come back"
                           : "it holds a byte of 0x80 or above, which does not come back";
    }
  }
  // Each turn measures the run of blanks starting at i and then jumps past it, so a run is judged
  // once and at its full length.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = 0;
    while (i + run < text.size() && text[i + run] == ' ') ++run;
    if (run > kMaxRun) {
      return show_position ? "it holds a run of " + std::to_string(run) + " blanks" + Column(i) +
                                 ", and runs of more than 127 blanks do not come back"
                           : "it holds a run of more than 127 blanks, which does not come back";
    }
    // For the bytes 'a', 0, ' ', 'b' the run starts at i = 2 with length 1, and the zero byte is
    // reported at column 2. Two or more blanks after the zero byte do not match this case.
    if (run == 1 && i > 0 && text[i - 1] == '\0') {
      return show_position ? "it holds a zero byte before a single blank" + Column(i - 1) +
                                 ", which does not come back"
                           : "it holds a zero byte before a single blank, which does not come "
                             "back";
    }
    i += run == 0 ? 1 : run;
  }
  // This comes after the searches, so a cause with a position is named in preference to the split.
  if (fate == protect::LineFate::kSplit) {
    return "its protected form holds the bytes CR LF and would read back as two lines";
  }
  return "it does not restore to the same text";
}

bool LettersOnly(std::string_view text) {
  for (const char c : text) {
    if (!IsLetter(c)) return false;
  }
  return true;
}

std::optional<std::string> NameKeyProblem(std::string_view key) {
  const std::size_t blank = key.find(' ');
  if (blank == std::string_view::npos) {
    return "a name key is a first name, one blank and a last name, and it has no blank";
  }
  const std::string_view first = key.substr(0, blank);
  // When the blank is the last character, blank + 1 equals the size and substr gives an empty view
  // rather than throwing.
  const std::string_view last = key.substr(blank + 1);
  if (first.empty()) return "its first name is empty";
  if (last.empty()) return "its last name is empty";
  // A second blank is caught before the letter check so that it gets its own message: in "Ann Lee
  // Roe" the last part is "Lee Roe".
  if (last.find(' ') != std::string_view::npos) {
    return "it holds more than one blank, and names hold letters only";
  }
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i != blank && !IsLetter(key[i])) {
      return "it holds a character other than the letters A-Z and a-z" + Column(i);
    }
  }
  // A name prompt takes at most 255 characters, and the settings allow at most 255 letters.
  if (first.size() > kMaxTypedLength || last.size() > kMaxTypedLength) {
    return std::string(first.size() > kMaxTypedLength ? "its first" : "its last") +
           " name is longer than the 255 letters a name prompt takes";
  }
  // By now the key is letters around one blank and at most 511 bytes long, so only the CR LF
  // reason or the general one can still come back.
  if (auto problem = ProtectionProblem(key, true)) return problem;
  return std::nullopt;
}

std::optional<std::string> TypingProblem(std::string_view text) {
  if (text.size() > kMaxTypedLength) return "it is longer than the 255 characters a prompt takes";
  for (const char c : text) {
    // As a signed char, a byte of 0x80 or above would be negative and pass for a control character
    // below.
    const auto byte = static_cast<unsigned char>(c);
    const bool typed_control = byte == 1 || byte == 4 || (byte >= 15 && byte <= 17) || byte == 19 ||
                               (byte >= 22 && byte <= 26);
    // Code 25 passes, for example, while code 9, the tab, is refused.
    if (byte < 0x20 && !typed_control) {
      return "it holds a control character that cannot be typed at a prompt";
    }
  }
  return std::nullopt;
}

}  // namespace quillbex::admin
