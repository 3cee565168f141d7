/*
 * Formats a message for the system log and sends it over a Unix socket that stays connected
 * between messages. Report builds the datagram and hands it to Send, which connects first if no
 * socket is open. After a failure Report disconnects, so that its second Send has to connect anew;
 * a second failure raises the count of lost messages. fd_ is -1 whenever no socket is held.
 */
#include "host/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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
  // A failure here is not reported: fd_ stays -1 and the next Send tries again.
  Connect();
}

SocketSystemLog::~SocketSystemLog() { Disconnect(); }

bool SocketSystemLog::Connect() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_path_.string();
  // A path as long as sun_path is refused too, since the terminating null needs a place.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    fd_ = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      stream_ = type == SOCK_STREAM;
      return true;
    }
    // Saved before Disconnect, as close may overwrite errno.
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

bool SocketSystemLog::Send(const std::string& datagram) {
  if (fd_ < 0 && !Connect()) return false;
  const std::string data = stream_ ? datagram + '\0' : datagram;
  for (;;) {
    // Without MSG_NOSIGNAL, writing to a stream whose reader has gone would raise SIGPIPE and by
    // default end the process.
    const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(data.size())) return true;
    if (sent < 0 && errno == EINTR) continue;
    // A partial send counts as a failure too; Report then repeats the whole message on a new
    // connection.
    return false;
  }
}

void SocketSystemLog::Report(Severity severity, std::string_view message) {
  const std::string datagram = SyslogDatagram(severity, message, ::getpid(), std::time(nullptr));
  if (Send(datagram)) return;
  // The log daemon may have been restarted since the socket was connected.
  Disconnect();
  if (!Send(datagram)) ++lost_;
}

}  // namespace quillbex::host
