#pragma once

// The times an administrator gives to --since and --until: a day ("2026-12-01"), a day and a
// time ("2026-12-01 08:00", or with a T), "today", "yesterday", or a time back from now
// ("-7d", "-2h", "-30m", "-2w"). Logons are recorded to the minute, in the host's local time.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "admin/log_stamp.h"

namespace quillbex::admin {

struct Moment {
  LogDate date;
  int hour = 0;
  int minute = 0;
  auto operator<=>(const Moment&) const = default;
};

inline Moment MomentOf(const LogStamp& stamp) { return {stamp.date, stamp.hour, stamp.minute}; }

// The host's local time now, to the minute.
Moment LocalNow();

enum class BoundSide { kSince, kUntil };

// The first minute (kSince) or the last (kUntil) that the text names, or std::nullopt when it
// names none.
std::optional<Moment> ParseTimeBound(std::string_view text, BoundSide side, const Moment& now);

// What the forms are, for a message about a text that is none of them.
inline constexpr std::string_view kTimeBoundForms =
    "YYYY-MM-DD, \"YYYY-MM-DD HH:MM\", today, yesterday or -N followed by m, h, d or w";

}  // namespace quillbex::admin
