#include "admin/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "admin/descriptor.h"
#include "admin/leftover_guard.h"
#include "logon/data_file_names.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

void WriteAll(int fd, std::string_view data, const fs::path& path) {
  while (!data.empty()) {
    // One write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues
    // with the other 5904. An interrupted call is simply repeated.
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot write", errno);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only a to z change, whatever the locale; bytes of 0x80 and above are compared as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

namespace {

// Earlier runs' new files, left under a temporary name when a run was killed: "." + the
// file's name + ".new-" + six characters.
std::string TemporaryPrefix(const fs::path& path) {
  std::string prefix = ".";
  prefix += path.filename().string();
  prefix += ".new-";
  return prefix;
}
constexpr std::size_t kTemporarySuffixLength = 6;

// Cleaning is a courtesy: when the directory cannot be listed, it returns quietly and the
// replacement goes on.
void RemoveLeftovers(int directory, const fs::path& path) {
  const std::string prefix = TemporaryPrefix(path);
  // A second descriptor is opened for the listing because closedir closes the one it was given,
  // and the caller still needs its own.
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  // Names are collected first and removed after the listing is closed, so deleting does not
  // disturb the reading.
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name(entry->d_name);
    if (name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix)) {
      leftovers.emplace_back(name);
    }
  }
  ::closedir(entries);
  for (const std::string& name : leftovers) {
    struct stat status {};
    // Only a plain file of ours: never a link or a directory that happens to match.
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
      ::unlinkat(directory, name.c_str(), 0);
    }
  }
}

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // sizeof counts the end zero: 62 characters make 63, and 63 - 2 = 61 is the last valid index.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) suffix += kLetters[pick(random)];
  return suffix;
}

// A new file in the directory: without a name (O_TMPFILE) where the filesystem makes one,
// else under a temporary name, which `temporary` then holds.
Descriptor MakeNewFile(int directory, const fs::path& path, std::string& temporary) {
  // Mode 0600 keeps the contents private until the final owner and mode are set.
  const int nameless = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (nameless >= 0) return Descriptor(nameless);
  // These three errors mean that nameless files are not supported here, so the named way is tried.
  // Others, such as a missing right to write, would stop that way too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    Fail(path, "cannot create a new file beside it", errno);
  }
  for (;;) {
    temporary = TemporaryPrefix(path) + RandomSuffix();
    const int named = ::openat(directory, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named >= 0) return Descriptor(named);
    // O_EXCL refuses a name already in use; another suffix is then drawn.
    if (errno != EEXIST) Fail(path, "cannot create a new file beside it", errno);
  }
}

// Gives the complete nameless file a name: the file's own when it has none yet, else a
// temporary one that the rename then puts over it.
void NameNewFile(const Descriptor& file, int directory, const fs::path& path,
                 std::string& temporary) {
  // linkat follows this link to the open file, which has no other path; it needs /proc to be
  // mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
  const std::string name = path.filename().string();
  struct stat old {};
  if (::fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    // linkat never overwrites. Success leaves `temporary` empty, so no rename follows; EEXIST
    // means the name appeared meanwhile, and the rename way is taken.
    if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) Fail(path, "cannot write", errno);
  }
  for (;;) {
    temporary = TemporaryPrefix(path) + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), directory, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return;
    }
    if (errno != EEXIST) Fail(path, "cannot write", errno);
  }
}

}  // namespace

