#include "host/system_log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace quillbex::host {
namespace {

int Priority(pc::SystemLog::Severity severity) {
  switch (severity) {
    case pc::SystemLog::Severity::kInfo:
      return LOG_INFO;
    case pc::SystemLog::Severity::kNotice:
      return LOG_NOTICE;
    case pc::SystemLog::Severity::kWarning:
      return LOG_WARNING;
  }
  return LOG_WARNING;
}

}  // namespace

std::string SyslogDatagram(pc::SystemLog::Severity severity, std::string_view message, pid_t pid,
                           std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The month's name in English whatever the locale, as the log's readers expect.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon], local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  std::string datagram = "<";
  // Facility and severity share one number: authpriv is 80 and info 6, so an info message starts
  // with <86>.
  datagram.append(std::to_string(LOG_AUTHPRIV | Priority(severity)))
      .append(">")
      .append(stamp)
      .append(" quillbex[")
      .append(std::to_string(pid))
      .append("]: ")
      .append(message);
  return datagram;
}

SocketSystemLog::SocketSystemLog(std::filesystem::path socket_path)
    : socket_path_(std::move(socket_path)) {
  Connect(Clock::now() + kMessageBudget);
}

SocketSystemLog::~SocketSystemLog() { Disconnect(); }

namespace {

// Waits until `fd` can take more (or the deadline passes): whether it can.
bool WaitWritable(int fd, SocketSystemLog::Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SocketSystemLog::Clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{fd, POLLOUT, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready > 0) return (wanted.revents & POLLOUT) != 0;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// Never blocks: a stream socket whose backlog is full is tried again until the deadline.
bool SocketSystemLog::Connect(Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_path_.string();
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    fd_ = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    for (;;) {
      if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        stream_ = type == SOCK_STREAM;
        return true;
      }
      if (errno == EINTR) continue;
      if (errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        if (WaitWritable(fd_, deadline) &&
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
          stream_ = type == SOCK_STREAM;
          return true;
        }
        break;
      }
      // A full backlog: the listener may yet take it; a few milliseconds and try again.
      if (errno != EAGAIN || Clock::now() + kConnectPause >= deadline) break;
      std::this_thread::sleep_for(kConnectPause);
    }
    const int error = errno;
    Disconnect();
    if (error != EPROTOTYPE) return false;  // a stream socket is tried only where it is one
  }
  return false;
}

void SocketSystemLog::Disconnect() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Never blocks: a reader that has stopped reading is waited for until the deadline. A stream
// cut inside a message is closed, so that the next one starts on a fresh connection.
bool SocketSystemLog::Send(const std::string& datagram, Clock::time_point deadline) {
  if (fd_ < 0 && !Connect(deadline)) return false;
  const std::string data = stream_ ? datagram + '\0' : datagram;
  size_t done = 0;
  for (;;) {
    const ssize_t sent =
        ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      done += static_cast<size_t>(sent);
      if (done == data.size()) return true;
      if (!stream_) return false;  // a datagram goes whole or not at all
      continue;
    }
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) &&
        WaitWritable(fd_, deadline)) {
      continue;
    }
    if (done > 0) Disconnect();
    return false;
  }
}

void SocketSystemLog::Report(Severity severity, std::string_view message) {
  const std::string datagram = SyslogDatagram(severity, message, ::getpid(), std::time(nullptr));
  const Clock::time_point deadline = Clock::now() + kMessageBudget;
  if (Send(datagram, deadline)) return;
  // The log daemon may have been restarted since the socket was connected.
  if (Clock::now() < deadline) {
    Disconnect();
    if (Send(datagram, deadline)) return;
  }
  ++lost_;
}

}  // namespace quillbex::host
