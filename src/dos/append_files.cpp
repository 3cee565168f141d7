// Append files, as the logs are kept: opened under a lock, their end found, a cut last line
// ended, and what a record wrote committed or taken back.

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos_scopes.h"
#include "dos/error_numbers.h"
#include "dos/files.h"
#include "dos/files_state.h"

namespace quillbex::dos {
namespace {

using pc::DosError;
using pc::OpenAccess;

constexpr uint8_t kEndMark = 0x1A;
constexpr int kLockAttempts = 8;  // openings of a name that others keep replacing

// Opens an append file for writing (read access as well where the file gives it), creating it
// when missing; `created` tells which.
pc::DosKernel::Handle OpenForAppend(pc::DosKernel& dos, std::string_view name, bool& created) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    created = false;
    DosError refusal = DosError::kNone;
    for (const OpenAccess access : {OpenAccess::kReadWrite, OpenAccess::kWrite}) {
      const auto opened = dos.Open(name, access);
      if (opened.ok()) return *opened;
      refusal = opened.error();
      if (refusal != DosError::kAccessDenied) break;
    }
    if (refusal != DosError::kFileNotFound) RaiseFor(refusal);
    // Create-new, not create: another station may make the file at the same moment, and
    // emptying it would lose what it writes.
    const auto made = dos.CreateNew(name, 0);
    if (made.ok()) {
      created = true;
      return *made;
    }
    if (made.error() != DosError::kFileExists) RaiseFor(made.error());
  }
  RaiseFor(DosError::kAccessDenied);
}

// Opens and locks an append file: the lock is taken on the file that holds the name once the
// lock is held (one that is removed meanwhile is opened again).
pc::DosKernel::Handle OpenLocked(pc::DosKernel& dos, std::string_view name, AppendStart& start) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const pc::DosKernel::Handle handle = OpenForAppend(dos, name, start.created);
    const auto locked = dos.Lock(handle);
    if (locked.ok()) return handle;
    dos.Close(handle);
    if (locked.error() != DosError::kFileNotFound) RaiseFor(locked.error());
  }
  RaiseFor(DosError::kLockViolation);
}

// The bytes of the file from `start` to `end` (nothing when it cannot be read: a file opened
// write-only as the fallback).
std::vector<uint8_t> ReadTail(pc::DosKernel& dos, pc::DosKernel::Handle handle, uint32_t start,
                              uint32_t end) {
  std::vector<uint8_t> tail(end - start);
  if (tail.empty() || !dos.Seek(handle, static_cast<int32_t>(start), pc::SeekOrigin::kStart).ok()) {
    return {};
  }
  const auto read = dos.Read(handle, tail);
  if (!read.ok()) return {};
  tail.resize(*read);
  return tail;
}

// Where the next line of an append file goes: the end, or the end mark where the file is cut
// (kAppend: the first 0x1A in the last 128 bytes; kAppendAtEnd: a 0x1A that is the very last
// byte). Records in `start` the length and what was cut.
void PositionForAppend(pc::DosKernel& dos, pc::DosKernel::Handle handle, FileMode mode,
                       AppendStart& start) {
  const auto end = dos.Seek(handle, 0, pc::SeekOrigin::kEnd);
  if (!end.ok()) RaiseFor(end.error());
  start.length = *end;
  if (*end == 0) return;
  // Another station may have written to the file this opening made before the lock was ours.
  start.created = false;

  constexpr uint32_t kTailBytes = 128;
  uint32_t tail_start = *end - 1;
  if (mode == FileMode::kAppend) tail_start = *end > kTailBytes ? *end - kTailBytes : 0;
  const std::vector<uint8_t> tail = ReadTail(dos, handle, tail_start, *end);
  const auto mark = std::find(tail.begin(), tail.end(), kEndMark);
  if (mark != tail.end()) {
    start.length = tail_start + static_cast<uint32_t>(mark - tail.begin());
    start.cut.assign(mark, tail.end());
    const auto at_mark =
        dos.Seek(handle, static_cast<int32_t>(start.length), pc::SeekOrigin::kStart);
    if (!at_mark.ok()) RaiseFor(at_mark.error());
    const auto cut = dos.Write(handle, {});
    if (!cut.ok()) RaiseFor(cut.error());
  }
  const auto back = dos.Seek(handle, 0, pc::SeekOrigin::kEnd);
  if (!back.ok()) RaiseFor(back.error());
}

}  // namespace

pc::DosKernel::Handle OpenForAppending(pc::DosKernel& dos, std::string_view name, FileMode mode,
                                       AppendStart& start) {
  start.dos_name = std::string(name);
  const pc::DosKernel::Handle handle = OpenLocked(dos, name, start);
  try {
    PositionForAppend(dos, handle, mode, start);
  } catch (...) {
    dos.Close(handle);
    throw;
  }
  return handle;
}

void Files::EndLastLine(int number) {
  const OpenFileEntry& file = state_->Open(number, {FileMode::kAppend, FileMode::kAppendAtEnd});
  pc::DosKernel& dos = machine_.kernel();
  const auto end = dos.Seek(file.handle, 0, pc::SeekOrigin::kEnd);
  if (!end.ok()) RaiseFor(end.error());
  const uint32_t from = *end >= 2 ? *end - 2 : 0;
  const std::vector<uint8_t> last = ReadTail(dos, file.handle, from, *end);
  const auto back = dos.Seek(file.handle, 0, pc::SeekOrigin::kEnd);
  if (!back.ok()) RaiseFor(back.error());
  if (last.empty()) return;
  std::string_view ending;
  if (last.back() == '\r') {
    ending = "\n";
  } else if (last.back() != '\n' || last.size() < 2 || last[last.size() - 2] != '\r') {
    ending = "\r\n";
  }
  if (ending.empty()) return;
  WriteAll(dos, file.handle, ending);
}

void Files::CommitAppends() {
  // Every log's data is sent on its way first, so that the disk writes them together and each
  // commit then waits only for what is still to do.
  for (const auto& file : state_->files) {
    if (file && file->append) machine_.kernel().StartCommit(file->handle);
  }
  for (const auto& file : state_->files) {
    if (!file || !file->append) continue;
    const auto committed = machine_.kernel().Commit(file->handle);
    if (!committed.ok()) RaiseFor(committed.error());
  }
}

void Files::TakeBackAppends() {
  // A disk that fails again while this runs only leaves that part as it is.
  CriticalErrorsFail quiet(machine_);
  pc::DosKernel& dos = machine_.kernel();
  for (const auto& file : state_->files) {
    if (!file || !file->append) continue;
    const AppendStart& start = *file->append;
    if (start.created) {
      dos.Delete(start.dos_name);
      continue;
    }
    if (!dos.Seek(file->handle, static_cast<int32_t>(start.length), pc::SeekOrigin::kStart).ok() ||
        !dos.Write(file->handle, {}).ok()) {
      continue;
    }
    if (!start.cut.empty()) dos.Write(file->handle, start.cut);
  }
}

}  // namespace quillbex::dos
