#pragma once

// The resource limits the person who starts the program may have set (ulimit passes through a
// sudo rule): the program takes the most its hard limits allow, and refuses to start where
// they leave too little for a record to be written whole or its files to be opened. A write
// past the file-size limit then fails (EFBIG) and the record is taken back, as on a full disk,
// instead of the program dying with the record half written.

#include <sys/resource.h>

#include <optional>
#include <string>

namespace quillbex::host {

// The least each checked hard limit must allow.
inline constexpr rlim_t kLeastFileSize = rlim_t{1} << 20;  // bytes: room for logs to grow
inline constexpr rlim_t kLeastOpenFiles = 32;              // terminal, logs, transcript, ...
inline constexpr rlim_t kLeastCpuSeconds = 60;             // a logon that waits at its prompts
inline constexpr rlim_t kLeastStack = rlim_t{1} << 20;     // bytes: a stack overflow kills
// The stack the program takes when its soft limit is lower (the usual default).
inline constexpr rlim_t kWantedStack = rlim_t{8} << 20;

// Why the limits leave too little ("the hard limit on open files (-n) is 8, below 32"), or
// nothing when they leave enough. `hard` gives a resource's hard limit.
std::optional<std::string> LimitTooLow(rlim_t (*hard)(int resource));

// Ignores SIGXFSZ and raises every soft limit that matters to its hard limit. Throws
// UsageError when a hard limit is too low.
void TakeResourceLimits();

}  // namespace quillbex::host
