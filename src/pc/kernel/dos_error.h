#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quillbex::pc {

// DOS error codes as INT 21h returns them in AX with the carry flag set.
enum class DosError : uint16_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidEnvironment = 10,
  kInvalidFormat = 11,
  kInvalidAccessCode = 12,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,  // attempt to remove the current directory
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kSharingViolation = 32,
  kLockViolation = 33,
  kDiskFull = 39,  // as network redirectors report a full share
  kFileExists = 80,
  kFailOnInt24 = 83,  // the critical-error handler answered Fail
};

// Whether a failed lookup said that the name is free ("no such entry"): file or path not
// found, or no match. Every other failure says only that the lookup could not be made.
constexpr bool SaysNoSuchEntry(DosError error) {
  return error == DosError::kFileNotFound || error == DosError::kPathNotFound ||
         error == DosError::kNoMoreFiles;
}

// A DOS call's outcome: success, or the error code it left.
class DosStatus {
 public:
  DosStatus() = default;
  DosStatus(DosError error) : error_(error) {}  // NOLINT: a code converts to its status
  static DosStatus Ok() { return {}; }
  bool ok() const { return error_ == DosError::kNone; }
  DosError error() const { return error_; }
  uint16_t code() const { return static_cast<uint16_t>(error_); }
  bool operator==(const DosStatus&) const = default;

 private:
  DosError error_ = DosError::kNone;
};

// A DOS call's value, or the error code instead of it.
template <typename T>
class DosResult {
 public:
  DosResult(T value) : value_(std::move(value)) {}  // NOLINT
  DosResult(DosError error) : status_(error) {}     // NOLINT
  bool ok() const { return status_.ok(); }
  DosStatus status() const { return status_; }
  DosError error() const { return status_.error(); }
  const T& value() const { return value_; }
  T& value() { return value_; }
  const T& operator*() const { return value_; }

 private:
  DosStatus status_;
  T value_{};
};

// Error codes handed to the critical-error handler (INT 24h, low byte of DI).
enum class CriticalErrorCode : uint8_t {
  kWriteProtected = 0x00,
  kUnknownUnit = 0x01,
  kDriveNotReady = 0x02,
  kUnknownCommand = 0x03,
  kCrcError = 0x04,
  kSeekError = 0x06,
  kUnknownMedia = 0x07,
  kSectorNotFound = 0x08,
  kWriteFault = 0x0A,
  kReadFault = 0x0B,
  kGeneralFailure = 0x0C,
};

struct CriticalError {
  uint8_t drive = 0;  // 0 = A:
  bool writing = false;
  CriticalErrorCode code = CriticalErrorCode::kGeneralFailure;
};

// What a critical-error handler answers.
enum class CriticalAction : uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

}  // namespace quillbex::pc
