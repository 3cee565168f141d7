// Path lookup of the DOS kernel: a DOS path resolved on its drive's host directory one
// component at a time, under the name rules of dos_path.h.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/dos_path.h"

namespace quillbex::pc {

namespace {

// The drive's root directory as it stands now, or a drive that is not ready.
struct stat ReadyRoot(const std::filesystem::path& root, uint8_t drive, bool writing) {
  struct stat info {};
  if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(root.c_str(), R_OK | X_OK) != 0) {
    throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
  }
  return info;
}

bool SameDirectory(const struct stat& info, dev_t device, ino_t inode) {
  return info.st_dev == device && info.st_ino == inode;
}

}  // namespace

void DosKernel::Impl::CheckDriveReady(uint8_t drive, bool writing) const {
  ReadyRoot(drives[drive]->root, drive, writing);
}

// The root's canonical path is worked out again only when the directory under the configured
// name is another than it was, or the canonical path no longer leads to it (a directory on
// the way was moved or replaced, a link changed): one stat more than the readiness check,
// rather than a walk of every component of the root at every call.
std::filesystem::path DosKernel::Impl::CanonicalRoot(uint8_t drive, bool writing) const {
  const Drive& configured = *drives[drive];
  const struct stat now = ReadyRoot(configured.root, drive, writing);
  if (const auto& cached = configured.canonical;
      cached && SameDirectory(now, cached->device, cached->inode)) {
    struct stat there {};
    if (stat(cached->path.c_str(), &there) == 0 &&
        SameDirectory(there, cached->device, cached->inode)) {
      return cached->path;
    }
  }
  std::unique_ptr<char, decltype(&free)> real(realpath(configured.root.c_str(), nullptr), &free);
  if (!real) throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
  struct stat resolved {};
  if (stat(real.get(), &resolved) != 0 || !SameDirectory(resolved, now.st_dev, now.st_ino)) {
    // Moved again while this looked: nothing is kept, and this call goes by what it found.
    configured.canonical.reset();
    return real.get();
  }
  configured.canonical = Drive::CanonicalRoot{real.get(), resolved.st_dev, resolved.st_ino};
  return configured.canonical->path;
}

DosResult<Location> DosKernel::Impl::Locate(std::string_view path, LastComponent last,
                                            bool writing) const {
  const auto parsed = ParseDosPath(path);
  if (!parsed) return DosError::kPathNotFound;
  Location location;
  location.drive = parsed->drive ? DriveNumber(*parsed->drive) : current_drive;
  // Must come before CanonicalRoot, which dereferences the drive's entry.
  if (!drives[location.drive]) return DosError::kPathNotFound;
  location.root = CanonicalRoot(location.drive, writing);

  // Lexically first: DOS names only, `..` stopping at the root.
  if (!parsed->absolute) location.components = drives[location.drive]->current;
  // With current directory A\B, the relative path `..\C` pops B and pushes C, giving A\C. As only
  // names are handled here, `X\..\Y` never looks X up on the host.
  for (size_t i = 0; i < parsed->components.size(); ++i) {
    const std::string& typed = parsed->components[i];
    const bool is_last = i + 1 == parsed->components.size();
    if (typed == ".") continue;
    if (typed == "..") {
      if (!location.components.empty()) location.components.pop_back();
      continue;
    }
    auto name = NormalizeComponent(typed, is_last && last == LastComponent::kPattern);
    // Only the last component may hold wildcards, and only for kPattern; a bad name before it is a
    // path error, a bad last one a file error.
    if (!name) return is_last ? DosError::kFileNotFound : DosError::kPathNotFound;
    location.components.push_back(std::move(*name));
  }

  // Then on the host, one directory at a time.
  location.host_dirs.push_back(location.root);
  // The root has no name in a parent directory, so its entry is filled in directly and `name`
  // stays unset.
  if (location.components.empty()) {
    HostEntry root_entry;
    root_entry.path = location.root;
    root_entry.link = location.root;
    if (stat(location.root.c_str(), &root_entry.info) != 0) {
      throw HostFailure{location.drive, writing, CriticalErrorCode::kDriveNotReady};
    }
    location.entry = root_entry;
    return location;
  }
  int host_errno = 0;
  for (size_t i = 0; i + 1 < location.components.size(); ++i) {
    auto entry = LookUpHostEntry(location.root, location.host_dirs.back(), location.components[i],
                                 host_errno);
    if (!entry.ok()) {
      // `host_errno` has a meaning only with kAccessDenied; HostError may throw instead of
      // returning.
      if (entry.error() == DosError::kAccessDenied) {
        return HostError(host_errno, location.drive, writing, DosError::kPathNotFound);
      }
      return DosError::kPathNotFound;
    }
    if (!S_ISDIR(entry.value().info.st_mode)) return DosError::kPathNotFound;
    location.host_dirs.push_back(entry.value().path);
  }
  location.name = location.components.back();
  // A pattern without wildcards goes on to the exact lookup below.
  if (last == LastComponent::kPattern && HasWildcards(location.name)) return location;
  auto entry = LookUpHostEntry(location.root, location.parent(), location.name, host_errno);
  if (entry.ok()) {
    location.entry = entry.value();
  } else if (entry.error() == DosError::kAccessDenied) {
    return HostError(host_errno, location.drive, writing, DosError::kPathNotFound);
  } else if (entry.error() != DosError::kFileNotFound) {
    return entry.error();
  }
  return location;
}

std::optional<std::filesystem::path> DosKernel::Impl::CurrentHostDirectory() const {
  // "." adds no component, so this looks the drive's current directory up again. A HostFailure
  // passes through to the caller, unlike in HostPath.
  auto location = Locate(".", LastComponent::kExact, false);
  if (!location.ok() || !location.value().is_directory()) return std::nullopt;
  return location.value().entry->path;
}

std::optional<std::filesystem::path> DosKernel::HostPath(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  try {
    auto location = impl_->Locate(path, LastComponent::kExact, false);
    if (!location.ok()) return std::nullopt;
    if (location.value().entry) return location.value().entry->path;
    // Nothing exists there yet, so the path ends in the normalized upper-case DOS name.
    return location.value().parent() / location.value().name;
  } catch (const HostFailure&) {
    return std::nullopt;
  }
}

}  // namespace quillbex::pc
