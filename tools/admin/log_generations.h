#pragma once

// The names of a log's rotated generations beside it in the data directory: "LOG.ON.1" is the
// newest, "LOG.ON.2" the one before it, and so on; a compressed generation adds ".gz"
// ("LOGONS.LOG.3.gz"). The logon program never opens them; rotate makes them, and the
// commands that read every generation find them by these names.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::admin {

inline constexpr std::string_view kCompressedSuffix = ".gz";

struct LogGeneration {
  int number = 0;  // 1 the newest rotated generation
  bool compressed = false;
  std::filesystem::path path;
};

// "LOG.ON.2" or "LOG.ON.2.gz" for the log "LOG.ON".
std::string GenerationName(std::string_view log_name, int number, bool compressed);

// The generation that the file name stands for, when it is one of the log's (the log's name
// matched without regard to case, as DOS names are); `path` is left empty.
std::optional<LogGeneration> ParseGenerationName(std::string_view file_name,
                                                 std::string_view log_name);

// The log's generations in the directory, oldest first (highest number first). Where a
// generation stands both compressed and not (a compression cut short), only the compressed
// one counts: it gets its name only once it is complete.
std::vector<LogGeneration> FindGenerations(const std::filesystem::path& directory,
                                           std::string_view log_name);

}  // namespace quillbex::admin
