#pragma once

// The clock card: whether the system clock is kept by a self-setting card ("SC"), by nobody
// ("NC"), or set by a card program, which then runs once before the names are asked.

#include "logon/program_context.h"

namespace quillbex::logon {

inline constexpr const char* kSelfSettingCard = "SC";
inline constexpr const char* kNoClockCard = "NC";

// Sets CardSetting from LOGCARD, else from the first line of DataDir + CLOCKCAL.CRD (unless the
// data directory was typed at its prompt), else "SC". Any other value than exactly "SC" or "NC"
// names the card program: it is run when the file exists (the break keys untrapped meanwhile,
// its output on the screen at the cursor); otherwise two lines say so and the setting becomes
// "SC". A CLOCKCAL.CRD without a line is error 62.
void SetUpClockCard(ProgramContext& context);

}  // namespace quillbex::logon
