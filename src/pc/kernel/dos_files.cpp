// File services of the DOS kernel: handles (create, open, close, read, write, seek), deletion
// and attributes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::pc {
namespace {

// Maps DOS file calls onto host descriptors held in a table whose index is the DOS handle. Create,
// CreateNew and Open resolve a path with Locate, take the first empty slot and fill it with an
// OpenFile; Read, Write, Seek and Close reach that slot again through FileOf. The file position
// lives in the OpenFile and is passed to each host read or write, so the descriptor's own offset
// plays no part. Delete and the attribute calls work on paths alone and need no handle.
constexpr uint8_t kStorableAttributes =
    attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;
// Transfer counts are returned in 16 bits, so a request for 70000 bytes is cut to 65535 instead of
// wrapping.
constexpr size_t kMaxTransfer = std::numeric_limits<uint16_t>::max();

// Closes a host descriptor unless it was handed on.
class DescriptorGuard {
 public:
  explicit DescriptorGuard(int fd) : fd_(fd) {}
  ~DescriptorGuard() {
    if (fd_ >= 0) close(fd_);
  }
  DescriptorGuard(const DescriptorGuard&) = delete;
  DescriptorGuard& operator=(const DescriptorGuard&) = delete;
  // Hands ownership to the caller: the stored descriptor becomes -1, which the destructor leaves
  // alone.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

int HostOpenFlags(OpenAccess access) {
  switch (access) {
    case OpenAccess::kRead:
      return O_RDONLY;
    case OpenAccess::kWrite:
      return O_WRONLY;
    case OpenAccess::kReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

// Gives null for a handle below the first file handle, past the table or with an empty slot, and
// callers turn that into error 6. The pointer refers into the table itself, so it must not be used
// after Close has reset the slot.
OpenFile* DosKernel::Impl::FileOf(Handle handle) {
  if (handle < kFirstFileHandle || handle >= handles.size() || !handles[handle]) return nullptr;
  return &*handles[handle];
}

DosResult<DosKernel::Handle> DosKernel::Create(std::string_view path, uint8_t attributes) {
  return impl_->CreateFile(path, attributes, ExistingFile::kTruncate);
}

DosResult<DosKernel::Handle> DosKernel::CreateNew(std::string_view path, uint8_t attributes) {
  return impl_->CreateFile(path, attributes, ExistingFile::kRefuse);
}

// Serves both creation calls, which differ only in what happens when the name already exists:
// kTruncate empties the file, kRefuse returns error 80.
DosResult<DosKernel::Handle> DosKernel::Impl::CreateFile(std::string_view path, uint8_t attributes,
                                                         ExistingFile existing) {
  Impl& k = *this;
  k.Enter();
  if (path.empty()) return DosError::kPathNotFound;
  if (attributes & (attr::kVolume | attr::kDirectory)) return DosError::kAccessDenied;
  return k.Guarded([&]() -> DosResult<Handle> {
    auto found = k.Locate(path, LastComponent::kExact, true);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    // Directories are ruled out before the exists test, so CreateNew on a directory's name reports
    // 5 rather than 80.
    if (location.is_root() || location.is_directory()) return DosError::kAccessDenied;
    if (location.entry && existing == ExistingFile::kRefuse) return DosError::kFileExists;
    // The slot is found before the host is touched, so a full handle table neither creates a file
    // nor empties an existing one.
    const auto slot = std::find_if(k.handles.begin() + Impl::kFirstFileHandle, k.handles.end(),
                                   [](const auto& file) { return !file.has_value(); });
    if (slot == k.handles.end()) return DosError::kTooManyOpenFiles;

    const bool is_new = !location.entry;
    std::filesystem::path host;
    int fd = -1;
    if (is_new) {
      // A new entry gets the name in its DOS spelling; O_EXCL so that nothing that appeared
      // meanwhile (a link, or the same file made by another station) is followed or emptied.
      host = location.parent() / location.name;
      fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      // The name was free when Locate looked but has been taken since; CreateNew answers just as
      // if Locate had found it.
      if (fd < 0 && errno == EEXIST && existing == ExistingFile::kRefuse) {
        return DosError::kFileExists;
      }
    } else {
      if (!S_ISREG(location.entry->info.st_mode)) return DosError::kAccessDenied;
      // This has to come before the open, because O_TRUNC empties the file as part of opening it.
      if (k.StoredAttributes(*location.entry) & attr::kReadOnly) return DosError::kAccessDenied;
      host = location.entry->path;
      fd = open(host.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return k.HostError(errno, location.drive, true, DosError::kPathNotFound);
    // From here until release, a return on error closes the descriptor.
    DescriptorGuard guard(fd);
    // The file gets the attributes asked for. The archive bit is not kept up by this DOS: no
    // backup program runs on the machine, and a log the system creates stays at attributes 0.
    const std::error_code stored =
        WriteHostAttributes(host, static_cast<uint8_t>(attributes & kStorableAttributes));
    if (stored) {
      // Only a file made by this call is removed again; one that was there before keeps its
      // directory entry.
      if (is_new) unlink(host.c_str());
      return k.HostError(stored.value(), location.drive, true, DosError::kAccessDenied);
    }
    OpenFile file;
    // The table owns the descriptor from now on, and Close is what closes it.
    file.fd = guard.release();
    file.access = OpenAccess::kReadWrite;
    file.drive = location.drive;
    file.written = true;
    file.host = host;
    *slot = std::move(file);
    return static_cast<Handle>(slot - k.handles.begin());
  });
}

DosResult<DosKernel::Handle> DosKernel::Open(std::string_view path, OpenAccess access) {
  Impl& k = *impl_;
  k.Enter();
  // The access value may come straight from a caller's register, so numbers outside the
  // enumeration are refused before the path is looked at.
  if (static_cast<uint8_t>(access) > 2) return DosError::kInvalidAccessCode;
  if (path.empty()) return DosError::kFileNotFound;
  const bool writing = access != OpenAccess::kRead;
  return k.Guarded([&]() -> DosResult<Handle> {
    auto found = k.Locate(path, LastComponent::kExact, writing);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    if (!location.entry) return DosError::kFileNotFound;
    // Directories and anything that is not a plain file (a pipe or device would block or
    // never end) cannot be opened.
    if (!S_ISREG(location.entry->info.st_mode)) return DosError::kAccessDenied;
    if (writing && (k.StoredAttributes(*location.entry) & attr::kReadOnly)) {
      return DosError::kAccessDenied;
    }
    const auto slot = std::find_if(k.handles.begin() + Impl::kFirstFileHandle, k.handles.end(),
                                   [](const auto& file) { return !file.has_value(); });
    if (slot == k.handles.end()) return DosError::kTooManyOpenFiles;
    const std::filesystem::path& host = location.entry->path;
    bool medium_read_only = false;
    // O_NOFOLLOW makes the open fail if a symbolic link has taken the file's place since Locate
    // examined it.
    int fd = open(host.c_str(), HostOpenFlags(access) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EROFS) {
      // As on a write-protected disk, the open succeeds and the first write is refused.
      medium_read_only = true;
      fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    // After the read-only fallback, errno belongs to the second open, so that is the failure
    // reported.
    if (fd < 0) return k.HostError(errno, location.drive, writing, DosError::kFileNotFound);
    OpenFile file;
    file.fd = fd;
    // Keeps the access asked for even when the descriptor is read-only, so Write gets past its
    // access test and deals with medium_read_only itself.
    file.access = access;
    file.drive = location.drive;
    file.medium_read_only = medium_read_only;
    file.host = host;
    *slot = std::move(file);
    return static_cast<Handle>(slot - k.handles.begin());
  });
}

DosStatus DosKernel::Close(Handle handle) {
  Impl& k = *impl_;
  k.Enter();
  OpenFile* file = k.FileOf(handle);
  if (file == nullptr) return DosError::kInvalidHandle;
  close(file->fd);
  // Emptying the slot frees the number. As the search for a slot starts at the lowest, closing the
  // first of two open files makes the next open return that first handle again.
  k.handles[handle].reset();
  return DosStatus::Ok();
}

DosResult<uint16_t> DosKernel::Read(Handle handle, std::span<uint8_t> buffer) {
  Impl& k = *impl_;
  k.Enter();
  if (k.FileOf(handle) == nullptr) return DosError::kInvalidHandle;
  if (k.FileOf(handle)->access == OpenAccess::kWrite) return DosError::kAccessDenied;
  const size_t wanted = std::min(buffer.size(), kMaxTransfer);
  return k.Guarded([&]() -> DosResult<uint16_t> {
    OpenFile* file = k.FileOf(handle);
    size_t total = 0;
    // Loops because the host may deliver fewer bytes than asked for before the end of the file.
    while (total < wanted) {
      const ssize_t n = pread(file->fd, buffer.data() + total, wanted - total,
                              static_cast<off_t>(file->position) + static_cast<off_t>(total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return k.HostError(errno, file->drive, false, DosError::kAccessDenied);
      // The end of the file is a short count, not an error. At position 90 of a 100-byte file, a
      // read of 20 returns 10 and the next returns 0.
      if (n == 0) break;
      total += static_cast<size_t>(n);
    }
    // Moved only after the whole loop, so a read that fails halfway leaves the position where it
    // was.
    file->position += static_cast<uint32_t>(total);
    return static_cast<uint16_t>(total);
  });
}

DosResult<uint16_t> DosKernel::Write(Handle handle, std::span<const uint8_t> data) {
  Impl& k = *impl_;
  k.Enter();
  if (k.FileOf(handle) == nullptr) return DosError::kInvalidHandle;
  if (k.FileOf(handle)->access == OpenAccess::kRead) return DosError::kAccessDenied;
  const size_t wanted = std::min(data.size(), kMaxTransfer);
  return k.Guarded([&]() -> DosResult<uint16_t> {
    OpenFile* file = k.FileOf(handle);
    if (file->medium_read_only) {
      // Try again for write access: the filesystem may have become writable since (Retry).
      const int fd = open(file->host.c_str(), HostOpenFlags(file->access) | O_NOFOLLOW | O_CLOEXEC);
      // The flag stays set on failure, so the next write tries to reopen the file again.
      if (fd < 0) return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
      dup2(fd, file->fd);
      close(fd);
      file->medium_read_only = false;
    }
    // With the position at 100, a 250-byte file is cut to 100 bytes and a 40-byte file is extended
    // to 100 with zeros. The position itself does not move.
    if (wanted == 0) {
      // A write of no bytes sets the file's end at the position.
      if (ftruncate(file->fd, static_cast<off_t>(file->position)) != 0) {
        return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
      }
      file->written = true;
      return uint16_t{0};
    }
    size_t total = 0;
    while (total < wanted) {
      const ssize_t n = pwrite(file->fd, data.data() + total, wanted - total,
                               static_cast<off_t>(file->position) + static_cast<off_t>(total));
      if (n < 0 && errno == EINTR) continue;
      // A full disk is reported as success with a short count: if 300 of 512 bytes fit, the call
      // returns 300 and the caller must compare.
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;  // disk full
      if (n < 0) return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
      if (n == 0) break;
      total += static_cast<size_t>(n);
    }
    file->position += static_cast<uint32_t>(total);
    file->written = true;
    return static_cast<uint16_t>(total);
  });
}

// Only computes a new position; the host file is not changed, even when the position lies past its
// end. A later write there leaves a gap that reads as zeros.
DosResult<uint32_t> DosKernel::Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  Impl& k = *impl_;
  k.Enter();
  if (k.FileOf(handle) == nullptr) return DosError::kInvalidHandle;
  if (static_cast<uint8_t>(origin) > 2) return DosError::kInvalidFunction;
  return k.Guarded([&]() -> DosResult<uint32_t> {
    OpenFile* file = k.FileOf(handle);
    int64_t base = 0;
    // Any origin other than the current position or the end leaves the base at 0, so the offset
    // counts from the start.
    if (origin == SeekOrigin::kCurrent) base = file->position;
    if (origin == SeekOrigin::kEnd) {
      // The size is asked of the host at each call, so it includes growth made through other
      // descriptors.
      struct stat info {};
      if (fstat(file->fd, &info) != 0) {
        return k.HostError(errno, file->drive, false, DosError::kAccessDenied);
      }
      base = info.st_size;
    }
    // The position is a 32-bit register pair: DOS lets it wrap rather than refuse.
    file->position = static_cast<uint32_t>(static_cast<uint64_t>(base + offset));
    // From position 10, an offset of -20 relative to the current position gives -10, which is
    // stored and returned as 4294967286.
    return file->position;
  });
}

DosStatus DosKernel::Delete(std::string_view path) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kFileNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(path, LastComponent::kExact, true);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    if (!location.entry) return DosError::kFileNotFound;
    if (location.is_root() || location.is_directory()) return DosError::kAccessDenied;
    if (k.StoredAttributes(*location.entry) & attr::kReadOnly) return DosError::kAccessDenied;
    // Works on the entry's link rather than its path, and unlink does not follow a symbolic link,
    // so what goes is the name in the directory.
    if (unlink(location.entry->link.c_str()) != 0) {
      return k.HostError(errno, location.drive, true, DosError::kFileNotFound);
    }
    return DosStatus::Ok();
  });
}

// A missing file gives error 2, while the root gives 3 although it exists.
DosResult<uint8_t> DosKernel::GetAttributes(std::string_view path) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kFileNotFound;
  return k.Guarded([&]() -> DosResult<uint8_t> {
    auto found = k.Locate(path, LastComponent::kExact, false);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    if (location.is_root()) return DosError::kPathNotFound;  // the root has no entry
    if (!location.entry) return DosError::kFileNotFound;
    return k.StoredAttributes(*location.entry);
  });
}

// The read-only attribute is deliberately not tested here, unlike in Delete: otherwise it could
// never be cleared through this call.
DosStatus DosKernel::SetAttributes(std::string_view path, uint8_t attributes) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kFileNotFound;
  if (attributes & attr::kVolume) return DosError::kAccessDenied;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(path, LastComponent::kExact, true);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    if (location.is_root()) return DosError::kPathNotFound;
    if (!location.entry) return DosError::kFileNotFound;
    // The directory bit comes from the host's file type; it cannot be given to a file.
    if ((attributes & attr::kDirectory) && !location.is_directory()) {
      return DosError::kAccessDenied;
    }
    // For a directory, the directory bit is accepted but masked out here, so directory plus hidden
    // stores only hidden.
    const std::error_code stored = WriteHostAttributes(
        location.entry->path, static_cast<uint8_t>(attributes & kStorableAttributes));
    if (stored) return k.HostError(stored.value(), location.drive, true, DosError::kFileNotFound);
    return DosStatus::Ok();
  });
}

}  // namespace quillbex::pc
