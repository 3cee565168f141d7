// Preloaded (LD_PRELOAD) into a program under test to make the host fail where a test says,
// as a full or failing disk would. Set in the environment:
//
//   QUILLBEX_FAULT_FILE=NAME     writes (write, pwrite) to a file named NAME, in any directory:
//   QUILLBEX_FAULT_AFTER=N       the first N bytes are written, then
//   QUILLBEX_FAULT_ERRNO=E       every write fails with errno E (28 ENOSPC, 5 EIO);
//                                the write that crosses N writes up to N and reports that count
//   QUILLBEX_FAULT_KILL=1        instead of failing, the program is killed (SIGKILL), as by a
//                                power loss with N bytes on the disk
//   QUILLBEX_FAULT_DIRSYNC=E     fsync of a directory fails with errno E
//   QUILLBEX_FAULT_RENAME_KILL=S the program is killed (SIGKILL) as it renames a file whose
//                                name holds S (before the rename)
//
// One failing call, as a flaky disk or network share gives (a call of lstat, stat, access,
// realpath, openat, read, write, fsync or rename; open, pread, pwrite and the 64-bit forms
// counted as theirs):
//
//   QUILLBEX_FAULT_CALL=NAME     the call to fail, by the name above
//   QUILLBEX_FAULT_PATH=SUFFIX   only on a path that ends in SUFFIX (for read, write and fsync:
//                                the path of the descriptor's file; for rename: either path)
//   QUILLBEX_FAULT_NTH=N         the Nth such call fails (counted from 1), none other
//   QUILLBEX_FAULT_CALL_ERRNO=E  with errno E (5 EIO, 13 EACCES, 116 ESTALE, 4 EINTR, 2 ENOENT)
//
// Counting, to find the calls a run makes:
//
//   QUILLBEX_FAULT_COUNT=FILE    at exit, FILE gets one line "NAME SUFFIX COUNT" for each call
//   QUILLBEX_FAULT_SUFFIXES=S:T  and each of these path suffixes that it was made on
//
// Only tests load it; nothing in the programs knows of it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using ReadCall = ssize_t (*)(int, void*, size_t);
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using FdCall = int (*)(int);
using StatCall = int (*)(const char*, struct stat*);
using Stat64Call = int (*)(const char*, struct stat64*);
using AccessCall = int (*)(const char*, int);
using RealpathCall = char* (*)(const char*, char*);
using OpenCall = int (*)(const char*, int, ...);
using OpenatCall = int (*)(int, const char*, int, ...);
using RenameCall = int (*)(const char*, const char*);
using RenameatCall = int (*)(int, const char*, int, const char*);

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

long EnvNumber(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr ? otherwise : std::strtol(value, nullptr, 10);
}

// The path of the file open as `fd` into `target`; false when it has none.
bool DescriptorPath(int fd, char (&target)[4096]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return true;
}

// Whether writes to `fd` are to fail, and how many bytes may still pass.
bool Targeted(int fd) {
  const char* wanted = std::getenv("QUILLBEX_FAULT_FILE");
  if (wanted == nullptr) return false;
  char target[4096];
  if (!DescriptorPath(fd, target)) return false;
  const char* slash = std::strrchr(target, '/');
  return std::strcmp(slash == nullptr ? target : slash + 1, wanted) == 0;
}

long passed = 0;  // bytes written to targeted files so far

// How many of `size` bytes may be written; -1 with errno set when none may.
ssize_t Allowance(int fd, size_t size) {
  if (!Targeted(fd)) return static_cast<ssize_t>(size);
  const long limit = EnvNumber("QUILLBEX_FAULT_AFTER", 0);
  if (passed >= limit) {
    if (EnvNumber("QUILLBEX_FAULT_KILL", 0) != 0) raise(SIGKILL);
    errno = static_cast<int>(EnvNumber("QUILLBEX_FAULT_ERRNO", ENOSPC));
    return -1;
  }
  const auto room = static_cast<size_t>(limit - passed);
  return static_cast<ssize_t>(size < room ? size : room);
}

