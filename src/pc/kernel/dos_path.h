#pragma once

// DOS names and paths, and how they land on the host. A DOS path is parsed into an optional
// drive letter and 8.3 components; every component is checked and upper-cased before any of
// it reaches the host, and each is looked up in its host directory in turn, so a typed path
// can only name entries below its drive's root. Host entries whose names are not valid 8.3
// names are invisible; the others are matched without regard to case.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/kernel/dos_error.h"

namespace quillbex::pc {

// A DOS path taken apart, before any host lookup.
struct DosPath {
  std::optional<char> drive;            // upper case, when the path names one
  bool absolute = false;                // begins with `\` or `/`
  std::vector<std::string> components;  // as typed, "." and ".." included
};

// Splits at `\` and `/`. A drive prefix that is not a letter, or an empty component (two
// separators in a row, also at the root: "\\", "C:/\") gives std::nullopt. One trailing
// separator after a name is dropped. So a path that ends in a separator and parses still
// parses with a name appended, to the same components and that name (the data directory
// relies on this: its files are named by appending to it).
std::optional<DosPath> ParseDosPath(std::string_view path);

// One component in canonical 8.3 form: upper case, name part cut to 8 and extension to 3,
// no trailing dot. std::nullopt for an invalid name (bad characters, several dots, empty
// name part). With `wildcards`, * and ? are accepted (a find pattern's last component).
std::optional<std::string> NormalizeComponent(std::string_view component, bool wildcards = false);

// The DOS name under which a host entry is seen, or std::nullopt when the entry is invisible
// to DOS (not a valid 8.3 name as it stands, apart from case).
std::optional<std::string> DosNameOfHostEntry(std::string_view host_name);

// The 11-byte directory form of an 8.3 name or pattern: name blank-padded to 8, extension to
// 3, each * turned into ? up to the end of its part. "." and ".." keep their dots.
// std::nullopt when the pattern is not a valid 8.3 pattern.
std::optional<std::string> DirectoryForm(std::string_view name_or_pattern);

// Whether an 11-byte directory-form name matches an 11-byte pattern (? matches any byte).
bool MatchesDirectoryForm(std::string_view name, std::string_view pattern);

bool HasWildcards(std::string_view text);

// Whether `path` equals `root` or lies below it; both absolute and free of symbolic links.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& root);

// The outcome of looking an entry up in a host directory.
struct HostEntry {
  std::filesystem::path path;  // with any symbolic link replaced by its canonical target
  std::filesystem::path link;  // the entry itself in its directory (what a deletion removes)
  struct stat info {};         // of the target
};

// The one rule for every existence test on the host: only "no such entry" (ENOENT, or
// ENOTDIR for a path through a file) means that a name is free. Any other failure of a lookup
// (EIO, EACCES, ESTALE, EINTR, ...) says nothing about the entry and must be reported as the
// failure it is, never taken as "not there".
bool IsNoSuchEntry(int host_errno);

// Finds the host entry that DOS sees as `dos_name` in `directory` (which lies within
// `root`). A match whose name is exactly `dos_name` is preferred, then the first in host name
// order. A symbolic link counts only when its target exists and lies within `root`; one that
// does not is kPathNotFound. No match: kFileNotFound. A lookup that fails otherwise (the
// directory cannot be read, or an entry's status cannot be had) gives the host error in
// `host_errno` and kAccessDenied.
DosResult<HostEntry> LookUpHostEntry(const std::filesystem::path& root,
                                     const std::filesystem::path& directory,
                                     const std::string& dos_name, int& host_errno);

// Checks a host entry seen in a listing: follows a symbolic link as LookUpHostEntry does, and
// fails as it does.
DosResult<HostEntry> CheckHostEntry(const std::filesystem::path& root,
                                    const std::filesystem::path& entry_path, int& host_errno);

// The visible entries of a host directory: DOS name and host name, one host entry per DOS
// name (chosen as LookUpHostEntry chooses), sorted by DOS name. Fails with the host errno.
struct ListedEntry {
  std::string dos_name;
  std::string host_name;
};
std::vector<ListedEntry> ListHostDirectory(const std::filesystem::path& directory, int& host_errno);

}  // namespace quillbex::pc
