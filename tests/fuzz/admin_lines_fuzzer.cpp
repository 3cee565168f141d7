// The administrator's tool's handling of text lines: splitting plain and DOS text, quoting
// bytes for messages, the checks of texts bound for protected files, and the protect and
// restore commands. Properties: lines written out again split to the same lines; a quoted
// text is printable and unquotes to the text; a text passes the protection check exactly when
// it survives protection, and every message is printable; a name key that passes is a first
// name, a blank and a last name of letters; protect either refuses with status 1 and writes
// nothing, or writes lines that restore reads back as the input's lines.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/line_commands.h"
#include "admin/text_checks.h"
#include "admin/text_lines.h"
#include "protect/protected_file.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

bool Printable(std::string_view text, bool newlines = false) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte >= 0x7F) && !(newlines && c == '\n')) return false;
  }
  return true;
}

std::string Unquoted(std::string_view quoted) {
  std::string text;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      text += quoted[i];
    } else if (quoted[i + 1] == 'x') {
      text += static_cast<char>(std::stoi(std::string(quoted.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      text += quoted[++i];
    }
  }
  return text;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result Run(int (*command)(const admin::Io&), const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = command(admin::Io{in, out, err});
  FUZZ_CHECK(Printable(err.str(), true), "a message carries bytes a terminal would act on");
  return {status, out.str(), err.str()};
}

void CheckTextChecks(std::string_view text) {
  const bool survives = protect::SurvivesProtection(text);
  for (const bool show_position : {true, false}) {
    const auto problem = admin::ProtectionProblem(text, show_position);
    FUZZ_CHECK(problem.has_value() != survives, "the protection check and the codec disagree");
    if (problem) FUZZ_CHECK(Printable(*problem), "an unprintable protection message");
  }
  if (const auto problem = admin::NameKeyProblem(text)) {
    FUZZ_CHECK(Printable(*problem), "an unprintable name key message");
  } else {
    const size_t blank = text.find(' ');
    FUZZ_CHECK(blank != std::string_view::npos && blank > 0 && blank + 1 < text.size() &&
                   admin::LettersOnly(text.substr(0, blank)) &&
                   admin::LettersOnly(text.substr(blank + 1)) && survives,
               "a name key passes that is not a first name, a blank and a last name");
  }
  if (const auto problem = admin::TypingProblem(text)) {
    FUZZ_CHECK(Printable(*problem), "an unprintable typing message");
  } else {
    FUZZ_CHECK(text.size() <= 255, "a pass-name passes that no prompt takes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string quoted = admin::Quoted(input);
  FUZZ_CHECK(Printable(quoted) && quoted.starts_with('"') && quoted.ends_with('"'),
             "a quoted text is not printable");
  FUZZ_CHECK(Unquoted(quoted) == input, "a quoted text does not unquote to the text");

  const std::vector<std::string> input_lines = admin::SplitInputLines(input);
  bool plain = true;
  for (const std::string& line : input_lines) {
    FUZZ_CHECK(line.find('\n') == std::string::npos, "an input line holds LF");
    plain = plain && !line.ends_with('\r');
  }
  if (plain) {
    FUZZ_CHECK(admin::SplitInputLines(Joined(input_lines, "\n")) == input_lines,
               "input lines written out split to other lines");
  }
  const std::vector<std::string> dos_lines = admin::SplitDosTextLines(input);
  for (const std::string& line : dos_lines) {
    FUZZ_CHECK(line.find_first_of("\r\x1A") == std::string::npos, "a DOS line holds CR or 1Ah");
  }
  FUZZ_CHECK(admin::SplitDosTextLines(Joined(dos_lines, "\r\n")) == dos_lines,
             "DOS lines written out split to other lines");

  CheckTextChecks(input);
  if (!input_lines.empty()) CheckTextChecks(input_lines.front());

  const Result protect = Run(admin::RunProtect, input);
  FUZZ_CHECK(protect.status == admin::kExitSuccess || protect.status == admin::kExitRefused,
             "protect ends with an undocumented status");
  if (protect.status == admin::kExitRefused) {
    FUZZ_CHECK(protect.out.empty(), "a refused protect wrote lines");
  } else {
    const Result restore = Run(admin::RunRestore, protect.out);
    FUZZ_CHECK(restore.status == admin::kExitSuccess, "restore refuses what protect wrote");
    FUZZ_CHECK(restore.out == Joined(input_lines, "\n"), "protect and restore change the lines");
  }
  const Result restore = Run(admin::RunRestore, input);
  FUZZ_CHECK(restore.status == admin::kExitSuccess || restore.status == admin::kExitRefused,
             "restore ends with an undocumented status");
  return 0;
}
