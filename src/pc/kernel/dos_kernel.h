#pragma once

// The few DOS services (INT 21h) the system calls, over drives mapped onto host directories.
// Paths are byte strings in code page 437 with `\` or `/`, an optional drive letter, `.` and
// `..`; names are 8.3 and matched without regard to case. A path never resolves outside its
// drive's host directory: `..` stops at the root and a name that would leave it (a symbolic
// link pointing out, say) is "path not found". Attributes live in the host file's extended
// attribute user.DOSATTRIB (host_attributes.h), written as "0x" and hex digits.
//
// Host failures that a disk would report through INT 24h (a drive whose directory is missing
// or unreadable: drive not ready; a read-only filesystem: write-protected; an I/O error:
// general failure) call the machine's critical-error vector; an answer of Fail makes the call
// fail with kFailOnInt24. A full disk is not a critical error: Write returns a short count.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/kernel/dos_error.h"
#include "pc/peripherals.h"

namespace quillbex::pc {

class Machine;

namespace attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attr

// The 43-byte find-first data block (the disk transfer area while searching): bytes 0-20
// reserved (the kernel keeps its search state there), 21 attribute, 22-23 time, 24-25 date,
// 26-29 size, 30-42 name in 8.3 form ended by NUL.
using FindRecord = std::array<uint8_t, 43>;

enum class OpenAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  int weekday = 2;  // 0 = Sunday
};
struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

struct DosConfig {
  std::map<char, std::filesystem::path> drives;  // 'A'..'Z' -> host directory
  char current_drive = 'C';
  std::string current_directory = "\\";   // on the current drive, e.g. "\\" or "\\BIN"
  std::vector<std::string> environment;   // "NAME=value", in order
  std::string command_tail;               // as typed after the program name, without CR
  std::optional<DosDateTime> start_time;  // DOS date and time at start; else the stored offset
};

class DosKernel {
 public:
  using Handle = uint16_t;

  // Checks every drive's host directory for extended-attribute support; throws
  // std::runtime_error with a clear message naming the directory when one refuses them.
  DosKernel(Machine& machine, Clock& clock, ClockStore& clock_store, DosConfig config);
  ~DosKernel();
  DosKernel(const DosKernel&) = delete;
  DosKernel& operator=(const DosKernel&) = delete;

  // Files (3Ch, 5Bh, 3Dh, 3Eh, 3Fh, 40h, 42h, 68h, 5Ch, 41h, 43h).
  DosResult<Handle> Create(std::string_view path, uint8_t attributes);
  // Create new file (5Bh): as Create, but a file of that name is left alone: kFileExists.
  DosResult<Handle> CreateNew(std::string_view path, uint8_t attributes);
  DosResult<Handle> Open(std::string_view path, OpenAccess access);
  DosStatus Close(Handle handle);
  DosResult<uint16_t> Read(Handle handle, std::span<uint8_t> buffer);
  // Writes at the handle's position; a zero-length write cuts the file there. A full disk
  // gives a count below the buffer's size.
  DosResult<uint16_t> Write(Handle handle, std::span<const uint8_t> data);
  DosResult<uint32_t> Seek(Handle handle, int32_t offset, SeekOrigin origin);
  // Commit file (68h): what was written reaches the disk; a write the disk could not keep
  // (a full or failing network share reports it only now) fails here.
  DosStatus Commit(Handle handle);
  // Starts writing the file's data to the disk without waiting for it (no DOS service: a hint
  // before the commits of several files, which then overlap). Failures are left for Commit.
  void StartCommit(Handle handle);
  // Locks the whole file (5Ch over every byte) with a POSIX record lock, which network
  // filesystems carry to every station sharing the file. Waits while another process holds a
  // lock on it, up to kLockWait, then kLockViolation. The lock lasts until the handle is
  // closed (closing any other handle of the same file in this process gives it back too, as
  // POSIX locks do). kFileNotFound when the file was removed or replaced while this waited:
  // the handle then holds a file no one else will see, and the caller opens the name again.
  DosStatus Lock(Handle handle);
  static constexpr std::chrono::seconds kLockWait{30};
  DosStatus Delete(std::string_view path);
  DosResult<uint8_t> GetAttributes(std::string_view path);
  DosStatus SetAttributes(std::string_view path, uint8_t attributes);

