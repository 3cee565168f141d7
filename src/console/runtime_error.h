#pragma once

// Failures of the console, file, command and system operations. They never return an error:
// they raise a RuntimeError with the error number, which the program's entry turns into the
// fatal error report.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace quillbex::console {

// Error numbers that the operations raise.
namespace err {
inline constexpr int kIllegalCall = 5;  // an argument out of range
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kDirectoryFull = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;  // write-protected
inline constexpr int kDiskNotReady = 71;
inline constexpr int kUnknownMedia = 72;  // disk media error
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

// Where a failing step stands: an 8-character program unit and a code location, shown by the
// error report as "module NAME at address SSSS:OOOO".
struct CodeLocation {
  std::string_view module = "QUILLBEX";
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// Marks the step that runs now, for the error report; steps nest.
class ProgramUnit {
 public:
  explicit ProgramUnit(CodeLocation location);
  ~ProgramUnit();
  ProgramUnit(const ProgramUnit&) = delete;
  ProgramUnit& operator=(const ProgramUnit&) = delete;
  static CodeLocation Current();

 private:
  CodeLocation previous_;
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, CodeLocation where);
  int number() const { return number_; }
  const CodeLocation& where() const { return where_; }

 private:
  int number_;
  CodeLocation where_;
};

// Raises error `number` at the current program unit.
[[noreturn]] void Raise(int number);

}  // namespace quillbex::console
