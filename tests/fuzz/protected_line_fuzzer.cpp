// The protected-line codec. Properties: a protected line is never longer than its text; a text
// of the bytes 01h-7Fh without a run of more than 127 blanks comes back unchanged, and its
// fate in a protected file is that it is kept or split at a CR LF of its protected form;
// whatever a file's fate test calls kept does come back, and a line called split does hold
// CR LF; restoring any line either reports it corrupt or gives a text that is stable: it
// protects and restores to itself again whenever it is a text that comes back.

#include <algorithm>
#include <cstdint>
#include <string>

#include "protect/protected_file.h"
#include "protect/protected_line.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

// The texts the codec represents exactly, by the format's own limits.
bool Representable(std::string_view text) {
  size_t run = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
    run = c == ' ' ? run + 1 : 0;
    if (run > 127) return false;
  }
  return true;
}

void CheckText(std::string_view text) {
  const std::string line = protect::ProtectLine(text);
  FUZZ_CHECK(line.size() <= text.size(), "a protected line is longer than its text");
  const std::optional<std::string> restored = protect::RestoreLine(line);
  const protect::LineFate fate = protect::FateInProtectedFile(text);
  const bool holds_cr_lf = line.find("\r\n") != std::string::npos;
  if (Representable(text)) {
    FUZZ_CHECK(restored && *restored == text, "a representable text does not come back");
    FUZZ_CHECK(fate == (holds_cr_lf ? protect::LineFate::kSplit : protect::LineFate::kKept),
               "the fate of a representable text is neither kept nor split at its CR LF");
  }
  if (fate == protect::LineFate::kKept) {
    FUZZ_CHECK(restored && *restored == text && !holds_cr_lf, "a text called kept is not kept");
    const std::string file = protect::JoinProtectedLines(std::vector<std::string>{line});
    const std::vector<std::string> read = protect::SplitProtectedLines(file);
    FUZZ_CHECK(read.size() == 1 && read.front() == line, "a kept line does not read back alone");
  }
  if (fate == protect::LineFate::kSplit)
    FUZZ_CHECK(holds_cr_lf, "a line called split has no CR LF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckText(bytes);

  // The same bytes as a protected line read from a file.
  if (const std::optional<std::string> restored = protect::RestoreLine(bytes)) {
    if (restored->size() <= 32767 && protect::SurvivesProtection(*restored)) {
      const std::optional<std::string> again =
          protect::RestoreLine(protect::ProtectLine(*restored));
      FUZZ_CHECK(again && *again == *restored, "a restored text does not protect and restore");
    }
    if (restored->size() <= 32767) CheckText(*restored);
  }
  return 0;
}
