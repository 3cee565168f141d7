#pragma once

// The protected lines of ACC.ESS, PASS.WRD and LOG.ON, as the logon's texts.

#include <optional>

#include "console/text.h"

namespace quillbex::logon {

using console::Text;

// The protected form of a line, as it is written to LOG.ON (followed by CR LF).
Text ProtectText(const Text& text);

// The text of a protected line as read (without its CR LF); nothing when the line is corrupt.
std::optional<Text> RestoreText(const Text& line);

}  // namespace quillbex::logon
