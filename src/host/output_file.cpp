/*
 * Buffers stream output in a fixed array and hands it to a descriptor when the array fills, on a
 * flush or at destruction. The first write error sticks: it stops later writes, and Failure()
 * turns it into text.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbex::host {

OutputFile::Buffer::Buffer() { setp(held_.data(), held_.data() + held_.size()); }

OutputFile::Buffer::~Buffer() {
  if (fd_ < 0) return;
  Send();
  close(fd_);
}

void OutputFile::Buffer::Attach(int fd) { fd_ = fd; }

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  // Sending empties the array, so the character that did not fit has room below.
  if (!Send()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() { return Send() ? 0 : -1; }

bool OutputFile::Buffer::Send() {
  const char* next = pbase();
  const char* const end = pptr();
  // Resetting before the loop means bytes left unsent by a failure are dropped, not retried.
  setp(held_.data(), held_.data() + held_.size());
  // After a failure nothing more is written: the file is already incomplete.
  while (error_ == 0 && fd_ >= 0 && next < end) {
    const ssize_t n = write(fd_, next, static_cast<size_t>(end - next));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    // A write may be partial: after 3000 of 8192 bytes, the loop offers the remaining 5192.
    next += n;
  }
  return error_ == 0 && fd_ >= 0;
}

bool OutputFile::Open(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  buffer_.Attach(fd);
  return true;
}

std::optional<std::string> OutputFile::Failure() {
  // Held bytes may still fail, so they go out before the error is read.
  stream_.flush();
  if (buffer_.error() == 0) return std::nullopt;
  return std::strerror(buffer_.error());
}

}  // namespace quillbex::host
