#pragma once

// The names of the logon's files, as DOS names them. The administrator's tool finds the same
// files by these names.

#include <string_view>

namespace quillbex::logon::data_file {

inline constexpr std::string_view kAccessList = "ACC.ESS";
inline constexpr std::string_view kPassNames = "PASS.WRD";
inline constexpr std::string_view kHiddenLog = "LOG.ON";  // the protected log
inline constexpr std::string_view kPlainLog = "LOGONS.LOG";
inline constexpr std::string_view kClockCard = "CLOCKCAL.CRD";  // the clock-card setting

// In the drive's root: the program file, which carries the settings block, and the data
// directory taken when none is configured.
inline constexpr std::string_view kProgramFile = "QUILLBEX.EXE";
inline constexpr std::string_view kDefaultDataDirectory = "LOGDATA";

}  // namespace quillbex::logon::data_file
