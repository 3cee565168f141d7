#pragma once

// A file the run writes as it goes (the screen file, the transcript): opened close-on-exec, so
// that no program the machine runs is handed it, and keeping the first write failure, so that
// a file that could not be written is reported rather than left short without a word.

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace quillbex::host {

class OutputFile {
 public:
  // Creates or empties the file; false when it cannot be opened for writing.
  bool Open(const std::filesystem::path& path);
  bool is_open() const { return buffer_.fd() >= 0; }
  std::ostream& stream() { return stream_; }
  // Sends what is held and gives the first write failure ("No space left on device"), if any.
  std::optional<std::string> Failure();

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer();
    ~Buffer() override;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    void Attach(int fd);
    int fd() const { return fd_; }
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Send();
    int fd_ = -1;
    int error_ = 0;  // the errno of the first failed write
    std::array<char, 8192> held_{};
  };

  Buffer buffer_;
  std::ostream stream_{&buffer_};
};

}  // namespace quillbex::host
