// Directory and drive services of the DOS kernel.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"

namespace quillbex::pc {
namespace {

// Carries out the DOS directory and drive calls on the host file system, keeping one current
// directory per drive and one current drive in the shared Impl. The three path calls refuse an
// empty path, then inside Guarded let Locate turn the DOS path into a host location, test it and
// act on it. MakeDirectory and RemoveDirectory change the host, while ChangeDirectory only
// replaces the component list stored for the drive. CurrentDirectory joins that same list back
// into text.
constexpr size_t kMaxCurrentDirectory = 63;  // the 64-byte buffer of 47h, NUL included
constexpr uint8_t kDriveLetters = 26;

// Puts backslashes only between components, with no drive letter or leading backslash, so an empty
// list gives an empty string.
std::string JoinComponents(const std::vector<std::string>& components) {
  std::string joined;
  for (const std::string& component : components) {
    if (!joined.empty()) joined.push_back('\\');
    joined += component;
  }
  return joined;
}

// Directory calls report a bad name as a bad path.
DosError AsPathError(DosError error) {
  return error == DosError::kFileNotFound ? DosError::kPathNotFound : error;
}

}  // namespace

DosStatus DosKernel::MakeDirectory(std::string_view path) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kPathNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(path, LastComponent::kExact, true);
    if (!found.ok()) return AsPathError(found.error());
    const Location& location = found.value();
    // A name already taken, by a file or a directory, is access denied (5), not file exists (80).
    if (location.is_root() || location.entry) return DosError::kAccessDenied;
    const std::filesystem::path host = location.parent() / location.name;
    if (mkdir(host.c_str(), 0777) != 0) {
      return k.HostError(errno, location.drive, true, DosError::kPathNotFound);
    }
    return DosStatus::Ok();
  });
}

DosStatus DosKernel::RemoveDirectory(std::string_view path) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kPathNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(path, LastComponent::kExact, true);
    if (!found.ok()) return AsPathError(found.error());
    const Location& location = found.value();
    if (!location.is_directory()) return DosError::kPathNotFound;
    // Tested before the root check: removing a drive's root gives error 16 while it is that
    // drive's current directory and 5 otherwise.
    if (location.components == k.drives[location.drive]->current) {
      return DosError::kCurrentDirectory;
    }
    if (location.is_root()) return DosError::kAccessDenied;
    if (k.StoredAttributes(*location.entry) & attr::kReadOnly) return DosError::kAccessDenied;
    if (rmdir(location.entry->link.c_str()) != 0) {
      return k.HostError(errno, location.drive, true, DosError::kPathNotFound);
    }
    return DosStatus::Ok();
  });
}

DosStatus DosKernel::ChangeDirectory(std::string_view path) {
  Impl& k = *impl_;
  k.Enter();
  if (path.empty()) return DosError::kPathNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(path, LastComponent::kExact, false);
    if (!found.ok()) return AsPathError(found.error());
    Location& location = found.value();
    if (!location.is_directory()) return DosError::kPathNotFound;
    // Checked before the components are moved away. Seven names of 8 characters join to 62 and
    // pass; eight join to 71 and are refused, leaving the old directory in place.
    if (JoinComponents(location.components).size() > kMaxCurrentDirectory) {
      return DosError::kPathNotFound;
    }
    // Changes only the directory of the drive named in the path; the current drive stays as it
    // was.
    k.drives[location.drive]->current = std::move(location.components);
    return DosStatus::Ok();
  });
}

DosResult<std::string> DosKernel::CurrentDirectory(uint8_t drive) {
  Impl& k = *impl_;
  k.Enter();
  // Here 0 means the current drive and 1 is A:, whereas SelectDrive counts from 0 = A:. A value of
  // 27 becomes 26 and fails the range test before drives is indexed.
  const unsigned number = drive == 0 ? k.current_drive : drive - 1u;
  if (number >= kDriveLetters || !k.drives[number]) return DosError::kInvalidDrive;
  return JoinComponents(k.drives[number]->current);
}

uint8_t DosKernel::CurrentDrive() const {
  impl_->Enter();
  return impl_->current_drive;
}

// Returns 26 whether or not the drive was accepted; an unknown drive leaves the selection alone,
// which CurrentDrive then shows.
uint8_t DosKernel::SelectDrive(uint8_t drive) {
  Impl& k = *impl_;
  k.Enter();
  if (drive < kDriveLetters && k.drives[drive]) k.current_drive = drive;
  return kDriveLetters;
}

}  // namespace quillbex::pc
