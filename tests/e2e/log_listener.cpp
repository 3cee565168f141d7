/*
 * Binds a non-blocking Unix datagram socket on construction, lets the kernel queue what senders
 * write, and drains that queue on request.
 */
#include "e2e/log_listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace quillbex::e2e {

LogListener::LogListener(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    std::string directory = "/tmp/quillbex-syslog-XXXXXX";
    EXPECT_NE(::mkdtemp(directory.data()), nullptr);
    directory_ = directory;
    path_ = directory_ + "/log";
  }
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less leaves room for the terminating NUL: of Linux's 108 bytes, a path may fill 107.
  EXPECT_LT(path_.size(), sizeof address.sun_path) << path_;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

LogListener::~LogListener() {
  ::close(fd_);
  ::unlink(path_.c_str());
  // rmdir takes only an empty directory, so the socket file goes first.
  if (!directory_.empty()) ::rmdir(directory_.c_str());
}

// Reading empties the queue, so a second call returns only what came since.
std::vector<std::string> LogListener::Received() const {
  std::vector<std::string> messages;
  char buffer[2048];
  for (;;) {
    const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
    // An empty queue fails with EAGAIN rather than blocking; a zero-length datagram still counts.
    if (size < 0) break;
    messages.emplace_back(buffer, static_cast<std::size_t>(size));
  }
  return messages;
}

}  // namespace quillbex::e2e
