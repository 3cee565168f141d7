#pragma once

// A datagram socket that listens as a log daemon listens on /dev/log, for tests of what the
// programs report to the system log.

#include <string>
#include <vector>

namespace quillbex::e2e {

class LogListener {
 public:
  // Bound at `path`; by default in a short directory of its own (socket paths are short).
  explicit LogListener(std::string path = "");
  ~LogListener();
  LogListener(const LogListener&) = delete;
  LogListener& operator=(const LogListener&) = delete;
  const std::string& path() const { return path_; }

  // The messages received so far.
  std::vector<std::string> Received() const;

 private:
  std::string directory_;  // made by the listener, removed with it
  std::string path_;
  int fd_ = -1;
};

}  // namespace quillbex::e2e
