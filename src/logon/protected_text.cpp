/*
 * Converts between Text and the protect functions' strings; a corrupt line gives no value, which
 * callers can tell from an empty text.
 */
#include "logon/protected_text.h"

#include "protect/protected_line.h"

namespace quillbex::logon {

Text ProtectText(const Text& text) { return Text(protect::ProtectLine(text.View())); }

std::optional<Text> RestoreText(const Text& line) {
  std::optional<std::string> restored = protect::RestoreLine(line.View());
  if (!restored) return std::nullopt;
  return Text(*restored);
}

}  // namespace quillbex::logon
