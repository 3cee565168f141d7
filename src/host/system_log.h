#pragma once

// The real system log: messages sent as the C library's syslog(3) sends them, one datagram
// each to the log socket (/dev/log, where journald or rsyslog listens), facility authpriv and
// ident quillbex, so that they are kept and forwarded like the host's own logon messages. The
// socket's path can be another, so that a test listens on a socket of its own.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/peripherals.h"

namespace quillbex::host {

inline constexpr const char* kSystemLogSocket = "/dev/log";

class SocketSystemLog final : public pc::SystemLog {
 public:
  explicit SocketSystemLog(std::filesystem::path socket_path);
  ~SocketSystemLog() override;
  SocketSystemLog(const SocketSystemLog&) = delete;
  SocketSystemLog& operator=(const SocketSystemLog&) = delete;

  using Clock = std::chrono::steady_clock;
  // All the time one message may take, connecting again included: a log whose reader has
  // stopped, or whose backlog is full, never holds the logon up for longer.
  static constexpr std::chrono::milliseconds kMessageBudget{100};

  // Sends one message; a log daemon that went away is reached again once. A message that
  // still cannot be sent within the budget is counted as lost.
  void Report(Severity severity, std::string_view message) override;

  std::size_t lost() const { return lost_; }
  const std::filesystem::path& socket_path() const { return socket_path_; }

 private:
  static constexpr std::chrono::milliseconds kConnectPause{5};

  bool Connect(Clock::time_point deadline);
  void Disconnect();
  bool Send(const std::string& datagram, Clock::time_point deadline);

  std::filesystem::path socket_path_;
  int fd_ = -1;
  bool stream_ = false;  // the socket takes a stream, not datagrams: messages end at a NUL
  std::size_t lost_ = 0;
};

// The datagram of one message as syslog(3) writes it: "<PRI>Mmm dd hh:mm:ss quillbex[PID]: "
// and the message, the time in local time.
std::string SyslogDatagram(pc::SystemLog::Severity severity, std::string_view message, pid_t pid,
                           std::time_t now);

}  // namespace quillbex::host
