#pragma once

// Rotating the two logs of a data directory together, so that they stay a pair.

#include <filesystem>

#include "admin/command_table.h"
#include "admin/io.h"

namespace quillbex::admin {

struct RotateOptions {
  int keep = 4;           // rotated generations kept of each log
  bool compress = false;  // the new generation 1 compressed (gzip)
};

// Under the stations' record locks on both logs (LOGONS.LOG first, as the stations take them),
// renames each log to generation 1 (the older generations each one further on, those beyond
// `keep` removed) and puts an empty log in its place, LOG.ON with its protected attributes,
// each with the old one's mode and owner. A logon that comes meanwhile waits and then lands
// whole in the new logs; one before it stands whole in generation 1 of both. Logs that are
// both empty are left alone. With `compress`, generation 1 is then compressed, once no
// station can write to it any more.
int RunRotate(const Io& io, const std::filesystem::path& directory, const RotateOptions& options);

// rotate.
void AddRotateCommand(CommandTable& table);

}  // namespace quillbex::admin
