#pragma once

// ProtectLine and RestoreLine for short lines, the whole line at once in a vector register
// where the processor has byte compress and expand instructions (x86 with AVX-512 VBMI2 and GFNI);
// the general code in protected_line.cpp defines the results, and these give the same bytes. Each
// declines, returning false and leaving its output alone, whenever it cannot: another processor, a
// text or line outside 3 to 64 bytes, a compressed text of fewer than 3 bytes, or (restoring) a
// corrupt line or one expanding beyond 128 bytes.

#include <string>
#include <string_view>

namespace quillbex::protect {

bool ProtectShortLine(std::string_view text, std::string& line);
bool RestoreShortLine(std::string_view line, std::string& text);

}  // namespace quillbex::protect