// The one failing call, and the counts of the counting run.
constexpr const char* kCallNames[] = {"lstat", "stat",  "access", "realpath", "openat",
                                      "read",  "write", "fsync",  "rename"};
enum Call { kLstat, kStat, kAccess, kRealpath, kOpenat, kRead, kWrite, kFsync, kRename, kCalls };
constexpr int kMaxSuffixes = 32;

bool EndsWith(const char* path, const char* suffix) {
  if (path == nullptr || suffix == nullptr || *suffix == '\0') return false;
  const size_t path_length = std::strlen(path);
  const size_t suffix_length = std::strlen(suffix);
  return path_length >= suffix_length &&
         std::strcmp(path + path_length - suffix_length, suffix) == 0;
}

std::atomic<long> matching_calls{0};             // calls of the failing kind on its path
std::atomic<long> counts[kCalls][kMaxSuffixes];  // the counting run's
thread_local bool inside = false;                // the library's own calls are not counted

// Counts the call on `path` (and `other`, for rename) and tells whether it is the one to fail;
// errno is then set.
bool Fails(Call call, const char* path, const char* other = nullptr) {
  if (inside) return false;
  inside = true;
  bool fail = false;
  if (const char* suffixes = std::getenv("QUILLBEX_FAULT_SUFFIXES")) {
    int index = 0;
    for (const char* start = suffixes; index < kMaxSuffixes; ++index) {
      const char* end = std::strchr(start, ':');
      const std::string suffix(start, end == nullptr ? std::strlen(start) : end - start);
      if (EndsWith(path, suffix.c_str()) || EndsWith(other, suffix.c_str())) ++counts[call][index];
      if (end == nullptr) break;
      start = end + 1;
    }
  }
  const char* wanted = std::getenv("QUILLBEX_FAULT_CALL");
  const char* suffix = std::getenv("QUILLBEX_FAULT_PATH");
  if (wanted != nullptr && std::strcmp(wanted, kCallNames[call]) == 0 &&
      (EndsWith(path, suffix) || EndsWith(other, suffix))) {
    if (++matching_calls == EnvNumber("QUILLBEX_FAULT_NTH", 0)) {
      fail = true;
    }
  }
  inside = false;
  if (fail) errno = static_cast<int>(EnvNumber("QUILLBEX_FAULT_CALL_ERRNO", EIO));
  return fail;
}

bool FailsOnDescriptor(Call call, int fd) {
  if (inside || (std::getenv("QUILLBEX_FAULT_CALL") == nullptr &&
                 std::getenv("QUILLBEX_FAULT_SUFFIXES") == nullptr)) {
    return false;
  }
  char target[4096];
  if (!DescriptorPath(fd, target)) return false;
  return Fails(call, target);
}

__attribute__((destructor)) void WriteCounts() {
  const char* file = std::getenv("QUILLBEX_FAULT_COUNT");
  const char* suffixes = std::getenv("QUILLBEX_FAULT_SUFFIXES");
  if (file == nullptr || suffixes == nullptr) return;
  inside = true;
  FILE* out = std::fopen(file, "w");
  if (out == nullptr) return;
  int index = 0;
  for (const char* start = suffixes; index < kMaxSuffixes; ++index) {
    const char* end = std::strchr(start, ':');
    const std::string suffix(start, end == nullptr ? std::strlen(start) : end - start);
    for (int call = 0; call < kCalls; ++call) {
      const long count = counts[call][index];
      if (count > 0) std::fprintf(out, "%s %s %ld\n", kCallNames[call], suffix.c_str(), count);
    }
    if (end == nullptr) break;
    start = end + 1;
  }
  std::fclose(out);
}

