#pragma once

// The DOS kernel's state and the helpers its services share (private to the kernel's files).

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_path.h"
#include "pc/machine.h"

namespace quillbex::pc {

// A host failure that DOS reports through the critical-error vector. Thrown inside a service
// and caught by DosKernel::Impl::Guarded, which raises the critical error and retries or fails.
struct HostFailure {
  uint8_t drive;
  bool writing;
  CriticalErrorCode code;
};

// The drive number (0 = A:) of an upper-case drive letter.
inline uint8_t DriveNumber(char letter) { return static_cast<uint8_t>(letter - 'A'); }

struct Drive {
  std::filesystem::path root;        // as configured
  std::vector<std::string> current;  // current directory, DOS components
  // The canonical form of `root` as last worked out, and the directory it named then (device
  // and inode): kept while both names still lead to that directory.
  struct CanonicalRoot {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
  };
  mutable std::optional<CanonicalRoot> canonical;
};

struct OpenFile {
  int fd = -1;
  OpenAccess access = OpenAccess::kRead;
  uint32_t position = 0;
  uint8_t drive = 0;
  bool written = false;
  // Opened for writing on a read-only filesystem: the host file is open for reading only, and
  // a write reports the disk write-protected (as a write-protected medium does).
  bool medium_read_only = false;
  std::filesystem::path host;
};

struct Search {
  uint8_t drive = 0;
  struct Candidate {
    std::string dos_name;        // "." and ".." for a subdirectory's own entries
    std::filesystem::path host;  // where the entry lives (before any link is followed)
  };
  std::filesystem::path root;  // the drive's canonical root, for link checks
  std::vector<Candidate> candidates;
};

// A DOS path looked up on the host: where its last component lives, and the entry itself
// when there is one.
struct Location {
  uint8_t drive = 0;                             // 0 = A:
  std::filesystem::path root;                    // canonical host root of the drive
  std::vector<std::string> components;           // absolute, DOS form; empty for the root
  std::vector<std::filesystem::path> host_dirs;  // host directory of each prefix, root first
  std::string name;                              // last component ("" for the root)
  std::optional<HostEntry> entry;                // the entry when it exists

  const std::filesystem::path& parent() const { return host_dirs.back(); }
  bool is_root() const { return components.empty(); }
  bool is_directory() const { return entry && S_ISDIR(entry->info.st_mode); }
};

// What creating a file does to a file of that name.
enum class ExistingFile : uint8_t {
  kTruncate,  // empties it (3Ch)
  kRefuse,    // leaves it alone and fails (5Bh)
};

enum class LastComponent : uint8_t {
  kExact,    // a plain 8.3 name
  kPattern,  // may hold * and ?
};

struct DosKernel::Impl {
  static constexpr Handle kFirstFileHandle = 5;  // 0-4 are the standard devices
  static constexpr size_t kHandleCount = 20;     // the process's handle table
  static constexpr size_t kMaxSearches = 32;     // older searches are forgotten

  Impl(Machine& m, Clock& c, ClockStore& s) : machine(m), clock(c), clock_store(s) {}

  Machine& machine;
  Clock& clock;
  ClockStore& clock_store;
  std::array<std::optional<Drive>, 26> drives;
  uint8_t current_drive = 2;
  std::array<std::optional<OpenFile>, kHandleCount> handles;
  FindRecord own_area{};
  FindRecord* area = &own_area;
  std::map<uint32_t, Search> searches;
  uint32_t next_search_id = 1;
  std::chrono::milliseconds clock_offset{0};
  std::optional<std::chrono::milliseconds> ignored_clock_offset;  // stored but out of range
  std::vector<std::string> environment;
  std::string command_tail;
  bool break_check = false;
  std::optional<int> last_exit_status;
  // Host files whose user.DOSATTRIB could not be read, each reported once.
  mutable std::set<std::filesystem::path> unreadable_attributes;
  mutable std::vector<std::string> warnings;

  // Every service starts here: pending interrupts run before the kernel touches its state.
  void Enter();

  // Runs `body`; a HostFailure it throws becomes a critical error: Retry runs it again,
  // any other answer fails the call with kFailOnInt24.
  template <typename Body>
  auto Guarded(Body&& body) -> decltype(body()) {
    while (true) {
      try {
        return body();
      } catch (const HostFailure& failure) {
        const CriticalAction action =
            machine.RaiseCriticalError({failure.drive, failure.writing, failure.code});
        if (action != CriticalAction::kRetry) return DosError::kFailOnInt24;
      }
    }
  }

  // Throws HostFailure (drive not ready) when the drive's host directory is missing or
  // cannot be read.
  void CheckDriveReady(uint8_t drive, bool writing) const;
  std::filesystem::path CanonicalRoot(uint8_t drive, bool writing) const;

  // The DOS error for a host errno, or a HostFailure thrown for EROFS (when writing) and EIO.
  DosError HostError(int host_errno, uint8_t drive, bool writing, DosError not_found) const;

  // Resolves `path` component by component. Errors: kPathNotFound for a bad path, a missing
  // or non-directory component on the way, a drive that does not exist, or a link out of the
  // drive; kFileNotFound for an invalid last name. The last entry may be missing (entry empty).
  DosResult<Location> Locate(std::string_view path, LastComponent last, bool writing) const;

  // The host directory of a drive's current directory (for the command processor).
  std::optional<std::filesystem::path> CurrentHostDirectory() const;

  OpenFile* FileOf(Handle handle);
  DosResult<Handle> CreateFile(std::string_view path, uint8_t attributes, ExistingFile existing);
  uint8_t StoredAttributes(const HostEntry& entry) const;

  // Find-first machinery.
  DosStatus StepSearch(uint32_t id, size_t index, const std::string& pattern, uint8_t mask);
  uint32_t RememberSearch(Search search);

  // Runs a host executable as a DOS program, its output shown at the cursor.
  DosStatus RunHostProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments);

  // Clock.
  DosDateTime DosNow() const;
  void SetDosNow(const DosDateTime& when);
  // Whether the DOS date with `offset` is within 1980-2099 now.
  bool KeepsDateInRange(std::chrono::milliseconds offset) const;
  // Takes the stored offset when it keeps the date within 1980-2099; otherwise the clock runs
  // without an offset and the stored one is kept in ignored_clock_offset.
  void LoadClockOffset();
  // After a host program ran: the clock takes the offset the program stored, if it stored one
  // that keeps the date within 1980-2099.
  void TakeOffsetStoredByProgram();
};

}  // namespace quillbex::pc
