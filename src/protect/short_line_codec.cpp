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

bool ProtectShortLine(std::string_view text, std::string& line) {
  return ProtectShortLine(ActiveCodecPath(), text, line);
}

bool RestoreShortLine(std::string_view line, std::string& text) {
  return RestoreShortLine(ActiveCodecPath(), line, text);
}

}  // namespace quillbex::protect
