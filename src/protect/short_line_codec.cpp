#include "protect/short_line_codec.h"

namespace quillbex::protect {

// A path the processor does not run declines, as for a line it cannot take.
bool ProtectShortLine(CodecPath path, std::string_view text, std::string& line) {
  if (!ProcessorRuns(path)) return false;
  switch (path) {
    case CodecPath::kAvx512:
      return short_line::avx512::Protect(text, line);
    case CodecPath::kAvx2:
      return short_line::avx2::Protect(text, line);
    case CodecPath::kSse2:
      return short_line::sse2::Protect(text, line);
    case CodecPath::kPortable:
      break;
  }
  return short_line::portable::Protect(text, line);
}

bool RestoreShortLine(CodecPath path, std::string_view line, std::string& text) {
  if (!ProcessorRuns(path)) return false;
  switch (path) {
    case CodecPath::kAvx512:
      return short_line::avx512::Restore(line, text);
    case CodecPath::kAvx2:
      return short_line::avx2::Restore(line, text);
    case CodecPath::kSse2:
      return short_line::sse2::Restore(line, text);
    case CodecPath::kPortable:
      break;
  }
  return short_line::portable::Restore(line, text);
}

namespace {

// The path in use, as its two functions: looked up once for each line it would cost more than
// some short lines take.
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

bool RestoreShortLine(std::string_view line, std::string& text) {
  return ActiveCode().restore(line, text);
}

}  // namespace quillbex::protect
