#pragma once

// Name entry: the first and the last name of the person at the keyboard, checked for length
// and letters and then against the access list; and the two pass-names of PASS.WRD, which let
// an administrator through without any record.

#include <cstdint>

#include "logon/program_context.h"

namespace quillbex::logon {

// Fills both names exactly as typed. Sets BypassFlag to 20 when the two pass-names were
// entered; otherwise the name has passed the access check when it returns (a name that may
// not pass never returns).
void AskNames(ProgramContext& context, Text& first_name, Text& last_name);

// Fills both pass-names from DataDir + PASS.WRD, or leaves them empty when the data directory
// holds no entry of that name or the file is corrupt or short. A file found ends with the
// attributes 7. Anything else under the name, or a file that cannot be read, ends the program
// with the fatal error report: no pass-name comes from a file that was not read.
void ReadPassNames(ProgramContext& context, Text& first_pass_name, Text& second_pass_name);

// kAllLetters (0) when every byte is a letter A-Z or a-z (the empty text included),
// kNotAllLetters (1) otherwise.
inline constexpr int16_t kAllLetters = 0;
inline constexpr int16_t kNotAllLetters = 1;
int16_t CheckLetters(const Text& text);

}  // namespace quillbex::logon
