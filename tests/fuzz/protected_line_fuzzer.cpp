// The protected-line codec. Properties: every way of coding a line (ProtectLine and RestoreLine,
// their reused-buffer forms, the short-line code of every codec path the processor runs, the access
// list's matcher) gives what the definition gives, built here from the transforms themselves
// (blanks compressed, bytes reversed, rotated left twice, scrambled); a protected line is never
// longer than its text; a text of the bytes 01h-7Fh without a run of more than 127 blanks comes
// back unchanged, and its fate in a protected file is that it is kept or split at a CR LF of its
// protected form; whatever the fate test calls kept does come back, and a line called split does
// hold CR LF; restoring any line either reports it corrupt or gives a text that protects and
// restores to itself again whenever it is a text that comes back.

#include <algorithm>
#include <cstdint>
#include <string>

#include "protect/byte_span.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"
#include "protect/restored_text_matcher.h"
#include "protect/scrambling.h"
#include "protect/short_line_codec.h"
#include "protect/space_compression.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

using protect::ByteSpan;
using Verdict = protect::RestoredTextMatcher::Verdict;

std::string DefinedProtection(std::string_view text) {
  std::string line(text);
  line.resize(static_cast<size_t>(protect::CompressBlanks(ByteSpan(line))));
  protect::ReverseText(ByteSpan(line));
  protect::RotateLeft(ByteSpan(line));
  protect::RotateLeft(ByteSpan(line));
  protect::Scramble(ByteSpan(line));
  return line;
}

std::optional<std::string> DefinedRestoration(std::string_view line) {
  std::string compressed(line);
  protect::Unscramble(ByteSpan(compressed));
  protect::RotateRight(ByteSpan(compressed));
  protect::RotateRight(ByteSpan(compressed));
  protect::ReverseText(ByteSpan(compressed));
  const int16_t length = protect::ExpandedLength(ByteSpan(std::string_view(compressed)));
  if (length < 0) return std::nullopt;
  std::string text(static_cast<size_t>(length), '\0');
  protect::ExpandBlanks(ByteSpan(std::string_view(compressed)), ByteSpan(text));
  return text;
}

// Every coding of the text and of the line against the definition.
void CheckAgainstDefinition(std::string_view text, std::string_view line) {
  const std::string protection = DefinedProtection(text);
  FUZZ_CHECK(protect::ProtectLine(text) == protection, "ProtectLine differs from the definition");
  static std::string reused_line = "left from before";
  protect::ProtectLineInto(text, reused_line);
  FUZZ_CHECK(reused_line == protection, "ProtectLineInto differs from the definition");
  for (const protect::CodecPath path : protect::PathsThisProcessorRuns()) {
    std::string short_line = "untouched";
    if (protect::ProtectShortLine(path, text, short_line)) {
      FUZZ_CHECK(short_line == protection, "a codec path's short-line code protects otherwise");
    } else {
      FUZZ_CHECK(short_line == "untouched", "a declining short-line code changed its output");
    }
  }

  const std::optional<std::string> restoration = DefinedRestoration(line);
  FUZZ_CHECK(protect::RestoreLine(line) == restoration, "RestoreLine differs from the definition");
  static std::string reused_text = "left from before";
  const std::string before = reused_text;
  const bool restored = protect::RestoreLineInto(line, reused_text);
  FUZZ_CHECK(
      restored == restoration.has_value() && reused_text == (restoration ? *restoration : before),
      "RestoreLineInto differs from the definition");
  for (const protect::CodecPath path : protect::PathsThisProcessorRuns()) {
    std::string short_text = "untouched";
    if (protect::RestoreShortLine(path, line, short_text)) {
      FUZZ_CHECK(restoration && short_text == *restoration,
                 "a codec path's short-line code restores otherwise");
    } else {
      FUZZ_CHECK(short_text == "untouched", "a declining short-line code changed its output");
    }
  }

  // The matcher's verdict on the line, and on the text's own line, for a few texts: the text,
  // its first half and what the line restores to.
  const auto verdict = [](const std::optional<std::string>& restored, std::string_view wanted) {
    return !restored ? Verdict::kCorrupt : *restored == wanted ? Verdict::kMatch : Verdict::kOther;
  };
  const std::optional<std::string> own_restoration = DefinedRestoration(protection);
  const std::string restored_text = restoration.value_or("");
  for (const std::string_view candidate :
       {text, text.substr(0, text.size() / 2), std::string_view(restored_text)}) {
    const protect::RestoredTextMatcher matcher(candidate);
    FUZZ_CHECK(matcher.Check(line) == verdict(restoration, candidate),
               "the matcher judges a line otherwise");
    FUZZ_CHECK(matcher.Check(protection) == verdict(own_restoration, candidate),
               "the matcher judges a text's own line otherwise");
  }
}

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
  CheckAgainstDefinition(bytes, bytes);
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
