#pragma once

// Small services over DOS calls that test, find, hide and unhide data files and test and make
// directories. They report through a status and never end the program on an ordinary failure.
// A path is handed over as the path text followed by one NUL byte (PathArgument).
//
// Status values: FileExists, DirectoryExists, SetAttributes and GetAttributes give -1 (kYes,
// dos/yes_no.h) on success; FindFirst, FindNext, MakeDirectory, ChangeDirectory,
// RemoveDirectory and DeleteFile give 0. Failures carry the DOS error code where there is one.
// FileExists and DirectoryExists tell "no such entry" (FileExists: 0, 2 or 3; DirectoryExists:
// 0) from a test that could not be made: that one gives the DOS error code (5, 83 for a drive
// that is not ready, ...), which the caller reports instead of taking the entry as missing
// (SaysNoSuchEntry). A critical error during them fails the call; during the others it ends
// the program through the console's critical-error hook.

#include <cstdint>

#include "console/text.h"
#include "dos/yes_no.h"
#include "pc/kernel/dos_kernel.h"
#include "pc/machine.h"

namespace quillbex::dos {

using console::Text;

// The path text followed by one NUL byte, as every service here takes it.
class PathArgument {
 public:
  explicit PathArgument(const Text& path);
  // The path as DOS is given it: the bytes before the first NUL.
  std::string_view Path() const;
  // Whether the path text holds a NUL of its own, so that DOS is given only its start.
  bool HoldsNul() const;
  int Length() const { return bytes_.Length(); }  // the NUL counted

 private:
  Text bytes_;
};

class FileServices {
 public:
  explicit FileServices(pc::Machine& machine) : machine_(machine) {}

  int16_t FileExists(const PathArgument& path);
  int16_t SetAttributes(const PathArgument& path, int16_t attributes);
  // Sets `attributes` only on success.
  int16_t GetAttributes(const PathArgument& path, int16_t& attributes);
  int16_t FindFirst(const PathArgument& path, int16_t mask);
  int16_t MakeDirectory(const PathArgument& path);
  // Leaves the current drive and the tested drive's current directory as they were. -1 only
  // for a directory under which files can be named by appending their names to the path (once
  // it ends in a separator): a drive text that is no letter or names no drive, an empty name
  // ("\\", "C:/\"), a bad name or a NUL inside the path text give 0.
  int16_t DirectoryExists(const PathArgument& path);

  // The family's further members, which the logon sequence does not call.
  int16_t ChangeDirectory(const PathArgument& path);
  int16_t DeleteFile(const PathArgument& path);
  int16_t RemoveDirectory(const PathArgument& path);
  int16_t FindNext();
  int16_t FoundAttribute() const;
  // The found name (up to 12 bytes); -1 as length when `room` is below 12.
  int16_t FoundName(Text& buffer, int room) const;
  void FoundSize(uint16_t& low, uint16_t& high) const;
  void FoundTime(int16_t& hours, int16_t& minutes, int16_t& seconds) const;
  void FoundDate(int16_t& month, int16_t& day, int16_t& year) const;

  const pc::FindRecord& find_record() const { return find_record_; }

 private:
  pc::Machine& machine_;
  pc::FindRecord find_record_{};
};

}  // namespace quillbex::dos