// The mode argument of an open that creates.
mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const WriteCall next = Next<WriteCall>("write");
  if (FailsOnDescriptor(kWrite, fd)) return -1;
  const ssize_t allowed = Allowance(fd, size);
  if (allowed < 0) return -1;
  const ssize_t written = next(fd, data, static_cast<size_t>(allowed));
  if (written > 0 && Targeted(fd)) passed += written;
  return written;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const PwriteCall next = Next<PwriteCall>("pwrite");
  if (FailsOnDescriptor(kWrite, fd)) return -1;
  const ssize_t allowed = Allowance(fd, size);
  if (allowed < 0) return -1;
  const ssize_t written = next(fd, data, static_cast<size_t>(allowed), offset);
  if (written > 0 && Targeted(fd)) passed += written;
  return written;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  return pwrite(fd, data, size, offset);
}

ssize_t read(int fd, void* data, size_t size) {
  static const ReadCall next = Next<ReadCall>("read");
  if (FailsOnDescriptor(kRead, fd)) return -1;
  return next(fd, data, size);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  static const PreadCall next = Next<PreadCall>("pread");
  if (FailsOnDescriptor(kRead, fd)) return -1;
  return next(fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  return pread(fd, data, size, offset);
}

int fsync(int fd) {
  static const FdCall next = Next<FdCall>("fsync");
  if (FailsOnDescriptor(kFsync, fd)) return -1;
  struct stat status {};
  const long failure = EnvNumber("QUILLBEX_FAULT_DIRSYNC", 0);
  if (failure != 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = static_cast<int>(failure);
    return -1;
  }
  return next(fd);
}

int lstat(const char* path, struct stat* info) {
  static const StatCall next = Next<StatCall>("lstat");
  if (Fails(kLstat, path)) return -1;
  return next(path, info);
}

int lstat64(const char* path, struct stat64* info) {
  static const Stat64Call next = Next<Stat64Call>("lstat64");
  if (Fails(kLstat, path)) return -1;
  return next(path, info);
}

int stat(const char* path, struct stat* info) {
  static const StatCall next = Next<StatCall>("stat");
  if (Fails(kStat, path)) return -1;
  return next(path, info);
}

int stat64(const char* path, struct stat64* info) {
  static const Stat64Call next = Next<Stat64Call>("stat64");
  if (Fails(kStat, path)) return -1;
  return next(path, info);
}

int access(const char* path, int mode) {
  static const AccessCall next = Next<AccessCall>("access");
  if (Fails(kAccess, path)) return -1;
  return next(path, mode);
}

char* realpath(const char* path, char* resolved) {
  static const RealpathCall next = Next<RealpathCall>("realpath");
  if (Fails(kRealpath, path)) return nullptr;
  return next(path, resolved);
}

// The open family: the mode argument stands only after the flags of an open that creates.
#define QUILLBEX_OPEN_MODE(flags, mode) \
  mode_t mode = 0;                      \
  do {                                  \
    va_list arguments;                  \
    va_start(arguments, flags);         \
    mode = ModeOf(flags, arguments);    \
    va_end(arguments);                  \
  } while (false)

int open(const char* path, int flags, ...) {
  static const OpenCall next = Next<OpenCall>("open");
  QUILLBEX_OPEN_MODE(flags, mode);
  return Fails(kOpenat, path) ? -1 : next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const OpenCall next = Next<OpenCall>("open64");
  QUILLBEX_OPEN_MODE(flags, mode);
  return Fails(kOpenat, path) ? -1 : next(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  static const OpenatCall next = Next<OpenatCall>("openat");
  QUILLBEX_OPEN_MODE(flags, mode);
  return Fails(kOpenat, path) ? -1 : next(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  static const OpenatCall next = Next<OpenatCall>("openat64");
  QUILLBEX_OPEN_MODE(flags, mode);
  return Fails(kOpenat, path) ? -1 : next(directory, path, flags, mode);
}

int rename(const char* from, const char* to) {
  static const RenameCall next = Next<RenameCall>("rename");
  if (Fails(kRename, from, to)) return -1;
  return next(from, to);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  static const RenameatCall next = Next<RenameatCall>("renameat");
  const char* wanted = std::getenv("QUILLBEX_FAULT_RENAME_KILL");
  if (wanted != nullptr && *wanted != '\0' && std::strstr(from, wanted) != nullptr) {
    raise(SIGKILL);
  }
  return next(from_directory, from, to_directory, to);
}

}  // extern "C"
