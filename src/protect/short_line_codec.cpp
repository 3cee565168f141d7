#include "protect/short_line_codec.h"

namespace quillbex::protect {

namespace {

// A path's two functions.
struct PathCode {
  bool (*protect)(std::string_view, std::string&);
  bool (*restore)(std::string_view, std::string&);
};

// By CodecPath: looked up at every line, which a search or a switch would make cost as much
// as some short lines take.
constexpr PathCode kCodeOf[] = {
    {short_line::portable::Protect, short_line::portable::Restore},
    {short_line::sse2::Protect, short_line::sse2::Restore},
    {short_line::avx2::Protect, short_line::avx2::Restore},
    {short_line::avx512::Protect, short_line::avx512::Restore},
};
static_assert(static_cast<int>(CodecPath::kPortable) == 0 &&
              static_cast<int>(CodecPath::kSse2) == 1 && static_cast<int>(CodecPath::kAvx2) == 2 &&
              static_cast<int>(CodecPath::kAvx512) == 3);

const PathCode& CodeOf(CodecPath path) { return kCodeOf[static_cast<int>(path)]; }

// The path in use is always one the processor runs; tests may change it between lines.
const PathCode& ActiveCode() { return CodeOf(ActiveCodecPath()); }

}  // namespace

bool ProtectShortLine(std::string_view text, std::string& line) {
  return ActiveCode().protect(text, line);
}

// A path the processor does not run declines, as for a line it cannot take.
bool ProtectShortLine(CodecPath path, std::string_view text, std::string& line) {
  return ProcessorRuns(path) && CodeOf(path).protect(text, line);
}

bool RestoreShortLine(CodecPath path, std::string_view line, std::string& text) {
  return ProcessorRuns(path) && CodeOf(path).restore(line, text);
}

bool RestoreShortLine(std::string_view line, std::string& text) {
  return ActiveCode().restore(line, text);
}

}  // namespace quillbex::protect