  // Searches (4Eh, 4Fh) fill the current disk transfer area (1Ah, 2Fh). Normal and read-only
  // entries always match; hidden, system and directory entries only when their bit is in
  // `mask`. `pattern` may hold * and ? in its last component.
  DosStatus FindFirst(std::string_view pattern, uint8_t mask);
  DosStatus FindNext();
  void SetDiskTransferArea(FindRecord* area);
  FindRecord* DiskTransferArea() const;

  // Directories and drives (39h, 3Ah, 3Bh, 47h, 19h, 0Eh). Drive numbers count from 0 = A:
  // for CurrentDrive and SelectDrive; CurrentDirectory takes 0 = current, 1 = A:, ...
  DosStatus MakeDirectory(std::string_view path);
  DosStatus RemoveDirectory(std::string_view path);
  DosStatus ChangeDirectory(std::string_view path);
  // The current directory without drive and leading backslash ("" at the root, "BIN\\OLD").
  DosResult<std::string> CurrentDirectory(uint8_t drive);
  uint8_t CurrentDrive() const;
  // Makes the drive current when it exists; returns the number of drive letters (26).
  uint8_t SelectDrive(uint8_t drive);

  // Date and time (2Ah-2Dh): the host's local time plus an offset; setting changes only the
  // offset, which the clock store keeps between runs.
  DosDate GetDate() const;
  bool SetDate(int year, int month, int day);  // false: refused (before 1980, after 2099, invalid)
  DosTime GetTime() const;
  bool SetTime(int hour, int minute, int second, int hundredths);
  // The DOS date and time for the host's own look (snapshots, transcripts): not a DOS call, so
  // it delivers no interrupts and is no activity of the program.
  DosDateTime Now() const;
  // The stored clock offset, when it was ignored at start because it put the date outside
  // 1980-2099 (the clock then runs on the host's time): for the host to warn about.
  std::optional<std::chrono::milliseconds> IgnoredClockOffset() const;

  // Process values: environment block, command tail (PSP 80h), break-check state (33h).
  const std::vector<std::string>& Environment() const;
  const std::string& CommandTail() const;
  bool BreakCheck() const;
  void SetBreakCheck(bool on);

  // Load and execute (4B00h): runs `program` with the command tail `tail` (without its count
  // byte; ends in CR). A program that is the built-in command processor takes "/C program
  // arguments", resolves the program's DOS path (trying .COM, .EXE and .BAT without an
  // extension) and runs that host executable directly with the DOS environment and current
  // directory; what it writes appears on the screen at the cursor. When the program has
  // ended, the clock takes the offset it stored in the clock store, if it stored one.
  DosStatus Exec(std::string_view program, std::string_view tail);
  // The exit status of the last program Exec ran on the host (128 + signal when a signal
  // ended it); std::nullopt before the first. Not a DOS service: for tests and diagnostics.
  std::optional<int> LastExitStatus() const;

  // Direct console output (06h): one character through the BIOS teletype service.
  void DirectConsoleOutput(uint8_t character);

  // Warnings for the person running the program about host files (a user.DOSATTRIB value
  // that cannot be read, each file once), handed over once each. Not a DOS service.
  std::vector<std::string> TakeWarnings();
  // Adds a warning of the program's own for that person (printable ASCII), such as a card
  // program that was named but is missing, which the screen shows only briefly.
  void AddWarning(std::string warning);

  // Where a DOS path lands on the host, for the host's own use (tests, the built-in command
  // processor); std::nullopt when it does not resolve.
  std::optional<std::filesystem::path> HostPath(std::string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillbex::pc
