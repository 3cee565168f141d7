#pragma once

// The gzip form of rotated log generations (zlib); log_file.h reads it.

#include <string>
#include <string_view>

namespace quillbex::admin {

// Whether the data begins as a gzip stream does.
bool IsGzipData(std::string_view data);

// Writes the gzip form of everything left to read on `in_fd` to `out_fd`. Throws AdminError
// (kExitUsage), naming `shown_as`, when reading, compressing or writing fails.
void CompressStream(int in_fd, int out_fd, const std::string& shown_as);

}  // namespace quillbex::admin
