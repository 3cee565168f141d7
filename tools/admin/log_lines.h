#pragma once

// The lines of a log file, read in chunks from the start or from the end, so that a log of
// any length is read in memory bounded by its longest line. Both directions split the same
// bytes into the same lines: LOG.ON's lines end at CR LF; LOGONS.LOG's (a DOS text file) at
// CR, a LF right after the CR taken with it. A last line without its line end is a line
// when it is not empty. A line of more than kMaxLogLine bytes is reported as too long, its
// bytes not kept, and reading goes on after it.

#include <cstdint>
#include <string>

namespace quillbex::admin {

enum class LogForm { kProtected, kPlain };

// The longest line a log can hold: a protected line is made of at most this many bytes of
// text, and no longer.
inline constexpr std::size_t kMaxLogLine = 32767;

struct RawLine {
  std::string bytes;   // without its line end; empty when too long
  uint64_t begin = 0;  // offset of its first byte
  uint64_t end = 0;    // offset just after its line end
  bool ended = true;
  bool too_long = false;
};

// Where a log's data ends, of the `size` bytes of the file: in LOGONS.LOG at the first 0x1A
// of the last 128 bytes (the recorder appends there, over the mark), in LOG.ON before a 0x1A
// that is its very last byte.
uint64_t LogDataEnd(int fd, const std::string& name, uint64_t size, LogForm form);

class ForwardLines {
 public:
  // The lines of the bytes [begin, end) of `fd`; `name` for messages.
  ForwardLines(int fd, std::string name, uint64_t begin, uint64_t end, LogForm form);
  bool Next(RawLine& line);

 private:
  bool Fill();
  int fd_;
  std::string name_;
  uint64_t next_read_;
  uint64_t end_;
  LogForm form_;
  std::string buffer_;
  std::size_t pos_ = 0;
  uint64_t buffer_offset_;
};

class BackwardLines {
 public:
  BackwardLines(int fd, std::string name, uint64_t begin, uint64_t end, LogForm form);
  // The line before Position(), which then moves to its start.
  bool Previous(RawLine& line);
  uint64_t Position() const { return position_; }
  // Back to a position that Position() gave.
  void SetPosition(uint64_t position) { position_ = position; }

 private:
  char At(uint64_t offset);
  void Load(uint64_t low, uint64_t high);
  int fd_;
  std::string name_;
  uint64_t begin_;
  uint64_t end_;
  uint64_t position_;
  LogForm form_;
  std::string window_;
  uint64_t window_start_ = 0;
};

// Reads [offset, offset + count) of `fd` into `data` (fewer bytes at the end of the file).
void ReadAt(int fd, const std::string& name, uint64_t offset, std::size_t count, std::string& data);

}  // namespace quillbex::admin
