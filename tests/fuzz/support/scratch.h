#pragma once

// Host directories for the targets that touch files, and pictures of a directory tree to show
// that a run changed nothing where it must not write.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillbex::fuzz {

// A fresh directory of this process under $QUILLBEX_FUZZ_TMPDIR (else ./fuzz-tmp; it must
// keep user extended attributes), removed at exit.
const std::filesystem::path& ScratchRoot();

// Removes everything inside `directory` and leaves it empty.
void EmptyDirectory(const std::filesystem::path& directory);

// A host file's bytes (empty when it cannot be read), and a host file made or replaced with
// the bytes given.
std::string ReadHostFile(const std::filesystem::path& file);
void WriteHostFile(const std::filesystem::path& file, std::string_view bytes);

// One entry of a tree as seen without following links: its kind, permission bits, content
// (a file's bytes, a link's target) and its DOS attributes (the user.DOSATTRIB value).
struct TreeEntry {
  char kind = '?';  // 'f' file, 'd' directory, 'l' link, 'o' other
  unsigned mode = 0;
  std::string content;
  std::string dos_attributes;
  bool operator==(const TreeEntry&) const = default;
};

// Every entry below `root` by its path relative to it; entries at or below `excluded` (paths
// relative to root) are left out.
using TreeSnapshot = std::map<std::string, TreeEntry>;
TreeSnapshot SnapshotTree(const std::filesystem::path& root,
                          const std::vector<std::filesystem::path>& excluded = {});

// The first difference between two snapshots ("added X", "removed X", "changed X"), or the
// empty text when they are the same.
std::string FirstDifference(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace quillbex::fuzz
