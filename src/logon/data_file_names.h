#pragma once

// The names of the logon's files in its data directory, as DOS names them. The
// administrator's tool finds the same files by these names.

#include <string_view>

namespace quillbex::logon::data_file {

inline constexpr std::string_view kAccessList = "ACC.ESS";
inline constexpr std::string_view kPassNames = "PASS.WRD";
inline constexpr std::string_view kHiddenLog = "LOG.ON";  // the protected log
inline constexpr std::string_view kPlainLog = "LOGONS.LOG";
inline constexpr std::string_view kClockCard = "CLOCKCAL.CRD";  // the clock-card setting

}  // namespace quillbex::logon::data_file
