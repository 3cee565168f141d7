#pragma once

// Whether the texts an administrator hands in can be written to the protected files and
// still do what they are meant for at the logon prompts.

#include <optional>
#include <string>
#include <string_view>

namespace quillbex::admin {

// Why a text does not come back from a protected file as it went in (a byte of 0x80 or above,
// a run of more than 127 blanks, a zero byte before a single blank, a protected form holding
// CR LF, too long), or std::nullopt when it does. With `show_position` the reason names the
// column and byte; without it (for secrets) it names only the kind of fault.
std::optional<std::string> ProtectionProblem(std::string_view text, bool show_position);

// Why the logon program could never match this name key (it compares the first name typed,
// one blank and the last name typed, each part made of the letters A-Z and a-z), or why the
// access list cannot carry it; std::nullopt for a good key.
std::optional<std::string> NameKeyProblem(std::string_view key);

// Whether the text consists of the letters A-Z and a-z only (the empty text does).
bool LettersOnly(std::string_view text);

// Why a pass-name could never be typed at a name prompt, which takes at most 255 characters
// of codes 32-255 and a few control characters; std::nullopt when it can be typed. Says
// nothing of the text itself.
std::optional<std::string> TypingProblem(std::string_view text);

}  // namespace quillbex::admin
