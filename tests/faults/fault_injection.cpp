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
// Only tests load it; nothing in the programs knows of it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using FsyncCall = int (*)(int);
using RenameatCall = int (*)(int, const char*, int, const char*);

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

long EnvNumber(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr ? otherwise : std::strtol(value, nullptr, 10);
}

// Whether writes to `fd` are to fail, and how many bytes may still pass.
bool Targeted(int fd) {
  const char* wanted = std::getenv("QUILLBEX_FAULT_FILE");
  if (wanted == nullptr) return false;
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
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

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const WriteCall next = Next<WriteCall>("write");
  const ssize_t allowed = Allowance(fd, size);
  if (allowed < 0) return -1;
  const ssize_t written = next(fd, data, static_cast<size_t>(allowed));
  if (written > 0 && Targeted(fd)) passed += written;
  return written;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const PwriteCall next = Next<PwriteCall>("pwrite");
  const ssize_t allowed = Allowance(fd, size);
  if (allowed < 0) return -1;
  const ssize_t written = next(fd, data, static_cast<size_t>(allowed), offset);
  if (written > 0 && Targeted(fd)) passed += written;
  return written;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  return pwrite(fd, data, size, offset);
}

int fsync(int fd) {
  static const FsyncCall next = Next<FsyncCall>("fsync");
  struct stat status {};
  const long failure = EnvNumber("QUILLBEX_FAULT_DIRSYNC", 0);
  if (failure != 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = static_cast<int>(failure);
    return -1;
  }
  return next(fd);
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
