#include "protect/short_line_codec.h"

namespace quillbex::protect {

namespace {

// A path's two functions. The path in use is kept as these, looked up again only when the
// path changes (tests change it): a lookup at every line would cost as much as some short
// lines take.
struct PathCode {
  CodecPath path;
  bool (*protect)(std::string_view, std::string&);
  bool (*restore)(std::string_view, std::string&);
};

PathCode CodeOf(CodecPath path) {
  switch (path) {
    case CodecPath::kAvx512:
      return {path, short_line::avx512::Protect, short_line::avx512::Restore};
    case CodecPath::kAvx2:
      return {path, short_line::avx2::Protect, short_line::avx2::Restore};
    case CodecPath::kSse2:
      return {path, short_line::sse2::Protect, short_line::sse2::Restore};
    case CodecPath::kPortable:
      break;
  }
  return {CodecPath::kPortable, short_line::portable::Protect, short_line::portable::Restore};
}

// The path in use is always one the processor runs; tests may change it between lines.
const PathCode& ActiveCode() {
  thread_local PathCode code = CodeOf(ActiveCodecPath());
  if (code.path != ActiveCodecPath()) code = CodeOf(ActiveCodecPath());
  return code;
}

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
