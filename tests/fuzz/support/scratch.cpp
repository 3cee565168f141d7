/*
 * Makes and clears the host directories that a run may write in, and records directory trees as
 * sorted maps so that two of them can be compared. The scratch root is made on the first call of
 * its accessor and shared by the whole process. A caller takes a snapshot before and after a run
 * and asks for the first difference.
 */
#include "support/scratch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillbex::fuzz {
namespace fs = std::filesystem;

namespace {

fs::path MakeScratchRoot() {
  fs::path base = fs::current_path() / "fuzz-tmp";
  if (const char* dir = std::getenv("QUILLBEX_FUZZ_TMPDIR"); dir != nullptr && *dir != '\0') {
    base = dir;
  }
  fs::create_directories(base);
  std::string pattern = (fs::absolute(base) / "run-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so afterwards `pattern` holds the name of the directory
  // made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory in " + base.string());
  }
  return fs::canonical(pattern);
}

void RemoveScratchRoot() {
  std::error_code ignored;
  fs::remove_all(ScratchRoot(), ignored);
}

std::string DosAttributes(const fs::path& entry) {
  char value[64];
  const ssize_t size = lgetxattr(entry.c_str(), "user.DOSATTRIB", value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<size_t>(size));
}

bool IsExcluded(const fs::path& relative, const std::vector<fs::path>& excluded) {
  for (const fs::path& e : excluded) {
    // Compares whole path components: excluding "logs" covers "logs" and "logs/a" but not "logs2".
    auto mismatch = std::mismatch(e.begin(), e.end(), relative.begin(), relative.end());
    if (mismatch.first == e.end()) return true;
  }
  return false;
}

}  // namespace

const fs::path& ScratchRoot() {
  // If making the directory throws, the static stays uninitialised and the next call tries again.
  static const fs::path root = [] {
    fs::path made = MakeScratchRoot();
    std::atexit(RemoveScratchRoot);
    return made;
  }();
  return root;
}

std::string ReadHostFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteHostFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void EmptyDirectory(const fs::path& directory) {
  // Links and modes may have been left by a run: make directories writable on the way.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    // Setting permissions follows links, so links are passed over here; otherwise the mode of a
    // target outside the directory would change.
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(entry.path(), error);
  }
}

TreeSnapshot SnapshotTree(const fs::path& root, const std::vector<fs::path>& excluded) {
  TreeSnapshot snapshot;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(root);
    if (IsExcluded(relative, excluded)) {
      // Must come before the iterator's next step, which would otherwise enter the excluded
      // directory.
      if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
      continue;
    }
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    TreeEntry entry;
    entry.mode = info.st_mode & 07777;
    if (S_ISREG(info.st_mode)) {
      entry.kind = 'f';
      entry.content = ReadHostFile(it->path());
    } else if (S_ISDIR(info.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISLNK(info.st_mode)) {
      entry.kind = 'l';
      entry.content = fs::read_symlink(it->path(), error).string();
    } else {
      // FIFOs, sockets and devices are recorded by kind and mode only, since opening a FIFO to
      // read it could block.
      entry.kind = 'o';
    }
    if (!S_ISLNK(info.st_mode)) entry.dos_attributes = DosAttributes(it->path());
    snapshot[relative.string()] = std::move(entry);
  }
  return snapshot;
}

std::string FirstDifference(const TreeSnapshot& before, const TreeSnapshot& after) {
  // This loop runs to its end before additions are looked for, so a changed "z" is reported ahead
  // of an added "a".
  for (const auto& [path, entry] : before) {
    const auto found = after.find(path);
    if (found == after.end()) return "removed " + path;
    if (!(found->second == entry)) return "changed " + path;
  }
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) return "added " + path;
  }
  return {};
}

}  // namespace quillbex::fuzz
