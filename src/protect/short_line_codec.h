#pragma once

// ProtectLine and RestoreLine for short lines, the whole line at once in registers, in the
// form for the codec path in use (see protect/codec_path.h) or one named; the general code in
// protected_line.cpp defines the results, and every path gives the same bytes. Each declines,
// returning false and leaving its output alone, whenever it cannot: a text or line longer than
// the path takes (64 bytes; the AVX-512 path also takes none below 3 bytes, nor a compressed
// text of fewer than 3), or (restoring) a corrupt line or one expanding beyond what the path
// takes.

#include <string>
#include <string_view>

#include "protect/codec_path.h"

namespace quillbex::protect {

bool ProtectShortLine(std::string_view text, std::string& line);
bool RestoreShortLine(std::string_view line, std::string& text);

// On a path the processor runs (ProcessorRuns), whichever is in use.
bool ProtectShortLine(CodecPath path, std::string_view text, std::string& line);
bool RestoreShortLine(CodecPath path, std::string_view line, std::string& text);

// Each path's own code, for the dispatch above.
namespace short_line {
#define QUILLBEX_DECLARE_SHORT_LINE_PATH(path)            \
  namespace path {                                        \
  bool Protect(std::string_view text, std::string& line); \
  bool Restore(std::string_view line, std::string& text); \
  }
QUILLBEX_DECLARE_SHORT_LINE_PATH(portable)
QUILLBEX_DECLARE_SHORT_LINE_PATH(sse2)
QUILLBEX_DECLARE_SHORT_LINE_PATH(avx2)
QUILLBEX_DECLARE_SHORT_LINE_PATH(avx512)
#undef QUILLBEX_DECLARE_SHORT_LINE_PATH
}  // namespace short_line

}  // namespace quillbex::protect
