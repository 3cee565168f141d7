#pragma once

// The one way the tool opens a file that a user named (or standard input, as "-") for
// reading. Only a regular file is read, so that a FIFO cannot make a command wait for ever
// and a device such as /dev/zero cannot make it read without end; standard input is read as
// it comes (a pipe included) where a command takes it. Every failure throws AdminError
// (kExitUsage) naming the file and what is wrong: no such file, permission denied, a
// directory, not a regular file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "admin/descriptor.h"

namespace quillbex::admin {

inline constexpr std::string_view kStandardInputName = "-";

class InputFile {
 public:
  // The regular file at `path`, links followed; "-" is standard input.
  static InputFile Open(const std::filesystem::path& path);
  // As Open, but std::nullopt when there is no such file.
  static std::optional<InputFile> OpenIfExists(const std::filesystem::path& path);

  int Fd() const { return fd_.Get(); }
  // The name messages use: the path as given, or "standard input".
  const std::string& Name() const { return name_; }
  bool IsStandardInput() const { return standard_input_; }
  // Whether the bytes can be read at any offset (a regular file; standard input only when it
  // is one).
  bool Seekable() const { return seekable_; }
  // The size when the file was opened (0 for standard input that is not a regular file).
  uint64_t Size() const { return size_; }

  // Up to `limit` bytes from the start (or from where standard input stands). A file that
  // holds more is refused, naming `what` its format allows ("a settings block").
  std::string ReadAtMost(std::size_t limit, std::string_view what) const;
  // Up to `count` bytes from the start, whatever follows them.
  std::string ReadPrefix(std::size_t count) const;

 private:
  static std::optional<InputFile> OpenRegular(const std::filesystem::path& path,
                                              bool missing_is_error);
  InputFile(Descriptor fd, std::string name, bool standard_input, bool seekable, uint64_t size)
      : fd_(std::move(fd)),
        name_(std::move(name)),
        standard_input_(standard_input),
        seekable_(seekable),
        size_(size) {}
  Descriptor fd_;
  std::string name_;
  bool standard_input_ = false;
  bool seekable_ = false;
  uint64_t size_ = 0;
};

// The AdminError for a failed system call on the file, with the system's reason.
[[noreturn]] void FailOnFile(const std::string& name, std::string_view what, int error);

}  // namespace quillbex::admin
