#include "admin/log_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "admin/admin_error.h"
#include "admin/input_file.h"

namespace quillbex::admin {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr uint64_t kEndMarkReach = 128;
constexpr char kEndMark = '\x1A';

}  // namespace

void ReadAt(int fd, const std::string& name, uint64_t offset, std::size_t count,
            std::string& data) {
  data.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, data.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailOnFile(name, "cannot read", errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
}

uint64_t LogDataEnd(int fd, const std::string& name, uint64_t size, LogForm form) {
  if (size == 0) return 0;
  std::string tail;
  const uint64_t start = size > kEndMarkReach ? size - kEndMarkReach : 0;
  ReadAt(fd, name, start, static_cast<std::size_t>(size - start), tail);
  const uint64_t end = start + tail.size();
  if (form == LogForm::kProtected) {
    return !tail.empty() && tail.back() == kEndMark ? end - 1 : end;
  }
  const std::size_t mark = tail.find(kEndMark);
  return mark == std::string::npos ? end : start + mark;
}

ForwardLines::ForwardLines(int fd, std::string name, uint64_t begin, uint64_t end, LogForm form)
    : fd_(fd),
      name_(std::move(name)),
      next_read_(begin),
      end_(end),
      form_(form),
      buffer_offset_(begin) {}

bool ForwardLines::Fill() {
  if (next_read_ >= end_) return false;
  buffer_.erase(0, pos_);
  buffer_offset_ += pos_;
  pos_ = 0;
  const std::size_t kept = buffer_.size();
  std::string chunk;
  ReadAt(fd_, name_, next_read_,
         static_cast<std::size_t>(std::min<uint64_t>(kChunk, end_ - next_read_)), chunk);
  if (chunk.empty()) {
    end_ = next_read_;  // the file is shorter than it was
    return false;
  }
  next_read_ += chunk.size();
  buffer_.resize(kept + chunk.size());
  std::memcpy(buffer_.data() + kept, chunk.data(), chunk.size());
  return true;
}

bool ForwardLines::Next(RawLine& line) {
  if (pos_ == buffer_.size() && !Fill()) return false;
  line.bytes.clear();
  line.begin = buffer_offset_ + pos_;
  line.too_long = false;
  std::size_t search = pos_;
  for (;;) {
    const std::size_t found =
        form_ == LogForm::kProtected ? buffer_.find("\r\n", search) : buffer_.find('\r', search);
    if (found != std::string::npos) {
      std::size_t ending = form_ == LogForm::kProtected ? 2 : 1;
      if (form_ == LogForm::kPlain) {
        // A LF after the CR belongs to the line end: look at the next byte first.
        if (found + 1 == buffer_.size()) {
          const std::size_t from_start = found - pos_;
          if (Fill()) {
            search = from_start;
            continue;
          }
        }
        if (found + 1 < buffer_.size() && buffer_[found + 1] == '\n') ending = 2;
      }
      const std::size_t length = found - pos_;
      if (!line.too_long && length > kMaxLogLine) line.too_long = true;
      if (!line.too_long) line.bytes.assign(buffer_, pos_, length);
      pos_ = found + ending;
      line.end = buffer_offset_ + pos_;
      line.ended = true;
      return true;
    }
    const std::size_t pending = buffer_.size() - pos_;
    if (pending > kMaxLogLine + 2) {
      // Too long to keep: its bytes go, but the last one may be a CR whose LF comes next.
      line.too_long = true;
      pos_ = buffer_.size() - 1;
    }
    search = buffer_.size() - pos_;
    if (search > 0) --search;  // a CR LF may straddle the chunks
    if (!Fill()) {
      const std::size_t length = buffer_.size() - pos_;
      if (!line.too_long && length > kMaxLogLine) line.too_long = true;
      if (!line.too_long) line.bytes.assign(buffer_, pos_, length);
      pos_ = buffer_.size();
      line.end = buffer_offset_ + pos_;
      line.ended = false;
      return true;
    }
    search += pos_;
  }
}

BackwardLines::BackwardLines(int fd, std::string name, uint64_t begin, uint64_t end, LogForm form)
    : fd_(fd), name_(std::move(name)), begin_(begin), end_(end), position_(end), form_(form) {}

void BackwardLines::Load(uint64_t low, uint64_t high) {
  if (low >= window_start_ && high <= window_start_ + window_.size()) return;
  const uint64_t start =
      std::max<uint64_t>(begin_, std::min(low, high > kChunk ? high - kChunk : 0));
  ReadAt(fd_, name_, start, static_cast<std::size_t>(high - start), window_);
  window_start_ = start;
  if (window_.size() != high - start) {
    throw AdminError(kExitUsage, name_ + ": the file became shorter while it was read");
  }
}

char BackwardLines::At(uint64_t offset) {
  Load(offset, offset + 1);
  return window_[static_cast<std::size_t>(offset - window_start_)];
}

bool BackwardLines::Previous(RawLine& line) {
  if (position_ <= begin_) return false;
  const uint64_t p = position_;
  uint64_t content_end = p;
  line.ended = true;
  if (form_ == LogForm::kProtected) {
    if (p - begin_ >= 2 && At(p - 1) == '\n' && At(p - 2) == '\r') {
      content_end = p - 2;
    } else {
      line.ended = false;
    }
  } else if (At(p - 1) == '\n' && p - begin_ >= 2 && At(p - 2) == '\r') {
    content_end = p - 2;
  } else if (At(p - 1) == '\r') {
    content_end = p - 1;
  } else {
    line.ended = false;
  }

  // The line starts after the line end before it.
  uint64_t start = begin_;
  uint64_t high = content_end;
  while (high > begin_) {
    // What the window holds before `high` is searched first; only past its start is more read.
    const bool held = high > window_start_ && high <= window_start_ + window_.size();
    const uint64_t low =
        held ? std::max(begin_, window_start_) : (high > begin_ + kChunk ? high - kChunk : begin_);
    Load(low, high);
    const char* base = window_.data() + (low - window_start_);
    const std::size_t span = static_cast<std::size_t>(high - low);
    const char wanted = form_ == LogForm::kProtected ? '\n' : '\r';
    std::size_t limit = span;
    bool found = false;
    while (limit > 0) {
      const void* hit = ::memrchr(base, wanted, limit);
      if (hit == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      const uint64_t offset = low + at;
      if (form_ == LogForm::kPlain) {
        start = offset + 1;
        if (start < content_end && At(start) == '\n') ++start;
        found = true;
        break;
      }
      if (offset > begin_ && At(offset - 1) == '\r') {
        start = offset + 1;
        found = true;
        break;
      }
      Load(low, high);
      base = window_.data() + (low - window_start_);
      limit = at;
    }
    if (found) break;
    high = low;
  }
  line.begin = start;
  line.end = p;
  line.too_long = content_end - start > kMaxLogLine;
  line.bytes.clear();
  if (!line.too_long) {
    Load(start, content_end);
    line.bytes.assign(window_, static_cast<std::size_t>(start - window_start_),
                      static_cast<std::size_t>(content_end - start));
  }
  position_ = start;
  return true;
}

}  // namespace quillbex::admin
