#pragma once

// Exit statuses of quillbex-admin and the error that carries one to the top.

#include <stdexcept>
#include <string>

namespace quillbex::admin {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 1;  // a refusal, a corrupt file, logs that differ
inline constexpr int kExitUsage = 2;    // bad arguments, files that cannot be read or written

// Thrown by the commands and their helpers; the message is printed after the tool's name.
class AdminError : public std::runtime_error {
 public:
  AdminError(int exit_status, const std::string& message)
      : std::runtime_error(message), exit_status_(exit_status) {}
  int ExitStatus() const { return exit_status_; }

 private:
  int exit_status_;
};

}  // namespace quillbex::admin
