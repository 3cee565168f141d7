#pragma once

// The code locations that the fatal error report names for the steps of the logon, one for
// each step, so that a report tells which step failed.

#include "console/runtime_error.h"

namespace quillbex::logon::at {

using console::CodeLocation;

inline constexpr CodeLocation kStartUp{"QUILLBEX", 0x1000, 0x0010};
inline constexpr CodeLocation kSwitches{"QUILLBEX", 0x1000, 0x0120};
inline constexpr CodeLocation kScreenHeight{"QUILLBEX", 0x1000, 0x0200};
inline constexpr CodeLocation kTextMode{"QUILLBEX", 0x1000, 0x0240};
inline constexpr CodeLocation kLogonSequence{"QUILLBEX", 0x1000, 0x0300};
inline constexpr CodeLocation kEnd{"QUILLBEX", 0x1000, 0x0400};
inline constexpr CodeLocation kAdapter{"QUILLBEX", 0x1000, 0x0500};
inline constexpr CodeLocation kScreenSave{"QUILLBEX", 0x1000, 0x0540};
inline constexpr CodeLocation kTitleWindow{"QUILLBEX", 0x1000, 0x0580};
inline constexpr CodeLocation kClockCard{"QUILLBEX", 0x1000, 0x05C0};
inline constexpr CodeLocation kDateTime{"QUILLBEX", 0x1000, 0x0600};
inline constexpr CodeLocation kDataDirectory{"QUILLBEX", 0x1180, 0x0010};
inline constexpr CodeLocation kProgramSettings{"QUILLBEX", 0x1220, 0x0010};
inline constexpr CodeLocation kPassNames{"QUILLBEX", 0x12C0, 0x0010};
inline constexpr CodeLocation kNames{"QUILLBEX", 0x12C0, 0x0180};
inline constexpr CodeLocation kAccessList{"QUILLBEX", 0x1390, 0x0010};
inline constexpr CodeLocation kLogonRecord{"QUILLBEX", 0x1430, 0x0010};

}  // namespace quillbex::logon::at