void ReplaceFile(const fs::path& path, std::string_view data, const Replacement& replacement) {
  const fs::path directory_path = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const Descriptor directory(::open(directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() < 0) Fail(path, "cannot open its directory", errno);
  RemoveLeftovers(directory.Get(), path);

  const std::string name = path.filename().string();
  std::string temporary;
  Descriptor file = MakeNewFile(directory.Get(), path, temporary);
  const bool nameless = temporary.empty();
  LeftoverGuard guard(directory.Get(), TemporaryPrefix(path), file.Get());
  try {
    // The old file's owner keeps it: a list edited by root must stay readable by the account
    // the logon program runs as. Without the right to give it away, the new file is ours.
    struct stat old {};
    if (::fstatat(directory.Get(), name.c_str(), &old, 0) == 0) {
      if (::fchown(file.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        Fail(path, "cannot keep its owner", errno);
      }
    }
    if (::fchmod(file.Get(), replacement.mode) != 0) Fail(path, "cannot set its mode", errno);
    WriteAll(file.Get(), data, path);
    if (replacement.dos_attributes) {
      if (const std::error_code error =
              pc::WriteHostAttributes(file.Get(), *replacement.dos_attributes)) {
        Fail(path, "cannot store its DOS attributes", error.value());
      }
    }
    if (::fsync(file.Get()) != 0) Fail(path, "cannot sync", errno);
    if (nameless) NameNewFile(file, directory.Get(), path, temporary);
    if (::close(file.Release()) != 0) Fail(path, "cannot write", errno);
    if (!temporary.empty() &&
        ::renameat(directory.Get(), temporary.c_str(), directory.Get(), name.c_str()) != 0) {
      Fail(path, "cannot replace", errno);
    }
  } catch (...) {
    if (!temporary.empty()) ::unlinkat(directory.Get(), temporary.c_str(), 0);
    throw;
  }
  guard.Disarm();
  // The new name reaches the disk only with the directory. A filesystem whose directories
  // cannot be synced (EINVAL) keeps its names without it.
  if (::fsync(directory.Get()) != 0 && errno != EINVAL) {
    Fail(path, "written, but its directory cannot be synced, so the change may not last", errno);
  }
}

mode_t ModeToKeep(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a new
  // file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

namespace {

// The directory entry that `path` names, links not followed: `path` itself when something
// stands there, else the entry whose name matches without regard to case, else `path`.
fs::path DosEntry(const fs::path& path) {
  std::error_code error;
  // The status of the link itself is asked, so a dangling link counts as standing there. An exact
  // name wins before any search without regard to case.
  if (fs::exists(fs::symlink_status(path, error))) return path;
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Without a directory the path goes back unchanged, and the later open reports the error.
  if (!fs::is_directory(directory, error)) return path;
  return FindDosName(directory, path.filename().string()).value_or(path);
}

}  // namespace

fs::path ResolveDosFile(const fs::path& path) {
  const fs::path entry = DosEntry(path);
  std::error_code error;
  if (fs::is_symlink(entry, error)) {
    // For a dangling link this fails, and the link's own path is returned.
    fs::path target = fs::canonical(entry, error);
    if (!error) return target;
  }
  return entry;
}

void RefuseToWriteThroughLink(const fs::path& path) {
  // Uses the same lookup as ResolveDosFile, so a link named acc.ess is found when ACC.ESS was
  // typed.
  const fs::path entry = DosEntry(path);
  std::error_code error;
  if (fs::is_symlink(entry, error)) {
    throw AdminError(kExitUsage, entry.string() +
                                     " is a symbolic link: the tool rewrites only a file that "
                                     "stands in the directory itself; put the file there instead");
  }
}

void RefuseToShowPassNames(const fs::path& file) {
  if (UpperAscii(file.filename().string()) == logon::data_file::kPassNames) {
    throw AdminError(kExitRefused, file.string() +
                                       " is the pass-name file: its lines are secrets and this "
                                       "command does not show them (use passnames to replace it)");
  }
}

std::optional<fs::path> FindDosName(const fs::path& directory, std::string_view dos_name) {
  const std::string wanted = UpperAscii(dos_name);
  std::optional<fs::path> found;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) Fail(directory, "cannot read the directory", error.value());
  for (const fs::directory_entry& entry : entries) {
    if (UpperAscii(entry.path().filename().string()) != wanted) continue;
    // Directory order is not fixed, so with both acc.ess and ACC.ESS present, taking the first
    // would be a matter of chance.
    if (found) {
      throw AdminError(kExitUsage, directory.string() + ": both " + found->filename().string() +
                                       " and " + entry.path().filename().string() + " stand for " +
                                       std::string(dos_name));
    }
    found = entry.path();
  }
  return found;
}

}  // namespace quillbex::admin
