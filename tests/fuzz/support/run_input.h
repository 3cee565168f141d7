#pragma once

// The input of a fuzzed run, in a form that seed files can be written in by hand: sections
// separated by a line "%%". The first section is the key script; each further one starts with
// a header line and its body is the rest of the section:
//
//   file PATH        a host file of the drive with the body as its bytes
//   protected PATH   a protected file: each line of the body (ending at LF) as a protected line
//   long PATH        as protected, behind 4,000 other names (40 KB, more than one read-ahead)
//   program PATH     a program file whose settings block holds the body's five numbers
//                    (longest first name, longest last name, earliest month, day, year)
//   dir PATH         a directory
//   link PATH        a symbolic link whose target is the body's first line
//   env NAME         the environment variable LOGDIR, LOGCARD or COMSPEC with the body as value
//   tail             the body's words as the DOS command tail
//   option NAME      the option --NAME with the body as its value (machine, keyboard, adapter,
//                    ega-switches, mode, rows, cwd, clock)
//
// PATH is relative to the drive's host directory with `/` between components.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::fuzz {

struct DriveEntry {
  enum class Kind { kFile, kDirectory, kLink };
  Kind kind = Kind::kFile;
  std::string path;
  std::string bytes;  // a file's content, a link's target
};

struct RunInput {
  std::string keys;
  std::vector<DriveEntry> entries;
  std::map<std::string, std::string> environment;
  std::vector<std::string> tail;
  std::vector<std::string> options;  // "--name", "value", ...
};

RunInput ParseRunInput(std::string_view data);

// Lays the entries out below `drive`, which lies within `sandbox`. An entry that would land
// outside the sandbox (a path with "..", a link whose target could lead out of it) is left
// out, so that only the program under test can write outside the drive.
void LayOutDrive(const RunInput& input, const std::filesystem::path& drive,
                 const std::filesystem::path& sandbox);

}  // namespace quillbex::fuzz
